#!/usr/bin/env python3
"""Tests the template tool: it answers "hq" in the host's encoding, and writes nothing
when there is no exchange file.

usage: test.py MYTOOL [RUNNER...]   (RUNNER: e.g. a Wine wrapper for mytool.exe)
"""
import shutil
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from tooltest import ROOT, ToolTest  # noqa: E402

t = ToolTest("template")
sample = (ROOT / "samples/ZAR_TEMP.TXT").read_bytes()
with tempfile.TemporaryDirectory() as tmp:
    # Started from another folder, as the host may: the file beside the exe is the one.
    tool = Path(tmp) / "tool"
    tool.mkdir()
    program = tool / t.exe.name
    shutil.copy(t.exe, program)
    exchange = tool / "ZAR_TEMP.TXT"
    for name, given, want in [
        ("UTF-8 selection", sample, b"\xef\xbb\xbfhq\r\n"),
        ("ANSI selection", sample[3:], b"hq\r\n"),
    ]:
        exchange.write_bytes(given)
        p = t.run([], tmp, program)
        got = exchange.read_bytes()
        t.check(name, p.returncode == 0 and got == want, f"exit {p.returncode}, got {got!r}")
    exchange.unlink()
    p = t.run([], tmp, program)
    t.check("no exchange file", p.returncode != 0 and not exchange.exists(),
            f"exit {p.returncode}")

t.finish()
