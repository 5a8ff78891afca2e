#!/usr/bin/env python3
"""Tests delete-texts: the selection without its texts, byte for byte, in both encodings;
a selection without a text; and what every tool that replaces the selection shares.

usage: test.py DELETE-TEXTS [RUNNER...]   (RUNNER: e.g. a Wine wrapper for delete-texts.exe)
"""
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from tooltest import BOM, SELECTION, ToolTest, crlf  # noqa: E402

# SELECTION without its text: the dimension keeps its text, and as the text no longer
# goes before it, the dimension sends the text style itself.
KEPT = """hd
bz
lg1
ly3
lc3
lt2
lw1
5 5 6 6
ci 1 2 3
ci 1 2 3 0 90 1 0
pn6
pt 1 1
pt 2 2 1.5 45 3
cn0 2.5 2.5 0 7
cc2
cn"$<F>
msg
0 0 3 4
cs 1 1 1 0 "5
lc10 255
sl 0 0 1 0 1 1 0 1
ly2
lc3
pl
0 0 10 0
10 0 10 10
#
"""

t = ToolTest("delete-texts")
with tempfile.TemporaryDirectory() as tmp:
    tmp = Path(tmp)
    no_text = BOM + crlf("lg1\nly2\n0 0 1 1\nmsg\n0 0 3 4\ncs 1 1 1 0 \"5\n")
    t.check_answers([], [
        ("UTF-8 answered in UTF-8", BOM + crlf(SELECTION), BOM + crlf(KEPT)),
        ("ANSI answered in ANSI", crlf(SELECTION, "cp932"), crlf(KEPT, "cp932")),
        ("no text: left alone", no_text, no_text),
    ], tmp)
    t.check_replacing_tool([], tmp)

t.finish()
