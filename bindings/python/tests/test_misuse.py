"""Misuse through the Python door: each row a call, the exception it must raise (a tz37.Error
that is also the built-in kind), a part of its message, and the files afterwards: the
exchange file as it was, nothing else written."""
import os
import signal
import sys
import threading
from pathlib import Path

import pytest

import tz37

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "examples"))
from tooltest import BOM, SELECTION, crlf  # noqa: E402


def other_entity(m):
    return tz37.from_bytes(BOM + crlf(SELECTION))[0]


def replace_twice(m):
    m.replace()
    m.replace()


def keep_that_adds(m):
    m.replace(keep=lambda e: m.add("Line", 0, 0, 1, 1) is not None)


def streamed_lines(m, f):
    m.stream_to(f)
    m.output_lines()


# (label, call(m, f, tmp) with f the exchange file, exception types, part of the message)
ROWS = [
    ("entity index beyond int32", lambda m, f, t: m.send_one(2**32), (tz37.BadValue, ValueError), "2147483647"),
    ("colour beyond int32", lambda m, f, t: m.S_Col(2**32 + 5), (ValueError,), "4294967301"),
    ("override beyond int32", lambda m, f, t: m.send_all(overrides=[2**31] + [-1] * 7), (ValueError,), "a1"),
    ("three overrides", lambda m, f, t: m.send_all(overrides=[1, 2, 3]), (ValueError,), "8 values"),
    ("str into a number", lambda m, f, t: setattr(m[3], "cr", "12"), (tz37.BadType, TypeError), "Circle.cr"),
    ("str into a number by name", lambda m, f, t: m[0].__setitem__("x1", "12"), (TypeError,), "Line.x1"),
    ("bool into an integer", lambda m, f, t: setattr(m[3].att, "Col", True), (TypeError,), "att.Col"),
    ("int into a text", lambda m, f, t: setattr(m[5], "st", 3), (TypeError,), "Text.st"),
    ("attribute beyond int32", lambda m, f, t: setattr(m[3].att, "Col", 2**40 + 3), (ValueError,), "att.Col"),
    ("half a colour", lambda m, f, t: setattr(m[3].att, "Col", 2.5), (ValueError,), "whole number"),
    ("layer 16", lambda m, f, t: setattr(m[3].att, "Lay", 16), (tz37.BadValue, ValueError), "att.Lay"),
    ("layer -1", lambda m, f, t: setattr(m[3].att, "Lay", -1), (ValueError,), "att.Lay"),
    ("not a finite number", lambda m, f, t: setattr(m[0], "x1", float("nan")), (ValueError,), "finite"),
    ("zero character in a text", lambda m, f, t: setattr(m[5], "st", "a\0b"), (ValueError,), "zero character"),
    ("zero character in a line", lambda m, f, t: m.send_line("hd\0hq"), (ValueError,), "zero character"),
    ("zero character in a comment", lambda m, f, t: m.comment("a\0b"), (ValueError,), "zero character"),
    ("zero character in a font", lambda m, f, t: m.S_Font("a\0b"), (ValueError,), "zero character"),
    ("zero character in a path", lambda m, f, t: m.save(str(f) + "\0.new"), (ValueError,), "zero character"),
    ("field the kind lacks", lambda m, f, t: m[3].x1, (tz37.FieldError, AttributeError, KeyError), "no field 'x1'"),
    ("field by a wrong name", lambda m, f, t: m[3]["att.Colour"], (KeyError, LookupError), "att.Colour"),
    ("attribute the block lacks", lambda m, f, t: setattr(m[3].att, "Colour", 1), (AttributeError,), "att.Colour"),
    ("entity out of range", lambda m, f, t: m[10], (tz37.EntityError, IndexError), "no entity 10"),
    ("entity of another model", lambda m, f, t: m.send_one(other_entity(m)), (IndexError,), "another model"),
    ("entity sent that names none", lambda m, f, t: m.send_one(99), (tz37.EntityError,), ""),
    ("replace twice", lambda m, f, t: replace_twice(m), (tz37.Misuse, RuntimeError), "already"),
    ("keep that adds entities", lambda m, f, t: keep_that_adds(m), (ValueError,), ""),
    ("output lines while streaming", lambda m, f, t: streamed_lines(m, f), (tz37.Misuse,), "streamed"),
    ("move by infinity", lambda m, f, t: m.move(float("inf"), 0), (ValueError,), "dx"),
    ("move by text", lambda m, f, t: m.move("1", 0), (TypeError,), "dx"),
    ("column of a text", lambda m, f, t: m.column("st"), (TypeError,), "st"),
    ("column no kind has", lambda m, f, t: m.column("nope"), (KeyError,), "nope"),
    ("column of a wrong length", lambda m, f, t: m.set_column("att.Col", [1, 2]), (ValueError,), "2 values"),
    ("column with a str", lambda m, f, t: m.set_column("att.Col", [1] * 9 + ["x"]), (TypeError,), "att.Col"),
    ("column layer 16", lambda m, f, t: m.set_column("att.Lay", [16] * 10), (ValueError,), "att.Lay"),
    ("kind that is none", lambda m, f, t: m.count("Nope"), (ValueError,), "no kind 'Nope'"),
    ("save into a folder", lambda m, f, t: m.save(t), (tz37.FileError, OSError), "box"),
    ("read a missing file", lambda m, f, t: m.open(t / "none.zar"), (tz37.NoSuchFile, FileNotFoundError), "no such file"),
]


