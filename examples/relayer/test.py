#!/usr/bin/env python3
"""Tests relayer: the selection with one layer's entities on another, byte for byte, in
both encodings; layer names; and what every tool that replaces the selection shares.

usage: test.py RELAYER [RUNNER...]   (RUNNER: e.g. a Wine wrapper for relayer.exe)
"""
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from tooltest import BOM, SELECTION, ToolTest, crlf  # noqa: E402

# SELECTION with layer 1-3 (everything but the polyline) on 2-A: the dimension by its own
# layer; the polyline stays on 1-2, where the host is left.
FROM_1_3 = """hd
bz
lg2
lyA
lc3
lt2
lw1
5 5 6 6
ci 1 2 3
ci 1 2 3 0 90 1 0
cn0 2.5 2.5 0 7
cc2
cn"$<F>
ch 0 0 1 0 "文字
pn6
pt 1 1
pt 2 2 1.5 45 3
msg
0 0 3 4
cs 1 1 1 0 "5
lc10 255
sl 0 0 1 0 1 1 0 1
lg1
ly2
lc3
pl
0 0 10 0
10 0 10 10
#
"""
# Layer 1-2 (the polyline) on 0-0; the host is then brought back to 1-2.
FROM_1_2 = FROM_1_3.replace("lg2\nlyA\n", "lg1\nly3\n").replace(
    "lg1\nly2\nlc3\npl\n", "lg0\nly0\nlc3\npl\n") + "lg1\nly2\n"

t = ToolTest("relayer")
with tempfile.TemporaryDirectory() as tmp:
    tmp = Path(tmp)
    t.check_answers(["1-3", "2-a"], [
        ("UTF-8 answered in UTF-8", BOM + crlf(SELECTION), BOM + crlf(FROM_1_3)),
        ("ANSI answered in ANSI", crlf(SELECTION, "cp932"), crlf(FROM_1_3, "cp932")),
    ], tmp)
    t.check_answers(["1-2", "0-0"], [("the polyline", BOM + crlf(SELECTION), BOM + crlf(FROM_1_2))],
                    tmp)
    t.check_answers(["5-5", "0-0"], [("nothing on FROM: left alone", BOM + crlf(SELECTION),
                                      BOM + crlf(SELECTION))], tmp)

    f = tmp / "l.zar"
    for bad in ["1", "1-G", "10-0", "1_3", "1-3-4", "-1-3", ""]:
        f.write_bytes(crlf(SELECTION))
        p = t.run([bad, "0-0", "l.zar"], tmp)
        t.check_failure(f"layer {bad!r}", p, 2, f.read_bytes() == crlf(SELECTION))

    # The sample's entities lie on 0-0 to 0-2.
    t.check_replacing_tool(["1-3", "2-A"], tmp, sample_values=["0-1", "0-5"])

t.finish()
