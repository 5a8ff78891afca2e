"""The tz37 exchange library from Python: read the host's exchange file, look at and change
its entities by their fields, send them back as host commands, build new ones, save.

    import tz37
    with tz37.open("ZAR_TEMP.TXT") as m:
        for e in m.entities():
            print(e.kind, e.att.Col)
        m.move(10, 0)
        m.replace(keep=lambda e: e.kind != tz37.Kind.TEXT)
        m.save("ZAR_TEMP.TXT")

Each entity is an instance of its kind's class (`Line`, `Circle`, ..., `SolidG`) with a
typed attribute per field. Everything goes through the C interface of the shared library
(libtz37.so.1, tz37.dll), found as `load_library` tells. A failed call raises a subclass of
`Error` that is also the built-in exception a Python author catches (`FileNotFoundError`,
`KeyError`, `ValueError`, ...). The tool kit is `tz37.kit`.
"""
from __future__ import annotations

import array
import ctypes
import ctypes.util
import math
import os
import signal
import threading
from contextlib import contextmanager
from pathlib import Path
from typing import (Any, Callable, Dict, Iterator, List, NamedTuple, Optional, Sequence, Tuple,
                    Union)

from . import _capi
from ._capi import Exit, FieldType, OpenOption, Role, Severity, Status
from ._entity import Attributes, Entity, FieldInfo, Part
from ._entity import make as _make
from ._entity import int32 as _int32, number as _number, text as _text
from ._errors import (Aborted, BadType, BadValue, EntityError, Error, FieldError, FileError,
                      FormatError, InternalError, Misuse, NoSuchFile, OutOfMemory)
from ._errors import from_status as _from_status
from ._kinds import CLASSES as _CLASSES
from ._kinds import (Arc, Att, Block, Circle, Dim, DimLin, DimTxt, Kind, Line, Mark,
                     Point, Solid2, Solid3, Solid4, SolidC, SolidE, SolidG, SolidO, Text)

__version__ = "1.5.0"

#: The ABI number of the C interface this package was written for.
ABI_VERSION = _capi.TZ37_ABI_VERSION

#: The kind names in kind order: kind k is KINDS[k - 1] (the constants of `Kind`).
KINDS: Tuple[str, ...] = tuple(c.KIND for c in _CLASSES.values())

# The statuses under their 1.4.0 names.
OK = Status.OK
IO = Status.IO
BAD_ARGUMENT = Status.BAD_ARGUMENT
NO_SUCH_ENTITY = Status.NO_SUCH_ENTITY
NO_SUCH_FIELD = Status.NO_SUCH_FIELD
WRONG_KIND = Status.WRONG_KIND
ABORTED = Status.ABORTED
NO_MEMORY = Status.NO_MEMORY
INTERNAL = Status.INTERNAL
MISUSE = Status.MISUSE
FORMAT = Status.FORMAT

# The exit codes of a tool.
EXIT_DONE = Exit.DONE
EXIT_FILE_ERROR = Exit.FILE_ERROR
EXIT_BAD_ARGUMENTS = Exit.BAD_ARGUMENTS
EXIT_ABORTED = Exit.ABORTED
EXIT_REFUSED = Exit.REFUSED

PathLike = Union[str, "os.PathLike[str]"]

#: The eight overrides of a send, a1..a8 in this order: layer group, layer, colour, line
#: type, width, text colour, cc value, solid colour; -1 keeps each entity's own (for the
#: layer group and layer, any value outside 0..15 does). `Overrides()` keeps all.
class Overrides(NamedTuple):
    LGrp: int = -1
    Lay: int = -1
    Col: int = -1
    Ltp: int = -1
    Wid: int = -1
    TextCol: int = -1
    Mbs: int = -1
    SCol: int = -1


__all__ = [
    "__version__", "ABI_VERSION", "KINDS", "Kind", "Status", "Exit", "FieldType", "Role", "Severity",
    "OpenOption", "FieldInfo", "Overrides", "Finding", "LeftOut",
    "OK", "IO", "BAD_ARGUMENT", "NO_SUCH_ENTITY", "NO_SUCH_FIELD", "WRONG_KIND", "ABORTED",
    "NO_MEMORY", "INTERNAL", "MISUSE", "FORMAT",
    "EXIT_DONE", "EXIT_FILE_ERROR", "EXIT_BAD_ARGUMENTS", "EXIT_ABORTED", "EXIT_REFUSED",
    "Error", "FileError", "NoSuchFile", "FormatError", "EntityError", "FieldError", "BadType",
    "BadValue", "Misuse", "Aborted", "InternalError", "OutOfMemory",
    "Model", "Entity", "Part", "Attributes", "Att", "Line", "Circle", "Arc", "Text", "Point", "Mark",
    "Dim", "DimLin", "DimTxt", "Block", "Solid2", "Solid3", "Solid4", "SolidC", "SolidE", "SolidO",
    "SolidG", "open", "from_bytes", "read_answer", "check", "load_library", "library_version",
    "read_number", "parse_number", "fields", "kit",
]


