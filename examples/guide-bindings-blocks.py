#!/usr/bin/env python3
"""Runs every Python and C# block of the library guides as a tool on a selection: each must
exit 0 and answer with "hd" first, and a block must answer what the block in the same place
of the other guides answers (the guides are one guide in several languages).

usage: guide-bindings-blocks.py WORK LIBRARY GUIDE...
  LIBRARY: the native shared library (libtz37.so...); the Python blocks import the package
  in bindings/python, the C# blocks are built with mcs together with bindings/csharp/*.cs
  and run with mono.
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "examples"))
from tooltest import BOM, SELECTION, crlf  # noqa: E402

work, library, guides = Path(sys.argv[1]), Path(sys.argv[2]).resolve(), sys.argv[3:]
env = dict(os.environ, TZ37_LIBRARY=str(library), PYTHONPATH=str(ROOT / "bindings/python"),
           LD_LIBRARY_PATH=str(library.parent))
shutil.rmtree(work, ignore_errors=True)
work.mkdir(parents=True)

answers = {}  # (language, k) -> {guide: bytes}
failed = 0
for guide in map(Path, guides):
    text = guide.read_text(encoding="utf-8")
    for lang, ext in (("python", "py"), ("csharp", "cs")):
        blocks = re.findall(r"^```" + lang + r"\n(.*?)^```", text, re.M | re.S)
        for k, code in enumerate(blocks):
            name = f"{guide.stem}_{lang}_{k}"
            src = work / f"{name}.{ext}"
            src.write_text(code, encoding="utf-8")
            if lang == "python":
                cmd = [sys.executable, str(src)]
            else:
                exe = work / f"{name}.exe"
                # The 1.4.0 names still compile (obsolete, not errors): a guide may show them.
                p = subprocess.run(["mcs", "-nologo", "-warnaserror", "-nowarn:618", f"-out:{exe}", str(src)]
                                   + [str(f) for f in sorted((ROOT / "bindings/csharp").glob("*.cs"))],
                                   capture_output=True)
                if p.returncode:
                    print(f"FAIL {name}: does not build\n{p.stdout.decode()}{p.stderr.decode()}")
                    failed += 1
                    continue
                cmd = ["mono", str(exe)]
            sel = work / f"{name}.zar"
            sel.write_bytes(BOM + crlf(SELECTION))
            p = subprocess.run(cmd + [str(sel)], env=env, capture_output=True, timeout=120)
            got = sel.read_bytes()
            if p.returncode or not got.startswith(BOM + b"hd\r\n"):
                print(f"FAIL {name}: exit {p.returncode}, {p.stderr.decode()!r}, answered {got[:60]!r}")
                failed += 1
            answers.setdefault((lang, k), {})[guide.name] = got

for (lang, k), by_guide in sorted(answers.items()):
    if len(set(by_guide.values())) > 1 or len(by_guide) != len(guides):
        print(f"FAIL {lang} block {k + 1}: the guides' blocks answer differently or one lacks it")
        failed += 1
print(f"guides: {len(answers)} Python and C# blocks per guide run, {failed} failed")
sys.exit(1 if failed or not answers else 0)
