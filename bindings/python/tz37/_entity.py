"""Entities and their fields: the generic access by name, the typed attributes of the
generated kind classes, and the checks every value passes before it reaches the library."""
from __future__ import annotations

import ctypes
import math
from typing import (TYPE_CHECKING, Any, Dict, Generic, List, NamedTuple, NoReturn, Optional, Tuple, Type,
                    TypeVar, Union, overload)

from . import _errors
from ._capi import FieldType, Role

if TYPE_CHECKING:
    from . import Model
    from ._kinds import Att

_T = TypeVar("_T")


class FieldInfo(NamedTuple):
    """A field of a kind: its value's type and what it holds."""
    type: FieldType
    role: Role


# --- Values as the library takes them ---------------------------------------------------------

def _what(where: str) -> str:
    return where or "the value"


def int32(value: Any, where: str = "") -> int:
    """An int within int32_t, or TypeError / ValueError naming `where`: no bool, no text, no
    wrap-around, no rounding."""
    if isinstance(value, bool) or not isinstance(value, (int, float)) and not hasattr(value, "__index__"):
        raise _errors.BadType("%s takes an integer, not %r" % (_what(where), value))
    if isinstance(value, float):
        if not value.is_integer():
            raise _errors.BadValue("%s takes a whole number, not %r" % (_what(where), value))
        value = int(value)
    v = int(value)
    if not -2**31 <= v < 2**31:
        raise _errors.BadValue("%s takes an integer from -2147483648 to 2147483647, not %d"
                               % (_what(where), v))
    return v


def number(value: Any, where: str = "") -> float:
    """A finite float, or TypeError / ValueError naming `where`: no bool, no text."""
    if isinstance(value, bool) or isinstance(value, (str, bytes)) or value is None:
        raise _errors.BadType("%s takes a number, not %r" % (_what(where), value))
    try:
        v = float(value)
    except OverflowError:
        raise _errors.BadValue("%s takes a finite number, not %r" % (_what(where), value)) from None
    except (TypeError, ValueError):
        raise _errors.BadType("%s takes a number, not %r" % (_what(where), value)) from None
    if not math.isfinite(v):
        raise _errors.BadValue("%s takes a finite number, not %r" % (_what(where), value))
    return v


def text(value: Any, where: str = "") -> bytes:
    """A str as UTF-8 for the library, or TypeError / ValueError naming `where`: a zero
    character would cut it short."""
    if not isinstance(value, str):
        raise _errors.BadType("%s takes a str, not %r" % (_what(where), value))
    if "\0" in value:
        raise _errors.BadValue("%s holds a zero character, which would cut it short: %r"
                               % (_what(where), value))
    try:
        return value.encode("utf-8")
    except UnicodeEncodeError:
        raise _errors.BadValue("%s is not valid Unicode (a lone surrogate): %r"
                               % (_what(where), value)) from None


# --- The field table --------------------------------------------------------------------------

_tables: Dict[int, Dict[str, FieldInfo]] = {}
_ids: Dict[Tuple[int, str], int] = {}
_resolved: Dict[Tuple[int, str], Tuple[int, int]] = {}
_INTEGER, _NUMBER = int(FieldType.INTEGER), int(FieldType.NUMBER)
_c_int32, _c_double, _byref = ctypes.c_int32, ctypes.c_double, ctypes.byref


def table(lib: Any, k: int) -> Dict[str, FieldInfo]:
    """The fields of kind `k` as the loaded library lists them, in declaration order."""
    t = _tables.get(k)
    if t is None:
        t = {}
        name = ctypes.c_char_p()
        ty, ro = ctypes.c_int(), ctypes.c_int()
        for i in range(lib.tz37_field_count(k)):
            lib.tz37_field_info(k, i, ctypes.byref(name), ctypes.byref(ty), ctypes.byref(ro))
            t[(name.value or b"").decode()] = FieldInfo(FieldType(ty.value), Role(ro.value))
        _tables[k] = t
    return t


def field_id(lib: Any, k: int, name: str) -> int:
    """The library's id of a kind's field, looked up once."""
    key = (k, name)
    i = _ids.get(key)
    if i is None:
        i = int(lib.tz37_field_id(k, name.encode()))
        _ids[key] = i
    return i


# --- Entities ---------------------------------------------------------------------------------