# --- The shared library ----------------------------------------------------------------------

_lib: Optional[ctypes.CDLL] = None


def _candidates() -> List[str]:
    names = ["tz37.dll"] if os.name == "nt" else ["libtz37.so.%d" % ABI_VERSION, "libtz37.so"]
    here = Path(__file__).resolve().parent
    tried: List[str] = []
    env = os.environ.get("TZ37_LIBRARY")
    if env:
        tried.append(env)
    tried += [str(here / n) for n in names]
    tried += names  # the system's own search: LD_LIBRARY_PATH, the linker's cache, PATH
    found = ctypes.util.find_library("tz37")
    if found and found not in tried:
        tried.append(found)
    return tried


def _lacking(lib: ctypes.CDLL, name: str) -> None:
    def call(*args: Any) -> Any:
        raise Error("the loaded library %s has no %s: it is older than this package (%s)"
                    % (lib._name, name, __version__), Status.INTERNAL)
    setattr(lib, name, call)


# The calls made once per entity and field, bound a second time without argument types:
# ctypes' conversion costs more than the call. Each takes the model as a c_void_p, int32
# values as int, a double as c_double, and pointers from byref().
_RAW = ("tz37_entity_kind", "tz37_get_integer_id", "tz37_get_number_id", "tz37_get_text_id",
        "tz37_set_integer_id", "tz37_set_number_id", "tz37_set_text_id")


def _raw(lib: ctypes.CDLL) -> None:
    for name in _RAW:
        try:
            f = lib[name]
        except AttributeError:
            f = getattr(lib, name)  # an older library: the checked stand-in says so
        else:
            f.restype = _capi.SIGNATURES[name][0]
        setattr(lib, "raw_" + name[5:], f)


def load_library(path: Optional[PathLike] = None) -> ctypes.CDLL:
    """Loads the shared library, once: `path` when given, else the first that loads of the
    file named by the environment variable TZ37_LIBRARY, the package's own folder, and the
    system's places. Raises `FileError` (an OSError) listing every place tried when none
    loads."""
    global _lib
    if _lib is not None and path is None:
        return _lib
    tried = [os.fspath(path)] if path is not None else _candidates()
    failures = []
    for p in tried:
        is_file = os.sep in p or (os.altsep is not None and os.altsep in p)
        if is_file and not os.path.isfile(p):
            failures.append("%s (no such file)" % p)
            continue
        try:
            lib = ctypes.CDLL(p)
        except OSError as e:
            failures.append("%s (%s)" % (p, e))
            continue
        for name in _capi.declare(lib):
            _lacking(lib, name)
        _raw(lib)
        abi = ctypes.c_int(0)
        lib.tz37_version(ctypes.byref(abi))
        if abi.value != ABI_VERSION:
            failures.append("%s (ABI %d, not %d)" % (p, abi.value, ABI_VERSION))
            continue
        _lib = lib
        return lib
    raise FileError("cannot load the tz37 shared library; tried:\n  " + "\n  ".join(failures), IO)


def library_version() -> str:
    """The version of the loaded shared library, for example "1.5.0"."""
    return str(load_library().tz37_version(None).decode())


def _path(p: PathLike) -> bytes:
    """A path as the library takes it: UTF-8 (on POSIX the file system's own bytes); a zero
    character, which would cut the path short, is refused."""
    s = os.fspath(p)
    if isinstance(s, bytes):
        b = s
    elif os.name != "nt":
        b = os.fsencode(s)
    else:
        b = s.encode("utf-8", "surrogatepass")
    if b"\0" in b:
        raise BadValue("the path holds a zero character, which would cut it short: %r" % (s,))
    return b


def _kind_number(kind: Union[int, str]) -> int:
    if isinstance(kind, bool) or not isinstance(kind, (int, str)):
        raise BadType("a kind is a name (\"Line\") or a number 1..%d, not %r" % (len(KINDS), kind))
    if isinstance(kind, int):
        if not 1 <= kind <= len(KINDS):
            raise BadValue("no kind %d: the kinds are 1..%d" % (kind, len(KINDS)))
        return kind
    if kind not in KINDS:
        raise BadValue("no kind '%s': the kinds are %s" % (kind, ", ".join(KINDS)))
    return KINDS.index(kind) + 1


