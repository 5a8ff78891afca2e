"""What the Python example tools share, as the tool kit's zar::kit::Tool for the C++ ones:
the exchange file beside the program, the arguments, the refusal of block insertions and
the answer. A tool of your own may copy this file beside its script.
"""
import os
import sys
from typing import Callable, List, Optional

import tz37

# The exit codes.
DONE = 0           # the file was rewritten, or left as it was with nothing to change
FILE_ERROR = 1     # FILE missing, unreadable or unwritable
BAD_ARGUMENTS = 2  # nothing read or written
ESCAPE = 3         # interrupted: the file holds no "hd" and no entity
BLOCKS = 4         # the selection holds block insertions: the file stays


def shown(arg: str) -> str:
    """An argument or path for messages, as the command line gave it."""
    return arg


class Tool:
    def __init__(self, name: str, usage: str, values: int) -> None:
        self.name, self.usage, self.values = name, usage, values
        self.file = ""

    def fail(self, code: int, message: str) -> int:
        """One line on standard error, "NAME: message"; returns `code`."""
        sys.stderr.buffer.write(("%s: %s\n" % (self.name, message)).encode("utf-8", "surrogateescape"))
        sys.stderr.flush()
        return code

    def arguments(self, args: List[str], values: List[str]) -> int:
        """Takes the values and FILE (default: ZAR_TEMP.TXT beside the program) from the
        command line; values come first whatever they begin with. Returns -1 to go on, else
        the exit code."""
        if len(args) == 2 and args[1] in ("--help", "-h"):
            sys.stdout.write("usage: %s\n" % self.usage)
            return DONE
        if len(args) < self.values + 1 or len(args) > self.values + 2:
            return self.fail(BAD_ARGUMENTS, "usage: " + self.usage)
        values.extend(args[1:self.values + 1])
        if len(args) == self.values + 2:
            self.file = args[-1]
            if self.file.startswith("-"):
                return self.fail(BAD_ARGUMENTS,
                                 "unknown option '%s' (usage: %s)" % (self.file, self.usage))
        else:
            self.file = os.path.join(os.path.dirname(os.path.realpath(args[0])), "ZAR_TEMP.TXT")
        return -1

    def read(self) -> "tuple[Optional[tz37.Model], int]":
        """Reads FILE: (model, -1), or (None, exit code); a file that is damaged or no
        exchange file is refused, as tz37.kit.Tool refuses it."""
        t = tz37.kit.Tool(self.usage, self.values, name=self.name)
        t.file = self.file
        return t.read()

    def refuse_blocks(self, m: tz37.Model) -> int:
        """Block insertions cannot be sent back: refuse before writing "hd"."""
        if m.block_count == 0:
            return -1
        return self.fail(BLOCKS, "the selection holds %d block insertion(s), which cannot be "
                                 "sent back: %s is left as it was" % (m.block_count, shown(self.file)))

    def replace(self, m: tz37.Model, keep: Callable[[tz37.Entity], bool]) -> int:
        """"hd" and the kept entities, polylines whole, saved over FILE."""
        try:
            m.stream_to(self.file)  # a large selection is never held as lines
        except tz37.Error:
            pass  # no temporary file beside it: the lines are kept and save() says why
        done = m.replace(keep=keep)
        try:
            m.save(self.file)
        except tz37.Error:
            state = "left as it was" if os.path.isfile(self.file) else "removed"
            return self.fail(FILE_ERROR, "cannot write %s (%s)" % (shown(self.file), state))
        if not done:
            return self.fail(ESCAPE, "interrupted with Escape: no entity was written")
        return DONE
