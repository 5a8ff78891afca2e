"""The tool kit: what a tool that the host starts needs besides the model, so that no
author copies an example's helper file.

    import sys, tz37
    from tz37 import kit

    def main(args):
        t = kit.Tool("delete-texts [FILE]", 0)
        exit = t.arguments(args, [])
        if exit >= 0:
            return exit
        m, exit = t.read()
        if m is None:
            return exit
        with m:
            exit = t.refuse_blocks(m)
            if exit >= 0:
                return exit
            return t.replace(m, lambda e: e.kind != tz37.Kind.TEXT)

    sys.exit(main(sys.argv))

Each step returns -1 to go on, or the exit code (`Exit`) to return at once.
"""
from __future__ import annotations

import ctypes
import os
import sys
from typing import Any, Callable, List, NamedTuple, Optional, Sequence, Tuple

from . import (Entity, Error, Exit, FileError, LeftOut, Model, PathLike, load_library,
               open as _open, parse_number)
from ._entity import text as _utf8

__all__ = ["Exit", "Layer", "Tool", "exchange_file", "program_name", "parse_number", "parse_layer",
           "format_layer", "can_send", "count_left_out", "tell", "fail", "refuse", "save_answer"]

#: The exchange file's name, which the host writes beside the tool.
EXCHANGE_FILE = "ZAR_TEMP.TXT"


def _program() -> str:
    if getattr(sys, "frozen", False):  # a frozen exe: the program is the exe itself
        return sys.executable
    return sys.argv[0] if sys.argv and sys.argv[0] else ""


def exchange_file() -> str:
    """ZAR_TEMP.TXT in the folder of the running program, where the host writes the
    selection, whatever the working folder: the script's folder (sys.argv[0]'s), or the
    exe's for a frozen program. "" when the program's path is unknown (an interactive
    session)."""
    p = _program()
    if not p or p in ("-c", "-"):
        return ""
    return os.path.join(os.path.dirname(os.path.realpath(p)), EXCHANGE_FILE)


def program_name() -> str:
    """The running program's name without folder and extension ("move" for move.py), which
    `tell` puts before a message."""
    p = _program()
    return os.path.splitext(os.path.basename(p))[0] if p else ""


class Layer(NamedTuple):
    """A layer: its group and the layer in that group, each 0 to 15."""
    group: int
    layer: int

    def __str__(self) -> str:
        return format_layer(self)


def parse_layer(s: str) -> Optional[Layer]:
    """The layer that `s` names as "G-L" ("0-3", "2-A", "2-a"); None for any other text."""
    g, l = ctypes.c_int32(), ctypes.c_int32()
    try:
        b = _utf8(s, "the layer")
    except (TypeError, ValueError):
        return None
    if load_library().tz37_parse_layer(b, ctypes.byref(g), ctypes.byref(l)) != 0:
        return None
    return Layer(g.value, l.value)


def format_layer(l: Tuple[int, int]) -> str:
    """"G-L" with capital hexadecimal digits, the form parse_layer reads; "?" for a value
    outside 0..15."""
    return "-".join("%X" % v if isinstance(v, int) and 0 <= v <= 15 else "?" for v in l)


def can_send(e: Entity) -> bool:
    """True when the sends draw the entity again: no block insertion, no degenerate
    geometry, every number finite."""
    return e.sendable


def count_left_out(m: Model, keep: Optional[Callable[[Entity], Any]] = None) -> LeftOut:
    """What a send of the entities that `keep` chooses (all without it) would leave out, by
    cause (`blocks`, `degenerate` by kind number, `unnamed`, `total`)."""
    return m.count_left_out(keep)


def tell(message: str, name: Optional[str] = None) -> None:
    """Tells the user `message`: "NAME: message" on standard error, where someone sees it,
    NAME being `name` or `program_name()`; on Windows through the library, which shows a
    message box when no one would see standard error (a program the host started)."""
    line = "%s: %s" % (program_name() if name is None else name, message)
    if os.name == "nt" or sys.stderr is None:
        load_library().tz37_tell(_utf8(line.replace("\0", ""), "the message"))
        return
    sys.stderr.buffer.write((line + "\n").encode("utf-8", "surrogateescape"))
    sys.stderr.flush()


def fail(code: int, message: str, name: Optional[str] = None) -> int:
    """`tell`s the message and returns `code`: `return kit.fail(Exit.FILE_ERROR, "...")`."""
    tell(message, name)
    return int(code)


def refuse(message: str, name: Optional[str] = None) -> int:
    """Refuses the job safely: tells the user and returns `Exit.REFUSED`. Refuse before
    anything is written over the exchange file: it then stays as the host wrote it, and the
    host changes nothing."""
    return fail(Exit.REFUSED, message, name)


