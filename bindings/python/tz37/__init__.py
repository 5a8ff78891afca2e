"""The tz37 exchange library from Python: read the host's exchange file, look at and change
its entities by their fields, send them back as host commands, build new ones, save.

    import tz37
    with tz37.open("ZAR_TEMP.TXT") as m:
        for e in m.entities():
            print(e.kind, e.att.Col)
        m.move(10, 0)
        m.replace(keep=lambda e: e.kind != "Text")
        m.save("ZAR_TEMP.TXT")

Everything goes through the C interface of the shared library (libtz37.so.1, tz37.dll),
found as `load_library` tells. A failed call raises `Error` with the library's message.
"""
from __future__ import annotations

import ctypes
import ctypes.util
import os
import sys
from contextlib import contextmanager
from pathlib import Path
from typing import Any, Callable, Dict, Iterator, List, Optional, Sequence, Tuple, Union

__version__ = "1.5.0"
__all__ = ["Error", "Model", "Entity", "Attributes", "open", "from_bytes", "load_library",
           "library_version", "read_number", "parse_number", "KINDS", "__version__"]

#: The ABI number of the C interface this package was written for.
ABI_VERSION = 1

#: The kind names in kind order: kind k is KINDS[k - 1].
KINDS = ("Line", "Circle", "Arc", "Text", "Point", "Mark", "Dim", "Block", "Solid2", "Solid3",
         "Solid4", "SolidC", "SolidE", "SolidO", "SolidG")

PathLike = Union[str, "os.PathLike[str]"]

OK, IO, BAD_ARGUMENT, NO_SUCH_ENTITY, NO_SUCH_FIELD, WRONG_KIND, ABORTED, NO_MEMORY = range(8)
_NUMBER, _INTEGER, _TEXT = 1, 2, 3


class Error(Exception):
    """A failed call: `status` is the library's status code (`tz37.IO`, ...), the message
    the library's own."""

    def __init__(self, message: str, status: int = BAD_ARGUMENT) -> None:
        super().__init__(message)
        self.status = status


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


def load_library(path: Optional[PathLike] = None) -> ctypes.CDLL:
    """Loads the shared library, once: `path` when given, else the first that loads of the
    file named by the environment variable TZ37_LIBRARY, the package's own folder, and the
    system's places. Raises Error with every place tried when none loads."""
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
        _declare(lib)
        abi = ctypes.c_int(0)
        lib.tz37_version(ctypes.byref(abi))
        if abi.value != ABI_VERSION:
            failures.append("%s (ABI %d, not %d)" % (p, abi.value, ABI_VERSION))
            continue
        _lib = lib
        return lib
    raise Error("cannot load the tz37 shared library; tried:\n  " + "\n  ".join(failures), IO)