class Entity:
    """Entry `index` of a model's entity index, an instance of its kind's class (`Line`,
    `Circle`, ..., `SolidG`). Its fields are attributes, as the C++ record names them:
    `e.x1`, `e.cr`, `e.st`, `e.att.Col`, `e.lin.x1`, `e.txt.st`; or items by full name:
    `e["x1"]`, `e["att.Col"]`. Reading one reads the model, setting one changes it; a name
    that the kind lacks raises `FieldError` (an AttributeError and a KeyError)."""

    __slots__ = ("_model", "index", "kind_number")
    KIND = ""

    if TYPE_CHECKING:
        _model: "Model"
        index: int
        kind_number: int
        att: "_Part[Att]"  # every kind has one

    def __new__(cls, model: "Model", index: int, kind: Optional[int] = None) -> "Entity":
        if cls is Entity:
            from ._kinds import CLASSES
            cls = CLASSES.get(model._lib.tz37_entity_kind(model._h(), index), Entity)
        return object.__new__(cls)

    def __init__(self, model: "Model", index: int, kind: Optional[int] = None) -> None:
        _MODEL(self, model)
        _INDEX(self, index)
        _KIND(self, model._lib.tz37_entity_kind(model._h(), index) if kind is None else kind)

    @property
    def kind(self) -> str:
        """The kind's name: "Line", "Circle", ..., "SolidG" (the constants of `tz37.Kind`);
        "" for an entry that names no record."""
        return self.KIND

    @property
    def position(self) -> int:
        """The position in the list of its kind."""
        return int(self._model._lib.tz37_entity_position(self._model._h(), self.index))

    @property
    def sendable(self) -> bool:
        """Whether a send would send it (no block insertion, geometry the command takes)."""
        return bool(self._model._lib.tz37_entity_sendable(self._model._h(), self.index))

    def fields(self) -> Dict[str, Any]:
        """Every field of the record by its full name ("att.Col", "lin.x1"), with its value."""
        return {name: self.get(name) for name in table(self._model._lib, self.kind_number)}

    def _info(self, name: str) -> FieldInfo:
        t = table(self._model._lib, self.kind_number)
        info = t.get(name)
        if info is None:
            raise _errors.FieldError("%s has no field '%s'" % (self.kind or "an entry of no kind", name),
                                     name=name)
        return info

    def _field(self, name: str) -> Tuple[int, int]:
        """The field's id and type, looked up once per kind and name."""
        key = (self.kind_number, name)
        r = _resolved.get(key)
        if r is None:
            info = self._info(name)
            r = _resolved[key] = (field_id(self._model._lib, self.kind_number, name), int(info.type))
        return r

    def get(self, name: str) -> Any:
        """The value of a field by its full name: float, int or str by the field's type."""
        m = self._model
        if not m._handle:
            m._h()
        fid, t = _resolved.get((self.kind_number, name)) or self._field(name)
        lib = m._lib
        # The calls of the hot path go without ctypes' argument conversion (see Model): the
        # index and the id are the package's own int32 values.
        v: Any
        if t == _INTEGER:
            v = _c_int32()
            st = lib.raw_get_integer_id(m._hv, self.index, fid, _byref(v))
        elif t == _NUMBER:
            v = _c_double()
            st = lib.raw_get_number_id(m._hv, self.index, fid, _byref(v))
        else:
            s = ctypes.c_char_p()
            st = lib.raw_get_text_id(m._hv, self.index, fid, _byref(s))
            if st:
                raise m._error(st, name)
            return (s.value or b"").decode("utf-8")
        if st:
            raise m._error(st, name)
        return v.value

    def set(self, name: str, value: Any) -> None:
        """Sets a field by its full name; the value must be of the field's type (an int or
        float for a number, an int for an integer, a str for a text), else TypeError; out of
        the field's range, ValueError. Nothing changes on an error."""
        m = self._model
        if not m._handle:
            m._h()
        fid, t = _resolved.get((self.kind_number, name)) or self._field(name)
        lib = m._lib
        if t == _INTEGER:
            if type(value) is not int or not -2147483648 <= value <= 2147483647:
                value = int32(value, "%s.%s" % (self.kind, name))
            st = lib.raw_set_integer_id(m._hv, self.index, fid, value)
        elif t == _NUMBER:
            v = _c_double(number(value, "%s.%s" % (self.kind, name)))
            st = lib.raw_set_number_id(m._hv, self.index, fid, v)
        else:
            st = lib.raw_set_text_id(m._hv, self.index, fid, text(value, "%s.%s" % (self.kind, name)))
        if st:
            raise m._error(st, name)

    # 1.4.0's names for the same.
    _get = get
    _set = set

    def __getitem__(self, name: str) -> Any:
        return self.get(name)

    def __setitem__(self, name: str, value: Any) -> None:
        self.set(name, value)

    if not TYPE_CHECKING:
        # Hidden from type checkers, so that a name the kind lacks is caught before running.
        def __getattr__(self, name: str) -> Any:
            if name.startswith("_"):
                raise AttributeError(name)
            t = table(self._model._lib, self.kind_number)
            if name not in t and any(k.startswith(name + ".") for k in t):
                return Part(self, name + ".")
            return self.get(name)

        def __setattr__(self, name: str, value: Any) -> None:
            self.set(name, value)

    def __dir__(self) -> List[str]:
        return sorted(set(object.__dir__(self)) |
                      {f.split(".")[0] for f in table(self._model._lib, self.kind_number)})

    def __eq__(self, other: object) -> bool:
        return isinstance(other, Entity) and other._model is self._model and other.index == self.index

    def __hash__(self) -> int:
        return hash((id(self._model), self.index))

    def __repr__(self) -> str:
        return "<tz37.%s %d>" % (self.kind, self.index) if self.kind_number else \
            "<tz37.Entity %d (none)>" % self.index


