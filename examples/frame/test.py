#!/usr/bin/env python3
"""Tests frame on small selections.

usage: test.py FRAME [RUNNER...]   (RUNNER: e.g. a Wine wrapper for frame.exe)
"""
import shutil
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from tooltest import BOM, ROOT, ToolTest, crlf  # noqa: E402

# Current settings lg1 ly2 lc3 lt2 lw1 come first; the entities are drawn elsewhere.
# Extent: the line 0..10, the circle 17..23 x 2..8, the point (-4, 1); the text and the
# block insertion do not count. "bz" must come back so that the host reads the same units.
SELECTION = """bz
lg1
ly2
lc3
lt2
lw1
lgA
ly5
lc6
0 0 10 0
ci 20 5 3
pt -4 1
ch 100 100 1 0 "far away
BL 300 300 "part
"""
FRAMED = """bz
lg1
ly2
lc3
lt2
lw1
-5.5 -1.5 24.5 -1.5
24.5 -1.5 24.5 9.5
24.5 9.5 -5.5 9.5
-5.5 9.5 -5.5 -1.5
"""


t = ToolTest("frame")
with tempfile.TemporaryDirectory() as tmp:
    tmp = Path(tmp)
    f = tmp / "sel.zar"
    for name, given, want in [
        ("UTF-8 answered in UTF-8", BOM + crlf(SELECTION), BOM + crlf(FRAMED)),
        ("ANSI answered in ANSI", crlf(SELECTION), crlf(FRAMED)),
        ("nothing to enclose writes hq", BOM + crlf('ch 0 0 1 0 "text only\n'), BOM + b"hq\r\n"),
    ]:
        f.write_bytes(given)
        p = t.run(["--margin", "1.5", "sel.zar"], tmp)
        got = f.read_bytes()
        t.check(name, p.returncode == 0 and got == want, f"exit {p.returncode}, got {got!r}")

    # Without FILE and margin: ZAR_TEMP.TXT beside the program, 2 units around the sample's
    # lines, points and circles (0..200 x 0..120), on its current layer 0-0 in colour 2.
    beside = tmp / "beside"
    beside.mkdir()
    shutil.copy(t.exe, beside / t.exe.name)
    shutil.copyfile(ROOT / "samples/ZAR_TEMP.TXT", beside / "ZAR_TEMP.TXT")
    p = t.run([], tmp, beside / t.exe.name)
    want = BOM + crlf("lg0\nly0\nlc2\nlt1\nlw0\n-2 -2 202 -2\n202 -2 202 122\n"
                      "202 122 -2 122\n-2 122 -2 -2\n")
    t.check("sample, defaults", p.returncode == 0
            and (beside / "ZAR_TEMP.TXT").read_bytes() == want, f"exit {p.returncode}")

    for name, args, code in [
        ("negative margin", ["--margin", "-1", "sel.zar"], 2),
        ("margin not a number", ["--margin", "2mm", "sel.zar"], 2),
        ("unknown option", ["--index", "3", "sel.zar"], 2),
        ("missing file", ["none.zar"], 1),
    ]:
        f.write_bytes(crlf(SELECTION))
        p = t.run(args, tmp)
        t.check_failure(name, p, code, f.read_bytes() == crlf(SELECTION))
    t.check("missing file not created", not (tmp / "none.zar").exists())

t.finish()