def fields(kind: Union[int, str]) -> Dict[str, FieldInfo]:
    """The fields of a kind ("Line" or 1), by full name ("x1", "att.Col", "lin.x1"), each a
    `FieldInfo(type, role)` of `FieldType` and `Role` values; in declaration order."""
    from ._entity import table
    return dict(table(load_library(), _kind_number(kind)))


# --- The abort check of the sends ---------------------------------------------------------------

@contextmanager
def _abort_check(model: "Model", abort: Optional[Callable[[], Any]]) -> Iterator[Dict[str, Any]]:
    """Sets the model's abort check for one send: `abort()` when given, and Ctrl+C. SIGINT
    is caught only for the send's length and only in the main thread, by a handler that sets
    a flag the check reads; afterwards the former handler is back, and the caller raises
    KeyboardInterrupt when Ctrl+C stopped the send."""
    state: Dict[str, Any] = {"interrupted": False, "error": None}

    def check(_user: Any) -> int:
        if state["interrupted"]:
            return 1
        if abort is not None:
            try:
                return 1 if abort() else 0
            except BaseException as e:  # an exception cannot cross the C call: kept for after
                state["error"] = e
                return 1
        return 0

    def on_sigint(_sig: int, _frame: Any) -> None:
        state["interrupted"] = True

    callback = _capi.tz37_abort_fn(check)
    lib, h = model._lib, model._h()
    old = None
    # A handler that Python did not install (None) could not be put back: leave it be.
    main = (threading.current_thread() is threading.main_thread()
            and signal.getsignal(signal.SIGINT) is not None)
    if main:
        old = signal.signal(signal.SIGINT, on_sigint)
    try:
        model._check(lib.tz37_set_abort(h, callback, None))
        yield state
    finally:
        lib.tz37_set_abort(h, _capi.tz37_abort_fn(0), None)
        if main:
            signal.signal(signal.SIGINT, old)
    if state["error"] is not None:
        raise state["error"]
    if state["interrupted"]:
        raise KeyboardInterrupt


# --- The model -------------------------------------------------------------------------------

OverridesArg = Optional[Sequence[int]]
Keep = Callable[[Entity], Any]


class LeftOut(NamedTuple):
    """What a send would leave out, by cause: block insertions, degenerate entities (by kind
    number in `degenerate`), index entries that name no record, and the total."""
    blocks: int
    degenerate: Tuple[int, ...]
    degenerate_total: int
    unnamed: int
    total: int


class Finding(NamedTuple):
    """A finding of `check()`: the line's number (from 1; 0 for the file as a whole), its
    severity ("error" or "warning"), what is wrong and what the host will do, and the line."""
    line: int
    severity: str
    message: str
    text: str