# The slots set directly: an entity's own __setattr__ sets fields.
_MODEL = Entity.__dict__["_model"].__set__
_INDEX = Entity.__dict__["index"].__set__
_KIND = Entity.__dict__["kind_number"].__set__


class Part:
    """A part of an entity's record reached by name: its attribute block (`e.att`), a
    dimension's line or text (`e.lin`, `e.txt`). Reading and setting its fields reads and
    changes the model."""

    __slots__ = ("_entity", "_prefix")

    if TYPE_CHECKING:
        _entity: Entity
        _prefix: str

    def __init__(self, entity: Entity, prefix: str) -> None:
        _PART_ENTITY(self, entity)
        _PART_PREFIX(self, prefix)

    if not TYPE_CHECKING:
        def __getattr__(self, name: str) -> Any:
            if name.startswith("_"):
                raise AttributeError(name)
            full = self._prefix + name
            t = table(self._entity._model._lib, self._entity.kind_number)
            if full not in t and any(k.startswith(full + ".") for k in t):
                return Part(self._entity, full + ".")
            return self._entity.get(full)

        def __setattr__(self, name: str, value: Any) -> None:
            self._entity.set(self._prefix + name, value)

    def __dir__(self) -> List[str]:
        n = len(self._prefix)
        return sorted({f[n:].split(".")[0] for f in table(self._entity._model._lib, self._entity.kind_number)
                       if f.startswith(self._prefix)})

    def __repr__(self) -> str:
        return "<%s%s>" % (self._prefix, ", ".join("%s=%r" % (a, getattr(self, a)) for a in dir(self)))


_PART_ENTITY = Part.__dict__["_entity"].__set__
_PART_PREFIX = Part.__dict__["_prefix"].__set__


def make(cls: Type[Entity], model: "Model", index: int, kind: int) -> Entity:
    """An entity of a known class, made without the checks of the constructor."""
    e = object.__new__(cls)
    _MODEL(e, model)
    _INDEX(e, index)
    _KIND(e, kind)
    return e


#: 1.4.0's name of the parts.
Attributes = Part


# --- Typed attributes of the generated classes -------------------------------------------------

class _Field(Generic[_T]):
    """A field as a typed attribute of a kind's class."""

    __slots__ = ("name",)

    def __init__(self, name: str) -> None:
        self.name = name

    @overload
    def __get__(self, obj: None, owner: Any) -> "_Field[_T]": ...

    @overload
    def __get__(self, obj: Union[Entity, Part], owner: Any) -> _T: ...

    def __get__(self, obj: Any, owner: Any) -> Any:
        if obj is None:
            return self
        if isinstance(obj, Part):
            return obj._entity.get(obj._prefix + self.name)
        return obj.get(self.name)

    def __set__(self, obj: Union[Entity, Part], value: _T) -> None:
        if isinstance(obj, Part):
            obj._entity.set(obj._prefix + self.name, value)
        else:
            obj.set(self.name, value)


class _Number(_Field[float]):
    __slots__ = ()


class _Integer(_Field[int]):
    __slots__ = ()


class _Text(_Field[str]):
    __slots__ = ()


_P = TypeVar("_P", bound=Part)


class _Part(Generic[_P]):
    """A part (`att`, `lin`, `txt`) as a typed attribute; read only."""

    __slots__ = ("name", "cls", "prefix")

    def __init__(self, name: str, cls: Type[_P]) -> None:
        self.name, self.cls, self.prefix = name, cls, name + "."

    @overload
    def __get__(self, obj: None, owner: Any) -> "_Part[_P]": ...

    @overload
    def __get__(self, obj: Union[Entity, Part], owner: Any) -> _P: ...

    def __get__(self, obj: Any, owner: Any) -> Any:
        if obj is None:
            return self
        p = object.__new__(self.cls)
        if isinstance(obj, Part):
            _PART_ENTITY(p, obj._entity)
            _PART_PREFIX(p, obj._prefix + self.name + ".")
        else:
            _PART_ENTITY(p, obj)
            _PART_PREFIX(p, self.prefix)
        return p

    def __set__(self, obj: Any, value: "NoReturn") -> None:
        raise AttributeError("%s is a part of the record, not a field: set its fields" % self.name)

