#!/usr/bin/env python3
"""Runs a C# example tool and its C++ original on the same exchange files and compares
everything they give: exit code, standard output and error, and the bytes of the file.

usage: same_bytes.py TOOL CPP-PROGRAM CS-PROGRAM [RUNNER...]   (RUNNER: e.g. mono)
"""
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "examples"))
from tooltest import BOM, SELECTION, crlf  # noqa: E402

tool, runner = sys.argv[1], sys.argv[4:]
cpp, cs = (str(Path(p).resolve()) for p in sys.argv[2:4])  # run from other folders
ARGS = {"move": [["-0.5", "10"], ["1e3", "-2.25"], ["0.1", "x"]], "delete-texts": [[]]}[tool]

# The exchange files of the project: every encoding, every kind, polylines, block insertions.
files = [ROOT / "samples/ZAR_TEMP.TXT"]
for d in ["tests/data/reader", "tests/data/cp932", "tests/data/platform", "tests/e2e/input"]:
    files += sorted((ROOT / d).glob("*.txt"))
given = [(f.name, f.read_bytes()) for f in files]
given += [("selection utf-8", BOM + crlf(SELECTION)), ("selection cp932", crlf(SELECTION, "cp932"))]


def run(cmd, cwd):
    p = subprocess.run(cmd, cwd=cwd, capture_output=True, timeout=120)
    return p.returncode, p.stdout, p.stderr, (Path(cwd) / "sel.zar").read_bytes()


failed = rewritten = 0
with tempfile.TemporaryDirectory() as tmp:
    a, b = Path(tmp, "cpp"), Path(tmp, "cs")
    a.mkdir()
    b.mkdir()
    for args in ARGS:
        for name, data in given:
            (a / "sel.zar").write_bytes(data)
            (b / "sel.zar").write_bytes(data)
            want = run([cpp] + args + ["sel.zar"], a)
            got = run(runner + [cs] + args + ["sel.zar"], b)
            if got != want:
                failed += 1
                print(f"FAIL {tool} {args} on {name}:\n  C++ {want!r:.300}\n  C#  {got!r:.300}")
            rewritten += want[0] == 0 and want[3] != data
print(f"{tool}: {len(ARGS) * len(given)} runs compared, {rewritten} rewritten, {failed} differ")
# Runs that all refused would prove nothing.
sys.exit(1 if failed or rewritten < 5 else 0)