class Model:
    """One drawing: the selection read from an exchange file (`tz37.open`) or built in code
    (`Model()`), and the queue of host commands that `save` writes. Closed by `close()` or
    at the end of a `with` block; a model is used by one thread at a time."""

    def __init__(self) -> None:
        self._lib = load_library()
        self._handle: Optional[int] = self._lib.tz37_model_new()
        self._streaming: Optional[str] = None
        if not self._handle:
            raise OutOfMemory("tz37: no memory for a model", NO_MEMORY)
        self._hv = ctypes.c_void_p(self._handle)  # for the calls without argument types

    # -- life

    def close(self) -> None:
        """Frees the model; any use afterwards raises Misuse."""
        if self._handle:
            self._lib.tz37_model_free(self._handle)
            self._handle = None

    def __enter__(self) -> "Model":
        return self

    def __exit__(self, *exc: Any) -> None:
        self.close()

    def __del__(self) -> None:
        try:
            self.close()
        except Exception:
            pass

    def _h(self) -> int:
        if not self._handle:
            raise Misuse("the model is closed", MISUSE)
        return self._handle

    def _error(self, status: int, name: Optional[str] = None, filename: Any = None) -> Error:
        message = self._lib.tz37_last_error(self._handle).decode("utf-8", "replace")
        if name and name not in message:
            message = "%s: %s" % (name, message)
        missing = False
        if filename is not None:
            filename = os.fspath(filename)
            missing = status == IO and not os.path.lexists(filename)
        return _from_status(status, message, filename=filename, missing=missing)

    def _check(self, status: int, name: Optional[str] = None, filename: Any = None) -> int:
        if status != OK:
            raise self._error(status, name, filename)
        return status

    # -- reading

    def read(self, path: PathLike) -> None:
        """Reads any text file into the model as an exchange file, replacing what it held
        (`tz37.open` refuses what is none)."""
        self._check(self._lib.tz37_read(self._h(), _path(path)), filename=path)
        self._streaming = None

    def open(self, path: PathLike, any_file: bool = False) -> None:
        """Reads an exchange file into the model, replacing what it held; `FormatError` for a
        file that does not look like one the host wrote or whose text ends at a zero byte
        (the model is then empty), unless `any_file`."""
        options = OpenOption.ANY if any_file else 0
        self._check(self._lib.tz37_open(self._h(), _path(path), options), filename=path)
        self._streaming = None

    def read_bytes(self, data: bytes) -> None:
        """Reads an exchange file's bytes, replacing what the model held."""
        data = bytes(data)
        self._check(self._lib.tz37_read_memory(self._h(), data, len(data)))
        self._streaming = None

    def read_info(self) -> Dict[str, int]:
        """What the last read passed over: "lines" read, "skipped" (no record), "header"
        (the host's header records were there), "cut" (the text ended at a zero byte),
        "exchange" (it looks like an exchange file)."""
        info = _capi.tz37_read_info()
        self._check(self._lib.tz37_get_read_info(self._h(), ctypes.byref(info)))
        return {name: getattr(info, name) for name, _ in info._fields_}

    # -- entities

    def __len__(self) -> int:
        return int(self._lib.tz37_entity_count(self._h()))

    def __getitem__(self, i: int) -> Entity:
        if isinstance(i, bool) or not isinstance(i, int):
            raise BadType("an entity index is an int, not %r" % (i,))
        n = len(self)
        if i < 0:
            i += n
        if not 0 <= i < n:
            raise EntityError("no entity %d in a model of %d" % (i, n), NO_SUCH_ENTITY)
        return Entity(self, i)

    def __iter__(self) -> Iterator[Entity]:
        return iter(self.entities())

    def entities(self) -> List[Entity]:
        """Every entity, in index order (the file's order, then the order of adding), each an
        instance of its kind's class."""
        n = len(self)
        kind, h = self._lib.raw_entity_kind, self._hv
        out = []
        for i in range(n):
            k = kind(h, i)
            out.append(_make(_CLASSES.get(k, Entity), self, i, k))
        return out

    def count(self, kind: Union[int, str]) -> int:
        """The number of entities of a kind ("Text" or 4)."""
        return int(self._lib.tz37_kind_count(self._h(), _kind_number(kind)))

    @property
    def block_count(self) -> int:
        """The number of block insertions, which no send can send back."""
        return int(self._lib.tz37_block_count(self._h()))

    @property
    def unsendable_count(self) -> int:
        """The number of entities that a send of all would leave out."""
        return int(self._lib.tz37_unsendable_count(self._h()))

    def count_left_out(self, keep: Optional[Keep] = None) -> LeftOut:
        """What a send of the entities that `keep` chooses (all without it) would leave out,
        by cause."""
        out = _capi.tz37_left_out()
        flags = None if keep is None else self._flags(keep)
        self._check(self._lib.tz37_count_left_out(self._h(), flags, len(flags or b""), ctypes.byref(out)))
        return LeftOut(out.blocks, tuple(out.degenerate), out.degenerate_total, out.unnamed, out.total)

    def _flag(self, name: str) -> bool:
        v = ctypes.c_int()
        self._check(self._lib.tz37_get_flag(self._h(), name.encode(), ctypes.byref(v)))
        return bool(v.value)

    def _set_flag(self, name: str, on: bool) -> None:
        if not isinstance(on, (bool, int)):
            raise BadType("%s is a bool, not %r" % (name, on))
        self._check(self._lib.tz37_set_flag(self._h(), name.encode(), int(bool(on))))

    @property
    def utf8(self) -> bool:
        """Saved in UTF-8 (the file was read as UTF-8); set it on a built model to keep every
        character."""
        return self._flag("MojiCode")

    @utf8.setter
    def utf8(self, on: bool) -> None:
        self._set_flag("MojiCode", on)

    @property
    def widths(self) -> bool:
        """Line widths are sent (the file carried them); set it on a built model to send them."""
        return self._flag("WidF")

    @widths.setter
    def widths(self, on: bool) -> None:
        self._set_flag("WidF", on)

    # -- columns

    def _column_type(self, name: str) -> FieldType:
        from ._entity import table
        _text(name, "a field name")
        for k in range(1, len(KINDS) + 1):
            info = table(self._lib, k).get(name)
            if info is not None:
                if info.type == FieldType.TEXT:
                    raise BadType("%s is a text; columns are of numbers and integers" % name, WRONG_KIND)
                return info.type
        raise FieldError("no kind has a field '%s'" % name, name=name)

    def column(self, name: str) -> "array.array[Any]":
        """The field `name` ("att.Col", "x1") of every entity at once, in index order: an
        array of int ("i") for an integer field, of float ("d") for a number field; 0 where
        the entity's kind lacks the field (see `column_has`)."""
        t = self._column_type(name)
        n = len(self)
        if t == FieldType.INTEGER:
            a: "array.array[Any]" = array.array("i", bytes(4 * n))
            buf = (ctypes.c_int32 * n).from_buffer(a) if n else None
            self._check(self._lib.tz37_get_integers(self._h(), name.encode(), buf, None, n), name)
        else:
            a = array.array("d", bytes(8 * n))
            dbuf = (ctypes.c_double * n).from_buffer(a) if n else None
            self._check(self._lib.tz37_get_numbers(self._h(), name.encode(), dbuf, None, n), name)
        return a

    def column_has(self, name: str) -> bytes:
        """One byte per entity: 1 where its kind has the field `name`, else 0."""
        t = self._column_type(name)
        n = len(self)
        has = ctypes.create_string_buffer(n)
        if t == FieldType.INTEGER:
            self._check(self._lib.tz37_get_integers(self._h(), name.encode(), (ctypes.c_int32 * n)(), has, n), name)
        else:
            self._check(self._lib.tz37_get_numbers(self._h(), name.encode(), (ctypes.c_double * n)(), has, n), name)
        return has.raw

    def set_column(self, name: str, values: Sequence[Any], which: Any = None) -> None:
        """Sets the field `name` of every entity (or of those `which` chooses: a sequence of
        one flag per entity, or a function of the entity) from `values`, one per entity in
        index order. All or nothing: a value of the wrong type raises TypeError, one out of
        range ValueError, a chosen entity that lacks the field FieldError, and nothing is
        changed."""
        t = self._column_type(name)
        n = len(self)
        if len(values) != n:
            raise BadValue("%s: %d values for %d entities" % (name, len(values), n))
        flags: Optional[bytes] = None
        if callable(which):
            flags = self._flags(which)
        elif which is not None:
            flags = bytes(1 if w else 0 for w in which) if not isinstance(which, (bytes, bytearray)) else bytes(which)
            if len(flags) != n:
                raise BadValue("%s: %d flags for %d entities" % (name, len(flags), n))
        if t == FieldType.INTEGER:
            a: "array.array[Any]"
            if isinstance(values, array.array) and values.typecode == "i" and values.itemsize == 4:
                a = values
            else:
                a = array.array("i", [_int32(v, name) for v in values])
            buf = (ctypes.c_int32 * n).from_buffer(a) if n else None
            self._check(self._lib.tz37_set_integers(self._h(), name.encode(), buf, flags, n), name)
        else:
            d: "array.array[Any]"
            if isinstance(values, array.array) and values.typecode == "d":
                d = values
                if not all(math.isfinite(v) for v in d):
                    raise BadValue("%s takes finite numbers" % name)
            else:
                d = array.array("d", [_number(v, name) for v in values])
            dbuf = (ctypes.c_double * n).from_buffer(d) if n else None
            self._check(self._lib.tz37_set_numbers(self._h(), name.encode(), dbuf, flags, n), name)

    def move(self, dx: float, dy: float) -> None:
        """Moves every entity by (dx, dy): each point of the drawing, nothing else. A move
        that would take a coordinate beyond the range of a double raises ValueError, and
        nothing moves."""
        dx, dy = _number(dx, "dx"), _number(dy, "dy")
        for d, role in ((dx, Role.X), (dy, Role.Y)):
            if d == 0:
                continue
            names = {f for k in range(1, len(KINDS) + 1) for f, i in fields(k).items() if i.role == role}
            for f in sorted(names):
                col = self.column(f)
                if col and not all(math.isfinite(v + d) for v in (max(col), min(col))):
                    raise BadValue("moving by (%r, %r) takes %s beyond the range of a number: nothing "
                                   "was moved" % (dx, dy, f))
        self._check(self._lib.tz37_move(self._h(), dx, dy))

    # -- sends

    def _over(self, over: OverridesArg) -> Any:
        if over is None:
            return None
        if isinstance(over, (str, bytes)) or len(over) != 8:
            raise BadValue("the overrides are 8 values a1..a8 (tz37.Overrides), not %r" % (over,))
        return (ctypes.c_int32 * 8)(*[_int32(v, "override a%d" % (k + 1)) for k, v in enumerate(over)])

    def _flags(self, keep: Keep) -> bytes:
        return bytes(1 if keep(e) else 0 for e in self.entities())

    def _send(self, call: Callable[[], Any], abort: Optional[Callable[[], Any]]) -> bool:
        with _abort_check(self, abort):
            status = call()
        if status == ABORTED:
            return False
        self._check(status)
        return True

    def replace(self, keep: Optional[Keep] = None, abort: Optional[Callable[[], Any]] = None) -> bool:
        """Replaces the host's selection with the kept entities: "hd", then every entity for
        which keep(entity) is true (all without `keep`), polylines whole. Save afterwards. An
        answer holds one replacement: a second call raises `Misuse` and sends nothing (call
        `clear_output()` to start again). Returns False when `abort()` interrupted it (the
        output then holds no entity), else True; Ctrl+C during it raises KeyboardInterrupt."""
        flags = self._flags(keep) if keep is not None else b"\1" * len(self)
        h = self._h()
        try:
            return self._send(lambda: self._lib.tz37_replace_kept_n(h, flags, len(flags)), abort)
        except Misuse as e:
            raise Misuse("replace() was already called on this answer, which holds one replacement: "
                         "nothing more was sent (clear_output() starts a new answer) [%s]" % e, MISUSE) from None

    def send_all(self, overrides: OverridesArg = None, whole: bool = True,
                 abort: Optional[Callable[[], Any]] = None) -> bool:
        """Sends every entity but block insertions (S_EntAllp, or S_EntAll with whole=False),
        with the overrides a1..a8 (`tz37.Overrides`) when given. False when `abort()`
        interrupted it; Ctrl+C raises KeyboardInterrupt."""
        over, h = self._over(overrides), self._h()
        return self._send(lambda: self._lib.tz37_send_all(h, over, int(bool(whole))), abort)

    def send_kept(self, keep: Keep, overrides: OverridesArg = None, whole: bool = True,
                  abort: Optional[Callable[[], Any]] = None) -> bool:
        """Sends the entities for which keep(entity) is true, as send_all sends an index of
        only those. False when `abort()` interrupted it; Ctrl+C raises KeyboardInterrupt."""
        flags = self._flags(keep)
        over, h = self._over(overrides), self._h()
        return self._send(lambda: self._lib.tz37_send_kept(h, flags, len(flags), over, int(bool(whole))),
                          abort)

    def send_one(self, entity: Union[Entity, int], overrides: OverridesArg = None,
                 whole: bool = False) -> None:
        """Sends one entity as the sends of all send it (a polyline whole with whole=True).
        An entity of another model raises `EntityError`."""
        if isinstance(entity, Entity):
            if entity._model is not self:
                raise EntityError("entity %d belongs to another model" % entity.index, NO_SUCH_ENTITY)
            i = entity.index
        else:
            i = _int32(entity, "the entity index")
        self._check(self._lib.tz37_send_one(self._h(), i, self._over(overrides), int(bool(whole))))

    def init(self) -> None:
        """Puts the command writer into its state before the first command (S_Init)."""
        self._check(self._lib.tz37_init(self._h()))

    def send_line(self, line: str) -> None:
        """Appends a raw command line, for example "hd"."""
        self._check(self._lib.tz37_send_line(self._h(), _text(line, "the line")))

    def comment(self, comment: str) -> None:
        """Sends the comment "h#" + comment."""
        self._check(self._lib.tz37_comment(self._h(), _text(comment, "the comment")))

    def clear_output(self) -> None:
        """Throws the queued output away; a new answer may then be sent."""
        self._check(self._lib.tz37_clear_output(self._h()))

    def output_lines(self) -> List[str]:
        """The queued output, one command per line, without line breaks. While the output
        is streamed (`stream_to`) its lines are in the file only: `Misuse` then."""
        h = self._h()
        if self._streaming is not None:
            raise Misuse("output_lines(): the output is streamed to %s, so its lines are in that "
                         "file only (read it after save())" % self._streaming, MISUSE)
        out = []
        for i in range(self._lib.tz37_output_count(h)):
            line = self._lib.tz37_output_line(h, i)
            if line is None:
                raise Misuse("output_lines(): the output is streamed to a file", MISUSE)
            out.append(line.decode("utf-8"))
        return out

    def save(self, path: PathLike) -> None:
        """Writes the output over the file atomically (SaveTempFile): UTF-8 when the file was
        read as UTF-8, else the system's ANSI code page; "hq" alone when nothing was sent.
        A failure raises `FileError` saying what became of the file."""
        p = _path(path)
        try:
            self._check(self._lib.tz37_save(self._h(), p), filename=path)
        finally:
            self._streaming = None

    def stream_to(self, path: PathLike) -> None:
        """Sends the output straight to the file from now on (StreamTempFile): lines go to a
        temporary file beside it as they are sent, so a large answer takes little memory, and
        save(path) puts the file in place. Call it before the sends; until the save the file
        stays as it was, and output_lines() raises `Misuse`."""
        self._check(self._lib.tz37_stream_to(self._h(), _path(path)), filename=path)
        self._streaming = os.fspath(path)

    # -- the answer checked and drawn

    def to_svg(self) -> str:
        """The model's entities drawn as an SVG document, the host's y axis up."""
        s = ctypes.c_char_p()
        self._check(self._lib.tz37_to_svg(self._h(), ctypes.byref(s)))
        return (s.value or b"").decode("utf-8")

    def read_answer(self, path: PathLike) -> None:
        """Reads an answer (a file of host commands) into the model, replacing what it held."""
        self._check(self._lib.tz37_read_answer(self._h(), _path(path)), filename=path)
        self._streaming = None

    def check(self, path: PathLike) -> List[Finding]:
        """The findings of the file `path`, an answer or an exchange file, in line order."""
        n = ctypes.c_int32()
        h = self._h()
        self._check(self._lib.tz37_check(h, _path(path), ctypes.byref(n)), filename=path)
        out = []
        line, sev = ctypes.c_int32(), ctypes.c_int()
        t, msg = ctypes.c_char_p(), ctypes.c_char_p()
        for k in range(n.value):
            self._check(self._lib.tz37_finding(h, k, ctypes.byref(line), ctypes.byref(sev),
                                               ctypes.byref(t), ctypes.byref(msg)))
            out.append(Finding(line.value, "error" if sev.value == Severity.ERROR else "warning",
                               (msg.value or b"").decode("utf-8", "replace"),
                               (t.value or b"").decode("utf-8", "replace")))
        return out

    # -- attribute commands and builder settings (the C++ methods of the same names)

    def _i(self, call: Callable[..., int], *values: Any) -> None:
        self._check(call(self._h(), *[_int32(v, "the value") for v in values]))

    def _mjs(self, call: Callable[..., int], mjs: int, mw: float, mh: float, md: float, col: int,
             mode: int) -> None:
        self._check(call(self._h(), _int32(mjs, "mjs"), _number(mw, "mw"), _number(mh, "mh"),
                         _number(md, "md"), _int32(col, "col"), _int32(mode, "mode")))

    def S_LGrp(self, v: int) -> None: self._i(self._lib.tz37_s_lgrp, v)
    def S_Lay(self, v: int) -> None: self._i(self._lib.tz37_s_lay, v)
    def S_Col(self, v: int, mode: int = 0) -> None: self._i(self._lib.tz37_s_col, v, mode)
    def S_Ltp(self, v: int, mode: int = 0) -> None: self._i(self._lib.tz37_s_ltp, v, mode)
    def S_Wid(self, v: int) -> None: self._i(self._lib.tz37_s_wid, v)
    def S_Mjs(self, mjs: int, mw: float, mh: float, md: float, col: int, mode: int = 0) -> None:
        self._mjs(self._lib.tz37_s_mjs, mjs, mw, mh, md, col, mode)
    def S_Mbs(self, v: int) -> None: self._i(self._lib.tz37_s_mbs, v)
    def S_Font(self, f: str) -> None: self._check(self._lib.tz37_s_font(self._h(), _text(f, "the font")))
    def S_PCol(self, v: int, mode: int = 0) -> None: self._i(self._lib.tz37_s_pcol, v, mode)
    def S_SCol(self, rgb: int) -> None: self._i(self._lib.tz37_s_scol, rgb)
    def S_Attr(self, bits: int) -> None: self._i(self._lib.tz37_s_attr, bits)
    def A_LGrp(self, v: int) -> None: self._i(self._lib.tz37_a_lgrp, v)
    def A_Lay(self, v: int) -> None: self._i(self._lib.tz37_a_lay, v)
    def A_Col(self, v: int, mode: int = 0) -> None: self._i(self._lib.tz37_a_col, v, mode)
    def A_Ltp(self, v: int, mode: int = 0) -> None: self._i(self._lib.tz37_a_ltp, v, mode)
    def A_Wid(self, v: int) -> None: self._i(self._lib.tz37_a_wid, v)
    def A_Mjs(self, mjs: int, mw: float, mh: float, md: float, col: int, mode: int = 0) -> None:
        self._mjs(self._lib.tz37_a_mjs, mjs, mw, mh, md, col, mode)
    def A_Mbs(self, v: int) -> None: self._i(self._lib.tz37_a_mbs, v)
    def A_Font(self, f: str) -> None: self._check(self._lib.tz37_a_font(self._h(), _text(f, "the font")))
    def A_PCol(self, v: int, mode: int = 0) -> None: self._i(self._lib.tz37_a_pcol, v, mode)
    def A_SCol(self, rgb: int) -> None: self._i(self._lib.tz37_a_scol, rgb)
    def A_Attr(self, bits: int) -> None: self._i(self._lib.tz37_a_attr, bits)

    # -- builder

    def add(self, kind: Union[str, int], *values: float, text: Optional[str] = None,
            att: Optional[Dict[str, int]] = None) -> Optional[Entity]:
        """Adds an entity of a kind from the values of its command in their order, as the C++
        builder's adder does: add("Line", x1, y1, x2, y2), add("Text", no, x1, y1, x2, y2,
        text="..."), add("Dim", lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, text="..."). `att`
        gives attributes (IPNo, LGrp, Lay, Col, Ltp, Wid, Attr; the others 0) instead of the
        working ones. Returns the new entity, or None when the builder refused it."""
        if isinstance(kind, str) and kind not in KINDS:
            k = 0  # the library names the fault
        else:
            k = kind if isinstance(kind, int) and not isinstance(kind, bool) else _kind_number(kind)
            k = _int32(k, "the kind")
        arr = (ctypes.c_double * max(len(values), 1))(*[_number(v, "value %d" % (n + 1))
                                                        for n, v in enumerate(values)])
        a = None
        if att is not None:
            names = [n for n, _ in _capi.tz37_attr._fields_]
            unknown = set(att) - set(names)
            if unknown:
                raise FieldError("no attribute %s" % ", ".join(sorted(unknown)), name=sorted(unknown)[0])
            a = _capi.tz37_attr(**{n: _int32(att.get(n, 0), "att." + n) for n in names})
        index = ctypes.c_int32(-1)
        self._check(self._lib.tz37_add(self._h(), k, arr, len(values),
                                       None if text is None else _text(text, "the text"),
                                       ctypes.byref(a) if a is not None else None,
                                       ctypes.byref(index)))
        return Entity(self, index.value) if index.value >= 0 else None

    @contextmanager
    def polyline(self) -> Iterator[int]:
        """Lines added inside the block form one polyline: `with m.polyline(): m.add(...)`.
        Gives the polyline number."""
        n = ctypes.c_int32()
        self._check(self._lib.tz37_pline_start(self._h(), ctypes.byref(n)))
        try:
            yield n.value
        finally:
            self._check(self._lib.tz37_pline_end(self._h()))

    def __repr__(self) -> str:
        if not self._handle:
            return "<tz37.Model closed>"
        return "<tz37.Model %d entities>" % len(self)