def _declare(lib: ctypes.CDLL) -> None:
    c = ctypes
    M = c.c_void_p
    I32 = c.c_int32
    P = c.c_char_p
    sig: Dict[str, Tuple[Any, list]] = {
        "tz37_version": (P, [c.POINTER(c.c_int)]),
        "tz37_status_name": (P, [c.c_int]),
        "tz37_read_number": (c.c_int, [P, c.POINTER(c.c_double)]),
        "tz37_parse_number": (c.c_int, [P, c.POINTER(c.c_double)]),
        "tz37_model_new": (M, []),
        "tz37_model_free": (None, [M]),
        "tz37_last_error": (P, [M]),
        "tz37_read": (c.c_int, [M, P]),
        "tz37_read_memory": (c.c_int, [M, c.c_char_p, c.c_size_t]),
        "tz37_get_flag": (c.c_int, [M, P, c.POINTER(c.c_int)]),
        "tz37_set_flag": (c.c_int, [M, P, c.c_int]),
        "tz37_entity_count": (I32, [M]),
        "tz37_entity_kind": (c.c_int, [M, I32]),
        "tz37_entity_position": (I32, [M, I32]),
        "tz37_kind_name": (P, [c.c_int]),
        "tz37_kind_number": (c.c_int, [P]),
        "tz37_kind_count": (I32, [M, c.c_int]),
        "tz37_block_count": (I32, [M]),
        "tz37_entity_sendable": (c.c_int, [M, I32]),
        "tz37_unsendable_count": (I32, [M]),
        "tz37_field_count": (c.c_int, [c.c_int]),
        "tz37_field_info": (c.c_int, [c.c_int, c.c_int, c.POINTER(P), c.POINTER(c.c_int),
                                      c.POINTER(c.c_int)]),
        "tz37_get_number": (c.c_int, [M, I32, P, c.POINTER(c.c_double)]),
        "tz37_set_number": (c.c_int, [M, I32, P, c.c_double]),
        "tz37_get_integer": (c.c_int, [M, I32, P, c.POINTER(I32)]),
        "tz37_set_integer": (c.c_int, [M, I32, P, I32]),
        "tz37_get_text": (c.c_int, [M, I32, P, c.POINTER(P)]),
        "tz37_set_text": (c.c_int, [M, I32, P, P]),
        "tz37_move": (c.c_int, [M, c.c_double, c.c_double]),
        "tz37_init": (c.c_int, [M]),
        "tz37_send_line": (c.c_int, [M, P]),
        "tz37_comment": (c.c_int, [M, P]),
        "tz37_clear_output": (c.c_int, [M]),
        "tz37_output_count": (I32, [M]),
        "tz37_output_line": (P, [M, I32]),
        "tz37_save": (c.c_int, [M, P]),
        "tz37_stream_to": (c.c_int, [M, P]),
        "tz37_send_all": (c.c_int, [M, c.POINTER(I32), c.c_int]),
        "tz37_send_one": (c.c_int, [M, I32, c.POINTER(I32), c.c_int]),
        "tz37_send_kept": (c.c_int, [M, c.c_char_p, c.c_size_t, c.POINTER(I32), c.c_int]),
        "tz37_replace_kept": (c.c_int, [M, c.c_char_p]),
        "tz37_add_value_count": (c.c_int, [c.c_int]),
        "tz37_add": (c.c_int, [M, c.c_int, c.POINTER(c.c_double), c.c_size_t, P,
                               c.POINTER(_Attr), c.POINTER(I32)]),
        "tz37_pline_start": (c.c_int, [M, c.POINTER(I32)]),
        "tz37_pline_end": (c.c_int, [M]),
    }
    for name in ("s_lgrp", "s_lay", "s_wid", "s_mbs", "s_scol", "s_attr",
                 "a_lgrp", "a_lay", "a_wid", "a_mbs", "a_scol", "a_attr"):
        sig["tz37_" + name] = (c.c_int, [M, I32])
    for name in ("s_col", "s_ltp", "s_pcol", "a_col", "a_ltp", "a_pcol"):
        sig["tz37_" + name] = (c.c_int, [M, I32, I32])
    for name in ("s_mjs", "a_mjs"):
        sig["tz37_" + name] = (c.c_int, [M, I32, c.c_double, c.c_double, c.c_double, I32, I32])
    for name in ("s_font", "a_font"):
        sig["tz37_" + name] = (c.c_int, [M, P])
    for name, (res, args) in sig.items():
        f = getattr(lib, name)
        f.restype = res
        f.argtypes = args


class _Attr(ctypes.Structure):
    _fields_ = [(n, ctypes.c_int32) for n in ("IPNo", "LGrp", "Lay", "Col", "Ltp", "Wid", "Attr")]


def library_version() -> str:
    """The version of the loaded shared library, for example "1.4.0"."""
    return load_library().tz37_version(None).decode()


def _utf8(s: str) -> bytes:
    return s.encode("utf-8", "surrogatepass")


def _path(p: PathLike) -> bytes:
    """A path as the library takes it: UTF-8 (on POSIX the file system's own bytes)."""
    s = os.fspath(p)
    if isinstance(s, bytes):
        return s
    return os.fsencode(s) if os.name != "nt" else _utf8(s)


# --- The fields of each kind, from the library's table ---------------------------------------

_fields_cache: Dict[int, Dict[str, Tuple[int, int]]] = {}


def fields(kind: Union[int, str]) -> Dict[str, Tuple[int, int]]:
    """The fields of a kind, by name ("x1", "att.Col", "lin.x1"), each (type, role) as
    tz37_field_info() gives them; in declaration order."""
    k = kind if isinstance(kind, int) else KINDS.index(kind) + 1
    if k not in _fields_cache:
        lib = load_library()
        out: Dict[str, Tuple[int, int]] = {}
        name = ctypes.c_char_p()
        t, r = ctypes.c_int(), ctypes.c_int()
        for i in range(lib.tz37_field_count(k)):
            lib.tz37_field_info(k, i, ctypes.byref(name), ctypes.byref(t), ctypes.byref(r))
            out[name.value.decode()] = (t.value, r.value)
        _fields_cache[k] = out
    return _fields_cache[k]