@pytest.mark.parametrize("label,call,types,part", ROWS, ids=[r[0] for r in ROWS])
def test_misuse_raises_the_right_error_and_harms_nothing(label, call, types, part, tmp_path):
    f = tmp_path / "ZAR_TEMP.TXT"
    data = BOM + crlf(SELECTION)
    f.write_bytes(data)
    box = tmp_path / "box"
    box.mkdir()
    m = tz37.open(f)
    before = [(e.kind, e.fields()) for e in m.entities()]
    out_before = m.output_lines()
    with pytest.raises(types) as e:
        call(m, f, box)
    assert isinstance(e.value, tz37.Error)
    assert part in str(e.value), str(e.value)
    if "move" in label or "column" in label or "into" in label or "zero" in label:
        assert [(x.kind, x.fields()) for x in m.entities()[:10]] == before  # nothing changed
    m.close()
    assert f.read_bytes() == data
    assert sorted(p.name for p in tmp_path.iterdir()) == ["ZAR_TEMP.TXT", "box"]
    assert list(box.iterdir()) == []
    del out_before


def test_a_move_beyond_a_double_moves_nothing():
    with tz37.from_bytes(b"ci 0 0 1\r\n1e308 0 5 5\r\npt -1e308 1e308\r\n") as m:
        before = [e.fields() for e in m]
        for dx, dy in ((1e308, 0), (-1e308, 0), (0, 1.7e308)):
            with pytest.raises(ValueError, match="nothing was moved"):
                m.move(dx, dy)
            assert [e.fields() for e in m] == before
        m.move(0, -1e308)
        assert (m[1].x1, m[2].py) == (1e308, 0)


def test_a_closed_model_says_so():
    m = tz37.from_bytes(b"ci 0 0 1\r\n")
    m.close()
    with pytest.raises(tz37.Misuse, match="closed"):
        len(m)


@pytest.mark.parametrize("content,part", [
    (b"# tz37\r\nThis is a README, not a drawing.\r\n\r\n- one\r\n- two\r\n", ""),
    (BOM + crlf(SELECTION).replace(b"ci 1 2 3\r\n", b"ci 1 2\x003\r\n"), ""),
])
def test_open_refuses_what_is_no_exchange_file_unless_told(tmp_path, content, part):
    f = tmp_path / "README.md"
    f.write_bytes(content)
    with pytest.raises(tz37.FormatError) as e:
        tz37.open(f)
    assert isinstance(e.value, ValueError) and e.value.status == tz37.Status.FORMAT
    assert e.value.filename == str(f)
    with tz37.open(f, any_file=True) as m:
        assert m.read_info()["exchange"] == 0 or m.read_info()["cut"] == 1
    assert f.read_bytes() == content


def big_model(n=3000):
    m = tz37.Model()
    for i in range(n):
        m.add("Line", 0, i, 1, i)
    m.init()
    return m


def test_an_abort_check_stops_a_send_and_ctrl_c_raises_keyboard_interrupt():
    with big_model() as m:
        calls = []
        assert m.send_all(abort=lambda: calls.append(1) or len(calls) > 2) is False
        assert len(calls) == 3 and not any(l.startswith("0 ") for l in m.output_lines())
        m.clear_output()
        # Ctrl+C during the send: SIGINT arrives from another thread while it runs.
        handler = signal.getsignal(signal.SIGINT)

        def press_ctrl_c():
            if len(calls) == 5:
                os.kill(os.getpid(), signal.SIGINT)
            calls.append(1)
            return False
        with pytest.raises(KeyboardInterrupt):
            m.replace(abort=press_ctrl_c)
        assert signal.getsignal(signal.SIGINT) is handler
        assert "hd" not in m.output_lines() and not any(l.startswith("0 ") for l in m.output_lines())
        # Without Ctrl+C and without a check, nothing stops a send.
        m.clear_output()
        assert m.replace() is True and m.output_lines()[0] == "hd"
        # An exception in the check comes out after the send.
        m.clear_output()
        with pytest.raises(ZeroDivisionError):
            m.send_all(abort=lambda: 1 / 0)