def open(path: PathLike, any_file: bool = False) -> Model:  # noqa: A001 - as sqlite3.connect
    """Reads an exchange file into a new model. Raises `NoSuchFile` (a FileNotFoundError)
    when it does not exist, `FileError` (an OSError) when it cannot be read, and
    `FormatError` (a ValueError) when it does not look like an exchange file the host wrote
    or is damaged (its text ends at a zero byte), unless `any_file` is true."""
    m = Model()
    try:
        m.open(path, any_file)
    except BaseException:
        m.close()
        raise
    return m


def from_bytes(data: bytes) -> Model:
    """A new model read from an exchange file's bytes."""
    m = Model()
    try:
        m.read_bytes(data)
    except BaseException:
        m.close()
        raise
    return m


def read_answer(path: PathLike) -> Model:
    """A new model of the entities of an answer (a file of host commands as the sends write
    them), each with the attributes in force: `entities()`, `kind` and the fields as for
    `tz37.open`."""
    m = Model()
    try:
        m.read_answer(path)
    except BaseException:
        m.close()
        raise
    return m


def check(path: PathLike) -> List[Finding]:
    """Judges every line of a file, an answer or an exchange file, against what the host
    reads: a list of `Finding`s (`line`, `severity` "error" or "warning", `message`, `text`)."""
    with Model() as m:
        return m.check(path)


def read_number(s: str) -> float:
    """A number as the library reads the exchange file's numbers; text that is none reads
    as 0."""
    v = ctypes.c_double()
    load_library().tz37_read_number(_text(s, "the number"), ctypes.byref(v))
    return v.value


def parse_number(s: str) -> Optional[float]:
    """A number given by a user (an argument), parsed strictly and in any locale: a sign,
    digits with at most one full stop, an optional exponent and nothing else; None for
    "", "1,5", "1e", "12abc", "nan", "inf", spaces, a zero character or a value beyond a
    double."""
    v = ctypes.c_double()
    try:
        b = _text(s, "the number")
    except BadValue:
        return None
    if load_library().tz37_parse_number(b, ctypes.byref(v)) != OK:
        return None
    return v.value


from . import kit  # noqa: E402  (the kit uses the names above)