class Attributes:
    """A part of an entity's record reached by name: its attribute block (`e.att`), a
    dimension's line or text (`e.lin`, `e.txt`). Reading and setting its fields reads and
    changes the model."""

    __slots__ = ("_entity", "_prefix")

    def __init__(self, entity: "Entity", prefix: str) -> None:
        object.__setattr__(self, "_entity", entity)
        object.__setattr__(self, "_prefix", prefix)

    def __getattr__(self, name: str) -> Any:
        if name.startswith("_"):
            raise AttributeError(name)
        return self._entity._get(self._prefix + name)

    def __setattr__(self, name: str, value: Any) -> None:
        self._entity._set(self._prefix + name, value)

    def __dir__(self) -> List[str]:
        n = len(self._prefix)
        return sorted({f[n:].split(".")[0] for f in fields(self._entity.kind_number)
                       if f.startswith(self._prefix)})

    def __repr__(self) -> str:
        return "<%s%s>" % (self._prefix, ", ".join("%s=%r" % (a, getattr(self, a)) for a in dir(self)))


class Entity:
    """Entry `index` of a model's entity index. Its fields are attributes: `e.x1`, `e.cr`,
    `e.st`, `e.att.Col`, `e.lin.x1`, `e.txt.st`, as the C++ record names them; reading one
    reads the model, setting one changes it. A name that the kind lacks raises
    AttributeError."""

    __slots__ = ("_model", "index", "kind_number")

    def __init__(self, model: "Model", index: int) -> None:
        object.__setattr__(self, "_model", model)
        object.__setattr__(self, "index", index)
        object.__setattr__(self, "kind_number", model._lib.tz37_entity_kind(model._h(), index))

    @property
    def kind(self) -> str:
        """The kind's name: "Line", "Circle", ..., "SolidG"; "" for an entry that names no
        record."""
        return KINDS[self.kind_number - 1] if self.kind_number else ""

    @property
    def position(self) -> int:
        """The position in the list of its kind."""
        return self._model._lib.tz37_entity_position(self._model._h(), self.index)

    @property
    def sendable(self) -> bool:
        """Whether a send would send it (no block insertion, geometry the command takes)."""
        return bool(self._model._lib.tz37_entity_sendable(self._model._h(), self.index))

    def fields(self) -> Dict[str, Any]:
        """Every field of the record by its full name ("att.Col", "lin.x1"), with its value."""
        return {name: self._get(name) for name in fields(self.kind_number)}

    def _get(self, name: str) -> Any:
        f = fields(self.kind_number)
        if name not in f:
            if any(k.startswith(name + ".") for k in f):
                return Attributes(self, name + ".")
            raise AttributeError("%s has no field '%s'" % (self.kind, name))
        m = self._model
        key = _utf8(name)
        t = f[name][0]
        if t == _NUMBER:
            d = ctypes.c_double()
            m._check(m._lib.tz37_get_number(m._h(), self.index, key, ctypes.byref(d)))
            return d.value
        if t == _INTEGER:
            v = ctypes.c_int32()
            m._check(m._lib.tz37_get_integer(m._h(), self.index, key, ctypes.byref(v)))
            return v.value
        s = ctypes.c_char_p()
        m._check(m._lib.tz37_get_text(m._h(), self.index, key, ctypes.byref(s)))
        return s.value.decode("utf-8")

    def _set(self, name: str, value: Any) -> None:
        f = fields(self.kind_number)
        if name not in f:
            raise AttributeError("%s has no field '%s'" % (self.kind, name))
        m = self._model
        key = _utf8(name)
        t = f[name][0]
        if t == _NUMBER:
            m._check(m._lib.tz37_set_number(m._h(), self.index, key, float(value)))
        elif t == _INTEGER:
            if isinstance(value, bool) or int(value) != value or not -2**31 <= int(value) < 2**31:
                raise Error("%s.%s takes an int32 integer, not %r" % (self.kind, name, value))
            m._check(m._lib.tz37_set_integer(m._h(), self.index, key, int(value)))
        else:
            if not isinstance(value, str):
                raise Error("%s.%s takes a str, not %r" % (self.kind, name, value))
            m._check(m._lib.tz37_set_text(m._h(), self.index, key, _utf8(value)))

    def __getattr__(self, name: str) -> Any:
        if name.startswith("_"):
            raise AttributeError(name)
        return self._get(name)

    def __setattr__(self, name: str, value: Any) -> None:
        self._set(name, value)

    def __dir__(self) -> List[str]:
        return sorted(set(object.__dir__(self)) | {f.split(".")[0] for f in fields(self.kind_number)})

    def __eq__(self, other: object) -> bool:
        return isinstance(other, Entity) and other._model is self._model and other.index == self.index

    def __hash__(self) -> int:
        return hash((id(self._model), self.index))

    def __repr__(self) -> str:
        return "<tz37.Entity %d %s>" % (self.index, self.kind if self.kind_number else "(none)")


