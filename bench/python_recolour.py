#!/usr/bin/env python3
"""The Python colour swap against the C++ example recolour, side by side in one run.

    python3 bench/python_recolour.py [--entities N] [--runs R] [--typed] [--hyperfine]
        [--hostgen PATH] [--recolour PATH] [--library PATH]

Writes a drawing of N entities (default 1,000,000) with bench/hostgen, then times, each
as a fresh process on a fresh copy of the file: the C++ `recolour` (the dialog's colour
change: every entity redrawn after "hd"), and the Python swap (open, read att.Col of every
entity, set a new colour on every fifth, replace, save) through the package's columns.
Prints the best and the median of R runs (default 5) of each and their ratio; with
--hyperfine, hyperfine measures the same two commands instead. With --typed the Python swap
goes entity by entity through the typed attributes (`e.att.Col`) instead of the columns.

    python3 bench/python_recolour.py --run FILE   # one Python swap, as timed
"""
from __future__ import annotations

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


def swap_typed(path: str) -> int:
    """The same swap entity by entity through the typed attributes."""
    sys.path.insert(0, str(ROOT / "bindings" / "python"))
    import tz37

    with tz37.open(path) as m:
        for i, e in enumerate(m.entities()):
            c = e.att.Col
            if i % 5 == 0:
                e.att.Col = c % 9 + 1
        m.stream_to(path)
        m.replace()
        m.save(path)
    return 0


def swap(path: str) -> int:
    sys.path.insert(0, str(ROOT / "bindings" / "python"))
    import tz37

    with tz37.open(path) as m:
        cols = m.column("att.Col")          # att.Col of every entity at once
        n = len(cols)
        for i in range(0, n, 5):             # a new colour on a fifth of them
            cols[i] = cols[i] % 9 + 1
        m.set_column("att.Col", cols, which=(b"\1\0\0\0\0" * (n // 5 + 1))[:n])
        m.stream_to(path)
        m.replace()
        m.save(path)
    return 0


def find(name: str, given: str | None, places: list[Path]) -> str:
    if given:
        return given
    for p in places:
        if p.is_file():
            return str(p)
    sys.exit("cannot find %s; tried %s (give --%s PATH)" % (name, ", ".join(map(str, places)), name))


def timed(cmd: list[str], src: Path, target: Path, env: dict, runs: int) -> list[float]:
    out = []
    for _ in range(runs):
        shutil.copyfile(src, target)
        t = time.perf_counter()
        p = subprocess.run(cmd + [str(target)], env=env, capture_output=True, text=True)
        out.append(time.perf_counter() - t)
        if p.returncode != 0:
            sys.exit("%s failed (%d): %s" % (" ".join(cmd), p.returncode, p.stderr))
    return out


def main(argv: list[str]) -> int:
    if len(argv) == 2 and argv[0] == "--run":
        return swap(argv[1])
    if len(argv) == 2 and argv[0] == "--run-typed":
        return swap_typed(argv[1])

    def opt(name: str, default: str | None = None) -> str | None:
        return argv[argv.index(name) + 1] if name in argv else default

    entities = int(opt("--entities", "1000000") or 0)
    runs = int(opt("--runs", "5") or 0)
    build = ROOT / "build"
    hostgen = find("hostgen", opt("--hostgen"), [build / "native" / "bench" / "hostgen", build / "pybench" / "hostgen"])
    recolour = find("recolour", opt("--recolour"), [build / "examples" / "native" / "recolour" / "recolour",
                                                    build / "pybench" / "recolour"])
    library = find("library", opt("--library", os.environ.get("TZ37_LIBRARY")),
                   [build / "native" / "src" / "capi" / "libtz37.so.1"])
    env = dict(os.environ, TZ37_LIBRARY=library)
    with tempfile.TemporaryDirectory(prefix="tz37-bench-") as d:
        src = Path(d) / "drawing.zar"
        subprocess.run([hostgen, str(entities), str(src)], check=True, capture_output=True)
        target = Path(d) / "ZAR_TEMP.TXT"
        python = [sys.executable, str(Path(__file__).resolve()), "--run-typed" if "--typed" in argv else "--run"]
        print("%d entities, %d bytes; %d runs each, a fresh process on a fresh copy"
              % (entities, src.stat().st_size, runs))
        if "--hyperfine" in argv:
            prepare = "cp %s %s" % (src, target)
            subprocess.run(["hyperfine", "-r", str(runs), "-N", "--prepare", prepare,
                            "-n", "C++ recolour", "%s %s" % (recolour, target),
                            "-n", "Python swap", "%s %s --run %s" % (sys.executable, Path(__file__).resolve(), target)],
                           env=env, check=True)
            return 0
        cpp = timed([recolour], src, target, env, runs)
        py = timed(python, src, target, env, runs)
        for name, t in (("C++ recolour", cpp), ("Python swap", py)):
            print("%-13s best %.3f s  median %.3f s" % (name, min(t), statistics.median(t)))
        print("Python / C++: %.2f (best), %.2f (median)"
              % (min(py) / min(cpp), statistics.median(py) / statistics.median(cpp)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