def save_answer(m: Model, path: PathLike, completed: bool = True, name: Optional[str] = None) -> int:
    """Writes the answer over the exchange file: `Exit.DONE`; `Exit.FILE_ERROR` after a
    failed save, told with what became of the file; `Exit.ABORTED` when the save worked but
    the send was interrupted (`completed` false)."""
    try:
        m.save(path)
    except Error as e:
        return fail(Exit.FILE_ERROR, str(e), name)
    if not completed:
        return fail(Exit.ABORTED, "interrupted: no entity was written", name)
    return int(Exit.DONE)


class Tool:
    """A tool that replaces the selection, with the examples' command line:
    `NAME VALUE... [FILE]`, FILE being `exchange_file()` when not given."""

    def __init__(self, usage: str, values: int, any_file: bool = False,
                 name: Optional[str] = None) -> None:
        """`usage` is the line after "usage: ", `values` the number of values before FILE;
        `any_file` reads a file that is no exchange file too; `name` goes before the
        messages (`program_name()` when not given)."""
        self.usage, self.values, self.any_file, self.name = usage, values, any_file, name
        self.file = ""

    def _fail(self, code: int, message: str) -> int:
        return fail(code, message, self.name)

    def arguments(self, args: Sequence[str], values: List[str]) -> int:
        """Takes the values and FILE from `args` (program first, as sys.argv); values come
        first whatever they begin with, so "-0.5" is one. "--help" or "-h" alone prints the
        usage and returns DONE; a wrong count returns BAD_ARGUMENTS."""
        if len(args) == 2 and args[1] in ("--help", "-h"):
            sys.stdout.write("usage: %s\n" % self.usage)
            return int(Exit.DONE)
        if len(args) < self.values + 1 or len(args) > self.values + 2:
            return self._fail(Exit.BAD_ARGUMENTS, "usage: " + self.usage)
        values.extend(args[1:self.values + 1])
        if len(args) == self.values + 2:
            self.file = args[-1]
            if self.file.startswith("-"):
                return self._fail(Exit.BAD_ARGUMENTS, "unknown option '%s' (usage: %s)" % (self.file, self.usage))
        else:
            self.file = exchange_file()
        return -1

    def read(self) -> Tuple[Optional[Model], int]:
        """Reads FILE: (model, -1), or (None, exit code) told: FILE_ERROR for a missing or
        unreadable file; REFUSED for one that is damaged (its text ends at a zero byte) or
        is no exchange file the host wrote, unless `any_file`."""
        if not os.path.isfile(self.file):
            return None, self._fail(Exit.FILE_ERROR, "cannot read %s: no such file" % self.file)
        try:
            m = _open(self.file, any_file=True)
        except Error:
            return None, self._fail(Exit.FILE_ERROR, "cannot read %s" % self.file)
        if self.any_file:
            return m, -1
        read = m.read_info()
        if read["cut"]:
            m.close()
            return None, self._refuse(
                "%s is damaged: its text ends at a zero byte after line %d, so the rest of the "
                "selection was not read; it is left as it was" % (self.file, read["lines"]))
        if not read["exchange"]:
            m.close()
            return None, self._refuse(
                "%s is no exchange file written by the host (no header, %d line(s) that are no "
                "record): it is left as it was" % (self.file, read["skipped"]))
        return m, -1

    def _refuse(self, message: str) -> int:
        return refuse(message, self.name)

    def refuse_blocks(self, m: Model) -> int:
        """Refuses when the selection holds block insertions, which no send gives back."""
        if m.block_count == 0:
            return -1
        return self._refuse("the selection holds %d block insertion(s), which cannot be sent back: "
                            "%s is left as it was" % (m.block_count, self.file))

    def refuse_left_out(self, m: Model, keep: Optional[Callable[[Entity], Any]] = None) -> int:
        """Refuses when a send of the entities `keep` chooses would leave any out (block
        insertions, degenerate entities): after "hd" they would be gone."""
        left = m.count_left_out(keep)
        if left.total == 0:
            return -1
        return self._refuse("the selection holds %d entities that cannot be sent back (%d block "
                            "insertion(s), %d that cannot be drawn): %s is left as it was"
                            % (left.total, left.blocks, left.degenerate_total + left.unnamed, self.file))

    def replace(self, m: Model, keep: Callable[[Entity], Any]) -> int:
        """"hd" and the kept entities, polylines whole, streamed to FILE and saved over it:
        DONE, FILE_ERROR or ABORTED (Ctrl+C)."""
        try:
            m.stream_to(self.file)  # a large selection is never held as lines
        except FileError:
            pass  # no temporary file beside it: the lines are kept and the save says why
        try:
            done = m.replace(keep=keep)
        except KeyboardInterrupt:
            done = False
        return save_answer(m, self.file, done, self.name)
