#!/usr/bin/env bash
# The Windows build under Wine against the native whole job, on one exchange file.
#   scripts/bench-wine.sh FILE [RUNS]        (RUNS default 3; FILE e.g. from bench/hostgen)
#   BEFORE_EXE=path/to/older/tz37.exe scripts/bench-wine.sh FILE [RUNS]
# Builds tz37.exe (windows preset) and bench/job_native (native preset), then, RUNS times
# and interleaved: the native job in a fresh process; tz37.exe under Wine on a tiny
# exchange file and on FILE, each in a fresh folder, on the user's display or a private
# Xvfb, with Return pressed once the dialog shows. Prints the best times: start to window
# (the read), Return to the exit of Wine (the pass, the save and the exit), both less what
# the tiny file takes (Wine's own cost), and their ratio to the native job. With BEFORE_EXE,
# that build runs on FILE too, interleaved, and its figures follow.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: $0 FILE [RUNS]" >&2; exit 2; }
file=$(realpath "$1")
runs=${2:-3}

cmake --preset windows >/dev/null
cmake --build --preset windows --target tz37 >/dev/null
cmake --preset native >/dev/null
cmake --build --preset native --target job_native >/dev/null

exec python3 - "$file" "$runs" <<'EOF'
import os
import shutil
import subprocess
import sys
import tempfile
import time

repo = os.getcwd()
sys.path.insert(0, os.path.join(repo, "tests", "e2e"))
import run_e2e as e2e  # noqa: E402  (its Display and Program drive tz37.exe)

file, runs = sys.argv[1], int(sys.argv[2])
wine_run = os.path.join(repo, "build", "windows", "wine-run.sh")
exe = os.path.join(repo, "build", "windows", "src", "tz37.exe")
native = os.path.join(repo, "build", "native", "bench", "job_native")
prefix = os.path.join(repo, "build", "windows", "wineprefix")  # the build's own, at 96 DPI
work = tempfile.mkdtemp(prefix="tz37-bench-wine.")
tiny = os.path.join(work, "tiny.zar")
with open(tiny, "wb") as f:
    f.write(b"\xef\xbb\xbflg0\r\nly0\r\nlc2\r\n0 0 1 0\r\nci 5 5 2\r\n")


def folder_with(source):
    d = tempfile.mkdtemp(dir=work)
    shutil.copyfile(source, os.path.join(d, "ZAR_TEMP.TXT"))
    return d


def native_job():
    d = folder_with(file)
    t0 = time.monotonic()
    subprocess.run([native, d], check=True)
    return time.monotonic() - t0


def wine_job(source, display, program=exe):
    """Seconds from the start to the dialog's window, and from Return to the exit."""
    d = folder_with(source)
    shutil.copyfile(program, os.path.join(d, "tz37.exe"))
    t0 = time.monotonic()
    prog = e2e.Program(wine_run, os.path.join(d, "tz37.exe"), d, display.name, 96)
    try:
        win = prog.find_window()
        shown = time.monotonic()
        prog.xdotool("windowfocus", "--sync", win)
        time.sleep(0.4)
        t1 = time.monotonic()
        prog.xdotool("key", "Return")
        rc = prog.proc.wait(timeout=900)
        t2 = time.monotonic()
    finally:
        prog.close()
    subprocess.run(["wineserver", "-w"], env=dict(os.environ, WINEPREFIX=prefix), timeout=60)
    out = os.path.join(d, "ZAR_TEMP.TXT")
    head = open(out, "rb").read(7)
    # UTF-8 or code page 932, as the file came.
    if rc != 0 or not (head.startswith(b"\xef\xbb\xbfhd\r\n") or head.startswith(b"hd\r\n")):
        raise SystemExit(f"tz37.exe ended with {rc} and no recoloured file in {d}")
    return shown - t0, t2 - t1


before = os.environ.get("BEFORE_EXE")
times = {"native": [], "tiny": [], "file": [], "before": []}
try:
    with e2e.Display(os.environ.get("TZ37_E2E_XVFB") == "1") as display:
        wine_job(tiny, display)  # creates the prefix when the build has none yet
        for r in range(runs):
            times["native"].append(native_job())
            times["tiny"].append(wine_job(tiny, display))
            times["file"].append(wine_job(file, display))
            if before:
                times["before"].append(wine_job(file, display, before))
                print(f"run {r + 1}: before {times['before'][-1][0]:.2f} + "
                      f"{times['before'][-1][1]:.2f} s", flush=True)
            print(f"run {r + 1}: native {times['native'][-1]:.2f} s; wine tiny "
                  f"{times['tiny'][-1][0]:.2f} + {times['tiny'][-1][1]:.2f} s; wine file "
                  f"{times['file'][-1][0]:.2f} + {times['file'][-1][1]:.2f} s", flush=True)
finally:
    shutil.rmtree(work, ignore_errors=True)

nat = min(times["native"])
read0, rest0 = min(t[0] for t in times["tiny"]), min(t[1] for t in times["tiny"])
read1, rest1 = min(t[0] for t in times["file"]), min(t[1] for t in times["file"])
print(f"\n{os.path.basename(file)}: {os.path.getsize(file) / 1e6:.1f} MB; best of {runs}")
print(f"native whole job (read, recolour, write)       {nat:8.2f} s")
print(f"wine, tiny file: start to window / Return to exit {read0:6.2f} / {rest0:.2f} s  (Wine's own cost)")
print(f"wine, file:      start to window / Return to exit {read1:6.2f} / {rest1:.2f} s")
print(f"wine, Return to exit less Wine's cost           {rest1 - rest0:8.2f} s  = {(rest1 - rest0) / nat:.2f} x native")
whole = (read1 - read0) + (rest1 - rest0)
print(f"wine, whole job (read too) less Wine's cost     {whole:8.2f} s  = {whole / nat:.2f} x native")
if before:
    readb, restb = min(t[0] for t in times["before"]), min(t[1] for t in times["before"])
    print(f"before, file:    start to window / Return to exit {readb:6.2f} / {restb:.2f} s")
    print(f"before, Return to exit less Wine's cost         {restb - rest0:8.2f} s")
EOF
