#!/usr/bin/env python3
"""Tests move: the moved selection, byte for byte, in both encodings; numbers as the
library reads them; and what every tool that replaces the selection shares.

usage: test.py MOVE [RUNNER...]   (RUNNER: e.g. a Wine wrapper for move.exe)
"""
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from tooltest import BOM, SELECTION, ToolTest, crlf  # noqa: E402

# SELECTION moved by (-0.5, 10): "hd", "bz", the entities but the polyline segments, each
# position moved (a text's and a dimension text's direction 1 0 and the radii, angles,
# scale and code stay), then the polyline, then nothing to bring the layer back to 1-2.
MOVED = """hd
bz
lg1
ly3
lc3
lt2
lw1
4.5 15 5.5 16
ci 0.5 12 3
ci 0.5 12 3 0 90 1 0
cn0 2.5 2.5 0 7
cc2
cn"$<F>
ch -0.5 10 1 0 "文字
pn6
pt 0.5 11
pt 1.5 12 1.5 45 3
msg
-0.5 10 2.5 14
cs 0.5 11 1 0 "5
lc10 255
sl -0.5 10 0.5 10 0.5 11 -0.5 11
ly2
lc3
pl
-0.5 10 9.5 10
9.5 10 9.5 20
#
"""

t = ToolTest("move")
with tempfile.TemporaryDirectory() as tmp:
    tmp = Path(tmp)
    t.check_answers(["-0.5", "10"], [
        ("UTF-8 answered in UTF-8", BOM + crlf(SELECTION), BOM + crlf(MOVED)),
        ("ANSI answered in ANSI", crlf(SELECTION, "cp932"), crlf(MOVED, "cp932")),
    ], tmp)

    # Numbers by the library's rules: a sign, a full stop before or after the digits, an
    # exponent, leading spaces; each coordinate the double sum.
    line = crlf("0 0 1 1\n")
    for dx, dy, want in [
        ("+1e1", "-.5", "10 -0.5 11 0.5"),
        ("5.", " 2", "5 2 6 3"),
        ("-0", "0.1", "0 0.1 1 1.1"),
        ("1E-1", "-2e+0", "0.1 -2 1.1 -1"),
        ("0.2", "1e15", "0.2 1E15 1.2 1E15"),
    ]:
        f = tmp / "line.zar"
        f.write_bytes(line)
        p = t.run([dx, dy, "line.zar"], tmp)
        got = f.read_bytes().decode("cp932").split("\r\n")
        t.check(f"move {dx!r} {dy!r}", p.returncode == 0 and got[0] == "hd" and want in got,
                f"exit {p.returncode}, got {got}")

    f = tmp / "n.zar"
    for dx in ["abc", "1,5", "0x10", "$10", "5x", "inf", "nan", "1e999", "1e", "-", ".",
               "1 ", "--1", "1e5.0", "１", "1e-400"]:
        f.write_bytes(line)
        p = t.run([dx, "0", "n.zar"], tmp)
        t.check_failure(f"DX {dx!r} is not a number", p, 2, f.read_bytes() == line)
    for name, args in [("DY missing", ["1", "n.zar"]), ("DX and DY missing", [])]:
        p = t.run(args, tmp)
        t.check_failure(name, p, 2, f.read_bytes() == line)

    t.check_replacing_tool(["1", "2"], tmp)

t.finish()
