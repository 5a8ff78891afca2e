"""The package's exceptions: `Error` is the base of all, and each of the others is also the
built-in kind a Python author catches (a missing file is a FileNotFoundError, a field the
kind lacks a KeyError and an AttributeError, a wrong value a TypeError or a ValueError)."""
from __future__ import annotations

import errno as _errno
from typing import Any, Dict, Optional, Type

from ._capi import Status


class Error(Exception):
    """A failed call. `status` is the library's `Status` (BAD_ARGUMENT for a value the
    package refused before the call); str() gives the message."""

    def __init__(self, message: str, status: int = Status.BAD_ARGUMENT, **extra: Any) -> None:
        super().__init__(message)
        self.message = message
        self.status = Status(status) if status in Status._value2member_map_ else status
        for k, v in extra.items():
            setattr(self, k, v)

    def __str__(self) -> str:
        return self.message


class FileError(Error, OSError):
    """A file could not be read or written (`Status.IO`); `filename` names it when known."""


class NoSuchFile(FileError, FileNotFoundError):
    """The file does not exist."""

    def __init__(self, message: str, status: int = Status.IO, **extra: Any) -> None:
        super().__init__(message, status, **extra)
        self.errno = _errno.ENOENT


class FormatError(Error, ValueError):
    """The file is no exchange file the host wrote, or is damaged (`Status.FORMAT`)."""


class EntityError(Error, IndexError):
    """No such entity: an index out of range, an entry that names no record, or an entity
    of another model (`Status.NO_SUCH_ENTITY`)."""


class FieldError(Error, KeyError, AttributeError):
    """A field that the entity's kind does not have (`Status.NO_SUCH_FIELD`)."""

    def __init__(self, message: str, status: int = Status.NO_SUCH_FIELD, **extra: Any) -> None:
        super().__init__(message, status, **extra)


class BadType(Error, TypeError):
    """A value of the wrong type: a str or a bool where a number is due, a number where a
    text is due; or an entity of a kind the call does not take (`Status.WRONG_KIND`)."""


class BadValue(Error, ValueError):
    """A value out of its range, a zero character in a string, text that is not Unicode
    (`Status.BAD_ARGUMENT`)."""


class Misuse(Error, RuntimeError):
    """A call out of order, such as a second `replace()` on the same answer, or a call that
    needs the output in memory while it is streamed (`Status.MISUSE`)."""


class Aborted(Error):
    """The abort check interrupted a send (`Status.ABORTED`)."""


class InternalError(Error, RuntimeError):
    """A failure inside the library that no argument explains (`Status.INTERNAL`)."""


class OutOfMemory(Error, MemoryError):
    """Memory ran out (`Status.NO_MEMORY`); the model is still usable."""


_BY_STATUS: Dict[int, Type[Error]] = {
    Status.IO: FileError, Status.BAD_ARGUMENT: BadValue, Status.NO_SUCH_ENTITY: EntityError,
    Status.NO_SUCH_FIELD: FieldError, Status.WRONG_KIND: BadType, Status.ABORTED: Aborted,
    Status.NO_MEMORY: OutOfMemory, Status.INTERNAL: InternalError, Status.MISUSE: Misuse,
    Status.FORMAT: FormatError,
}


def from_status(status: int, message: str, filename: Optional[str] = None,
                missing: bool = False, **extra: Any) -> Error:
    """The exception for a status the library returned."""
    if status == Status.IO and missing:
        return NoSuchFile(message, status, filename=filename, **extra)
    cls = _BY_STATUS.get(status, Error)
    if filename is not None and issubclass(cls, (FileError, FormatError)):
        extra["filename"] = filename
    return cls(message, status, **extra)