Overrides = Optional[Sequence[int]]


class Model:
    """One drawing: the selection read from an exchange file (`tz37.open`) or built in code
    (`Model()`), and the queue of host commands that `save` writes. Closed by `close()` or
    at the end of a `with` block; a model is used by one thread at a time."""

    def __init__(self) -> None:
        self._lib = load_library()
        self._handle: Optional[int] = self._lib.tz37_model_new()
        if not self._handle:
            raise MemoryError("tz37: no memory for a model")

    # -- life

    def close(self) -> None:
        """Frees the model; any use afterwards raises Error."""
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
            raise Error("the model is closed")
        return self._handle

    def _check(self, status: int) -> int:
        if status != OK:
            raise Error(self._lib.tz37_last_error(self._handle).decode("utf-8", "replace"), status)
        return status

    # -- reading

    def read(self, path: PathLike) -> None:
        """Reads an exchange file into the model, replacing what it held."""
        self._check(self._lib.tz37_read(self._h(), _path(path)))

    def read_bytes(self, data: bytes) -> None:
        """Reads an exchange file's bytes, replacing what the model held."""
        self._check(self._lib.tz37_read_memory(self._h(), bytes(data), len(data)))

    # -- entities

    def __len__(self) -> int:
        return self._lib.tz37_entity_count(self._h())

    def __getitem__(self, i: int) -> Entity:
        n = len(self)
        if i < 0:
            i += n
        if not 0 <= i < n:
            raise IndexError("no entity %d in a model of %d" % (i, n))
        return Entity(self, i)

    def __iter__(self) -> Iterator[Entity]:
        return iter(self.entities())

    def entities(self) -> List[Entity]:
        """Every entity, in index order (the file's order, then the order of adding)."""
        return [Entity(self, i) for i in range(len(self))]

    def count(self, kind: Union[int, str]) -> int:
        """The number of entities of a kind ("Text" or 4)."""
        k = kind if isinstance(kind, int) else KINDS.index(kind) + 1
        return self._lib.tz37_kind_count(self._h(), k)

    @property
    def block_count(self) -> int:
        """The number of block insertions, which no send can send back."""
        return self._lib.tz37_block_count(self._h())

    @property
    def unsendable_count(self) -> int:
        """The number of entities that a send of all would leave out."""
        return self._lib.tz37_unsendable_count(self._h())

    def _flag(self, name: str) -> bool:
        v = ctypes.c_int()
        self._check(self._lib.tz37_get_flag(self._h(), _utf8(name), ctypes.byref(v)))
        return bool(v.value)

    @property
    def utf8(self) -> bool:
        """Saved in UTF-8 (the file was read as UTF-8); set it on a built model to keep every
        character."""
        return self._flag("MojiCode")

    @utf8.setter
    def utf8(self, on: bool) -> None:
        self._check(self._lib.tz37_set_flag(self._h(), b"MojiCode", int(bool(on))))

    @property
    def widths(self) -> bool:
        """Line widths are sent (the file carried them); set it on a built model to send them."""
        return self._flag("WidF")

    @widths.setter
    def widths(self, on: bool) -> None:
        self._check(self._lib.tz37_set_flag(self._h(), b"WidF", int(bool(on))))

    def move(self, dx: float, dy: float) -> None:
        """Moves every entity by (dx, dy): each point of the drawing, nothing else."""
        self._check(self._lib.tz37_move(self._h(), float(dx), float(dy)))

    # -- sends

    def _over(self, over: Overrides) -> Any:
        if over is None:
            return None
        if len(over) != 8:
            raise Error("the overrides are 8 values a1..a8, not %d" % len(over))
        return (ctypes.c_int32 * 8)(*over)

    def _flags(self, keep: Callable[[Entity], Any]) -> bytes:
        return bytes(1 if keep(e) else 0 for e in self.entities())

    def _sent(self, status: int) -> bool:
        if status == ABORTED:
            return False
        self._check(status)
        return True

    def replace(self, keep: Optional[Callable[[Entity], Any]] = None) -> bool:
        """Replaces the host's selection with the kept entities: "hd", then every entity for
        which keep(entity) is true (all without `keep`), polylines whole, as
        tz37_replace_kept(). Save afterwards. Returns False when Escape interrupted it (the
        output then holds no entity), else True."""
        flags = self._flags(keep or (lambda e: True))
        return self._sent(self._lib.tz37_replace_kept(self._h(), flags))

    def send_all(self, overrides: Overrides = None, whole: bool = True) -> bool:
        """Sends every entity but block insertions (S_EntAllp, or S_EntAll with whole=False),
        with the overrides a1..a8 when given. False when Escape interrupted it."""
        return self._sent(self._lib.tz37_send_all(self._h(), self._over(overrides), int(whole)))

    def send_kept(self, keep: Callable[[Entity], Any], overrides: Overrides = None,
                  whole: bool = True) -> bool:
        """Sends the entities for which keep(entity) is true, as send_all sends an index of
        only those. False when Escape interrupted it."""
        flags = self._flags(keep)
        return self._sent(self._lib.tz37_send_kept(self._h(), flags, len(flags),
                                                   self._over(overrides), int(whole)))

    def send_one(self, entity: Union[Entity, int], overrides: Overrides = None,
                 whole: bool = False) -> None:
        """Sends one entity as the sends of all send it (a polyline whole with whole=True)."""
        i = entity.index if isinstance(entity, Entity) else int(entity)
        self._check(self._lib.tz37_send_one(self._h(), i, self._over(overrides), int(whole)))

    def init(self) -> None:
        """Puts the command writer into its state before the first command (S_Init)."""
        self._check(self._lib.tz37_init(self._h()))

    def send_line(self, line: str) -> None:
        """Appends a raw command line, for example "hd"."""
        self._check(self._lib.tz37_send_line(self._h(), _utf8(line)))

    def comment(self, text: str) -> None:
        """Sends the comment "h#" + text."""
        self._check(self._lib.tz37_comment(self._h(), _utf8(text)))

    def clear_output(self) -> None:
        """Throws the queued output away."""
        self._check(self._lib.tz37_clear_output(self._h()))

    def output_lines(self) -> List[str]:
        """The queued output, one command per line, without line breaks."""
        h = self._h()
        return [self._lib.tz37_output_line(h, i).decode("utf-8")
                for i in range(self._lib.tz37_output_count(h))]

    def save(self, path: PathLike) -> None:
        """Writes the output over the file atomically (SaveTempFile): UTF-8 when the file was
        read as UTF-8, else the system's ANSI code page; "hq" alone when nothing was sent."""
        self._check(self._lib.tz37_save(self._h(), _path(path)))

    def stream_to(self, path: PathLike) -> None:
        """Sends the output straight to the file from now on (StreamTempFile): lines go to a
        temporary file beside it as they are sent, so a large answer takes little memory, and
        save(path) puts the file in place. Call it before the sends; until the save the file
        stays as it was, and output_lines() is empty."""
        self._check(self._lib.tz37_stream_to(self._h(), _path(path)))

    # -- attribute commands and builder settings (the C++ methods of the same names)

    def S_LGrp(self, v: int) -> None: self._check(self._lib.tz37_s_lgrp(self._h(), v))
    def S_Lay(self, v: int) -> None: self._check(self._lib.tz37_s_lay(self._h(), v))
    def S_Col(self, v: int, mode: int = 0) -> None: self._check(self._lib.tz37_s_col(self._h(), v, mode))
    def S_Ltp(self, v: int, mode: int = 0) -> None: self._check(self._lib.tz37_s_ltp(self._h(), v, mode))
    def S_Wid(self, v: int) -> None: self._check(self._lib.tz37_s_wid(self._h(), v))
    def S_Mjs(self, mjs: int, mw: float, mh: float, md: float, col: int, mode: int = 0) -> None:
        self._check(self._lib.tz37_s_mjs(self._h(), mjs, mw, mh, md, col, mode))
    def S_Mbs(self, v: int) -> None: self._check(self._lib.tz37_s_mbs(self._h(), v))
    def S_Font(self, f: str) -> None: self._check(self._lib.tz37_s_font(self._h(), _utf8(f)))
    def S_PCol(self, v: int, mode: int = 0) -> None: self._check(self._lib.tz37_s_pcol(self._h(), v, mode))
    def S_SCol(self, rgb: int) -> None: self._check(self._lib.tz37_s_scol(self._h(), rgb))
    def S_Attr(self, bits: int) -> None: self._check(self._lib.tz37_s_attr(self._h(), bits))
    def A_LGrp(self, v: int) -> None: self._check(self._lib.tz37_a_lgrp(self._h(), v))
    def A_Lay(self, v: int) -> None: self._check(self._lib.tz37_a_lay(self._h(), v))
    def A_Col(self, v: int, mode: int = 0) -> None: self._check(self._lib.tz37_a_col(self._h(), v, mode))
    def A_Ltp(self, v: int, mode: int = 0) -> None: self._check(self._lib.tz37_a_ltp(self._h(), v, mode))
    def A_Wid(self, v: int) -> None: self._check(self._lib.tz37_a_wid(self._h(), v))
    def A_Mjs(self, mjs: int, mw: float, mh: float, md: float, col: int, mode: int = 0) -> None:
        self._check(self._lib.tz37_a_mjs(self._h(), mjs, mw, mh, md, col, mode))
    def A_Mbs(self, v: int) -> None: self._check(self._lib.tz37_a_mbs(self._h(), v))
    def A_Font(self, f: str) -> None: self._check(self._lib.tz37_a_font(self._h(), _utf8(f)))
    def A_PCol(self, v: int, mode: int = 0) -> None: self._check(self._lib.tz37_a_pcol(self._h(), v, mode))
    def A_SCol(self, rgb: int) -> None: self._check(self._lib.tz37_a_scol(self._h(), rgb))
    def A_Attr(self, bits: int) -> None: self._check(self._lib.tz37_a_attr(self._h(), bits))

    # -- builder

    def add(self, kind: Union[str, int], *values: float, text: Optional[str] = None,
            att: Optional[Dict[str, int]] = None) -> Optional[Entity]:
        """Adds an entity of a kind from the values of its command in their order, as the C++
        builder's adder does: add("Line", x1, y1, x2, y2), add("Text", no, x1, y1, x2, y2,
        text="..."), add("Dim", lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, text="..."). `att`
        gives attributes (IPNo, LGrp, Lay, Col, Ltp, Wid, Attr; the others 0) instead of the
        working ones. Returns the new entity, or None when the builder refused it."""
        k = kind if isinstance(kind, int) else (KINDS.index(kind) + 1 if kind in KINDS else 0)
        arr = (ctypes.c_double * max(len(values), 1))(*[float(v) for v in values])
        a = None
        if att is not None:
            a = _Attr(**{n: int(att.get(n, 0)) for n, _ in _Attr._fields_})
            unknown = set(att) - {n for n, _ in _Attr._fields_}
            if unknown:
                raise Error("no attribute %s" % ", ".join(sorted(unknown)))
        index = ctypes.c_int32(-1)
        self._check(self._lib.tz37_add(self._h(), k, arr, len(values),
                                       None if text is None else _utf8(text),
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


def open(path: PathLike) -> Model:  # noqa: A001 - the package's own open, as sqlite3.connect
    """Reads an exchange file into a new model; raises Error with the library's message
    ("cannot read PATH: no such file") when it cannot."""
    m = Model()
    try:
        m.read(path)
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


def read_number(text: str) -> float:
    """A number as the library reads the exchange file's numbers; text that is none reads
    as 0."""
    v = ctypes.c_double()
    try:
        b = _utf8(text)
    except UnicodeEncodeError:
        raise Error("the text is not UTF-8")
    if load_library().tz37_read_number(b, ctypes.byref(v)) != OK:
        raise Error("the text is not UTF-8")
    return v.value


def parse_number(text: str) -> Optional[float]:
    """A number given by a user (an argument), parsed strictly and in any locale: a sign,
    digits with at most one full stop, an optional exponent and nothing else; None for
    "", "1,5", "1e", "12abc", "nan", "inf", spaces or a value beyond a double."""
    v = ctypes.c_double()
    try:
        b = _utf8(text)
    except UnicodeEncodeError:
        return None
    if load_library().tz37_parse_number(b, ctypes.byref(v)) != OK:
        return None
    return v.value
