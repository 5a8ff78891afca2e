#!/usr/bin/env python3
"""Tests recolour against tz37's own expected outputs.

usage: test.py RECOLOUR [RUNNER...]   (RUNNER: e.g. a Wine wrapper for recolour.exe)

Every end-to-end case of tz37.exe that ends with OK gives an input, the list index chosen
and the exact bytes tz37.exe writes; recolour must write the same bytes. Then the failures:
a missing or read-only file, a bad index or argument.
"""
import json
import shutil
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from tooltest import ROOT, ToolTest  # noqa: E402

CASES = json.loads((ROOT / "tests/e2e/cases.json").read_text(encoding="utf-8"))

# The index each case ends with; the case itself names its input and expected output.
OK_CASES = {
    "enter_current_colour": 0,
    "enter_remembered_sxf3": 12,
    "arrows_into_sxf": 10,
    "end_last_sxf": 265,
    "position_and_ansi_alt_y": 5,
    "index_out_of_range": -1,  # no entry selected: the current colour
    "samples_closed_then_down": 4,
}

t = ToolTest("recolour")
with tempfile.TemporaryDirectory() as tmp:
    tmp = Path(tmp)
    for case, index in OK_CASES.items():
        c = CASES[case]
        work = tmp / case
        work.mkdir()
        shutil.copyfile(ROOT / c["exchange"], work / "drawing.zar")
        p = t.run(["--index", str(index), "drawing.zar"], work)
        got = (work / "drawing.zar").read_bytes()
        t.check(case, p.returncode == 0 and got == (ROOT / c["expect_exchange"]).read_bytes(),
                f"exit {p.returncode}, {p.stderr!r}, {len(got)} bytes")

    # Without FILE: ZAR_TEMP.TXT beside the program, index 0; tz37.dat stays untouched.
    beside = tmp / "beside"
    beside.mkdir()
    shutil.copy(t.exe, beside / t.exe.name)
    shutil.copyfile(ROOT / "samples/ZAR_TEMP.TXT", beside / "ZAR_TEMP.TXT")
    (beside / "tz37.dat").write_bytes(b"1\r\n2\r\n3\r\n")
    p = t.run([], tmp, beside / t.exe.name)
    t.check("default file", p.returncode == 0 and (beside / "ZAR_TEMP.TXT").read_bytes()
            == (ROOT / "tests/e2e/expected/sample_col2.txt").read_bytes(), f"exit {p.returncode}")
    t.check("tz37.dat untouched", (beside / "tz37.dat").read_bytes() == b"1\r\n2\r\n3\r\n"
            and not (beside / (t.exe.stem + ".dat")).exists())

    sample = (ROOT / "samples/ZAR_TEMP.TXT").read_bytes()
    errors = tmp / "errors"
    errors.mkdir()
    d = errors / "d.zar"
    for name, args, code in [
        ("index above 265", ["--index", "266", "d.zar"], 2),
        ("index below -1", ["--index", "-2", "d.zar"], 2),
        ("index not a number", ["--index", "5x", "d.zar"], 2),
        ("index hexadecimal", ["--index", "$1F", "d.zar"], 2),
        ("index missing", ["d.zar", "--index"], 2),
        ("unknown option", ["--colour", "3", "d.zar"], 2),
        ("two files", ["d.zar", "e.zar"], 2),
        ("missing file", ["--index", "3", "none.zar"], 1),
    ]:
        d.write_bytes(sample)
        p = t.run(args, errors)
        t.check_failure(name, p, code, d.read_bytes() == sample)
    t.check("missing file not created", not (errors / "none.zar").exists())

    # A file that cannot be replaced: removed where that is allowed, never half-written.
    ro = errors / "ro.zar"
    ro.write_bytes(sample)
    ro.chmod(0o444)
    p = t.run(["ro.zar"], errors)
    t.check_failure("read-only file", p, 1, not ro.exists() or ro.read_bytes() == sample)
    t.check("read-only file message", b"cannot write" in p.stderr)

t.finish()
