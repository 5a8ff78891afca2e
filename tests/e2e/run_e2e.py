#!/usr/bin/env python3
"""End-to-end runs of the real tz37.exe under Wine, driven through X with xdotool.

Each case (tests/e2e/cases.json) gets a fresh folder holding a copy of tz37.exe, the exchange
file ZAR_TEMP.TXT and optionally the settings file tz37.dat. The program is started through
the build's wine-run.sh, the dialog is found by its title, keys are pressed, and after the
program has ended its exit code and both files are compared byte for byte with what the host
would read back.

A private Xvfb is started when DISPLAY is unset or unreachable (or when TZ37_E2E_XVFB=1);
it runs without key auto-repeat, so a key held down stays a single key-down.

A case with "dpi" runs in a Wine prefix of its own whose display scale (LogPixels) is that
DPI (wine-run.sh makes it, told by TZ37_DPI); sizes and screenshots are scaled from the
96-DPI layout. "samples" actions take a screenshot and find the list's colour samples in it
by their exact colours, which come from the "hrgb" record of the case's exchange file.

"label" and "msgbox" actions read the texts of the program's windows through the Win32 API
with the helper tz37_peek.exe, run in the same prefix while the program is up. A case with
"immutable" makes its exchange file one that nobody can replace or delete (chattr +i), so
that the save after OK fails for real; "exchange": "folder" puts a folder in its place.

A "hold" action starts the helper tz37_hold.exe, which keeps the exchange file open for a
while as a virus scanner or a second tool does, letting others delete it or not, and goes on
once the file is held. The folder is watched meanwhile for the save's temporary file: the
time from its appearing to its leaving (moved into place, or removed after a failed save) is
how long the save waited, logged and checked against the case's "save": "waits" (the save
met the held file and went through) or "gives_up" (it met it, waited about 2 s and failed
while the file was still held). Files are checked once the holder has ended;
"expect_exchange": "deleted" wants no exchange file then.

A case of kind "interrupted_saves" ends runs hard in the middle of their save instead: on a
generated drawing large enough to give the time, OK is pressed and the program's process is
killed (SIGKILL, as a power cut or the task manager ends it) while its temporary file exists,
once for each "kill_at" fraction of the written size. Every run must start by removing what
the killed one before it left, the exchange file must always be as the host wrote it or
complete, and after a last, normal run the folder holds only tz37.exe, ZAR_TEMP.TXT and
tz37.dat.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import threading
import time

BOM = b"\xef\xbb\xbf"
REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

TITLE = "tz37 - 線色変更"
CLIENT_SIZE = (252, 101)
COMBO = (109, 9, 121, 24)       # ComboBox1 in the client area, at 96 DPI
SHOT_SIZE = (420, 260)          # the screen's top-left part that a screenshot keeps, at 96 DPI
WINDOW_DEADLINE = 120.0  # a new Wine prefix is created on the first run (10 to 20 s)
EXIT_DEADLINE = 30.0
SAVE_DEADLINE = 120.0    # from OK to the temporary file at the size wanted
# The temporary files of our saves of the exchange and the settings file.
TEMP_NAME = re.compile(r"(ZAR_TEMP\.TXT|tz37\.dat)\.tmp[0-9]+-[0-9]+")
PEEK_DEADLINE = 30.0     # for a window or text to show up
# The label's last line may reach below it by the room under the letters that Wine's font
# keeps in its line: the one-line label of the layout is 16 px for a line of 19.
LAST_LINE_SLACK = 3
KEY_PAUSE = 0.15         # lets Wine turn each X event into window messages before the next


class CaseFailure(Exception):
    pass


class WindowNeverAppeared(CaseFailure):
    """Wine did not show the dialog at all: nothing of the case has run yet."""


def scale(x, dpi):
    """x at dpi, rounded half away from zero as Windows' MulDiv does."""
    q = (abs(x) * dpi + 48) // 96
    return q if x >= 0 else -q


def scale_rect(left, top, width, height, dpi):
    """A 96-DPI rectangle scaled by its edges, as the dialog lays itself out."""
    l, t = scale(left, dpi), scale(top, dpi)
    return l, t, scale(left + width, dpi) - l, scale(top + height, dpi) - t


def log(msg):
    print(msg, flush=True)


def run_quiet(cmd, env, timeout=15.0):
    return subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=timeout)


def display_usable(display):
    if not display:
        return False
    env = dict(os.environ, DISPLAY=display)
    try:
        return run_quiet(["xdotool", "getdisplaygeometry"], env, timeout=5).returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        return False


class Display:
    """The user's display when it answers, otherwise a private Xvfb on a free number."""

    def __init__(self, force_private):
        self.proc = None
        self.name = None
        self.force_private = force_private

    def __enter__(self):
        current = os.environ.get("DISPLAY", "")
        if not self.force_private and display_usable(current):
            self.name = current
            log(f"using display {current}")
            return self
        if shutil.which("Xvfb") is None:
            raise CaseFailure("no usable DISPLAY and Xvfb is not installed")
        base = 200 + os.getpid() % 700
        for n in range(base, base + 60):
            if os.path.exists(f"/tmp/.X{n}-lock") or os.path.exists(f"/tmp/.X11-unix/X{n}"):
                continue
            proc = subprocess.Popen(
                ["Xvfb", f":{n}", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-r"],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + 30  # Xvfb compiles its keymap first; slow when busy
            while time.monotonic() < deadline and proc.poll() is None:
                if display_usable(f":{n}"):
                    self.proc, self.name = proc, f":{n}"
                    log(f"started Xvfb on :{n} (pid {proc.pid})")
                    return self
                time.sleep(0.1)
            if proc.poll() is None:
                proc.kill()
            proc.wait()
        raise CaseFailure("could not start Xvfb on a free display")

    def __exit__(self, *exc):
        if self.proc is not None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        return False


def dat_bytes(lines):
    """The settings file as the program writes it: UTF-8 with BOM, CR LF after every line."""
    return BOM + "".join(line + "\r\n" for line in lines).encode("utf-8")


def decode_for_display(data):
    if data.startswith(BOM):
        return data[3:].decode("utf-8", errors="replace")
    return data.decode("cp932", errors="replace")


def describe_difference(what, expected, actual):
    lines = [f"{what} differs from the expected bytes"]
    pos = next((i for i, (a, b) in enumerate(zip(expected, actual)) if a != b),
               min(len(expected), len(actual)))
    lines.append(f"  lengths: expected {len(expected)}, actual {len(actual)}; first difference at byte {pos}")
    lines.append(f"  expected near it: {expected[max(0, pos - 16):pos + 16]!r}")
    lines.append(f"  actual near it:   {actual[max(0, pos - 16):pos + 16]!r}")
    exp_lines = decode_for_display(expected).split("\r\n")
    act_lines = decode_for_display(actual).split("\r\n")
    for i in range(max(len(exp_lines), len(act_lines))):
        e = exp_lines[i] if i < len(exp_lines) else "<none>"
        a = act_lines[i] if i < len(act_lines) else "<none>"
        mark = "  " if e == a else "!!"
        lines.append(f"  {mark} {i + 1:3}: expected {e!r:40} actual {a!r}")
    return "\n".join(lines)


def screenshot(display, path, dpi=96, size=SHOT_SIZE):
    env = dict(os.environ, DISPLAY=display)
    xwd = subprocess.run(["xwd", "-root", "-silent", "-display", display], env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=15)
    if xwd.returncode != 0:
        raise CaseFailure(f"xwd failed: {xwd.stderr.decode(errors='replace')}")
    crop = f"{scale(size[0], dpi)}x{scale(size[1], dpi)}+0+0"
    conv = subprocess.run(["convert", "xwd:-", "-crop", crop, "+repage", path],
                          input=xwd.stdout, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=30)
    if conv.returncode != 0:
        raise CaseFailure(f"convert failed: {conv.stderr.decode(errors='replace')}")
    log(f"screenshot: {path}")


def pixels(path, left, top, width, height):
    """The RGB triples of a rectangle of a screenshot, row by row."""
    r = subprocess.run(["convert", path, "-crop", f"{width}x{height}+{left}+{top}", "+repage",
                        "-depth", "8", "rgb:-"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       timeout=30)
    if r.returncode != 0:
        raise CaseFailure(f"convert failed: {r.stderr.decode(errors='replace')}")
    data = r.stdout
    if len(data) != width * height * 3:
        raise CaseFailure(f"{path}: {len(data)} bytes for a {width} x {height} region")
    return [[tuple(data[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]


def hrgb_colours(exchange_bytes):
    """Host colour number -> (r, g, b) from the "hrgb" record of an exchange file."""
    text = exchange_bytes.decode("utf-8-sig", errors="replace")
    for line in text.splitlines():
        fields = line.split()
        if fields and fields[0] == "hrgb":
            return {k: (v & 255, (v >> 8) & 255, (v >> 16) & 255)
                    for k, v in enumerate(map(int, fields[1:]), start=1)}
    raise CaseFailure("the case's exchange file has no hrgb record")


def sample_runs(rows, colours, min_side):
    """The samples of the given colours found in a region, top to bottom: one entry per block
    of consecutive rows holding at least min_side pixels of one colour; each entry is
    (colour number, first row, number of rows, pixel count)."""
    runs = []
    for number, rgb in colours.items():
        run = None
        for y, row in enumerate(rows):
            n = sum(1 for p in row if p == rgb)
            if n >= min_side:
                if run is None:
                    run = [number, y, 0, 0]
                run[2] += 1
                run[3] += n
            elif run is not None:
                runs.append(tuple(run))
                run = None
        if run is not None:
            runs.append(tuple(run))
    return sorted(runs, key=lambda r: r[1])


def check_samples(shot, origin, dpi, where, expected, absent, colours):
    """The samples seen in the closed box, or below it in the open list, of a screenshot are
    exactly the expected colour numbers, top to bottom, each a square no higher than the
    closed box; the absent ones show nowhere in that region. The list's entries are as high
    as the font needs, so the region runs to the screenshot's bottom."""
    cl, ct, cw, ch = scale_rect(*COMBO, dpi)
    if where == "closed":
        region = (origin[0] + cl, origin[1] + ct, cw, ch)
    elif where == "list":
        top = origin[1] + ct + ch
        region = (origin[0] + cl, top, cw, scale(SHOT_SIZE[1], dpi) - top)
    else:
        raise CaseFailure(f"unknown sample region {where!r}")
    rows = pixels(shot, *region)
    min_side = scale(8, dpi)
    wanted = {k: colours[k] for k in set(expected) | set(absent)}
    runs = sample_runs(rows, wanted, min_side)
    seen = [r[0] for r in runs]
    log(f"samples in the {where} region {region}: {runs}")
    if seen != list(expected):
        raise CaseFailure(f"{os.path.basename(shot)}: samples of colour numbers {seen} in the {where} "
                          f"region, expected {list(expected)}")
    for number, _, height, count in runs:
        if not min_side <= height <= ch or count < min_side * min_side:
            raise CaseFailure(f"{os.path.basename(shot)}: the sample of colour {number} is {height} rows "
                              f"and {count} pixels, not a square of about the text's height")


def wineprefix_of(wine_run):
    with open(wine_run, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("export WINEPREFIX="):
                return line.split("=", 1)[1].strip('"')
    return None


def windows_path(path):
    """The path as a program under Wine sees it: the Linux tree is drive Z:."""
    return "Z:" + path.replace("/", "\\")


PEEK_ESCAPES = {"\\": "\\", "n": "\n", "r": "\r", "t": "\t"}


def peek_field(field):
    """A text as tz37_peek.exe wrote it, decoded: it writes a backslash as \\\\ and a line
    feed, a carriage return and a tab as \\n, \\r and \\t."""
    def one(m):
        if m.group(1) not in PEEK_ESCAPES:
            raise CaseFailure(f"tz37_peek wrote {field!r}, which holds an unknown escape")
        return PEEK_ESCAPES[m.group(1)]
    return re.sub(r"\\(.?)", one, field)


class Program:
    """tz37.exe started under Wine in its scratch folder."""

    def __init__(self, wine_run, exe, workdir, display, dpi, peek_exe=None, log_path=None,
                 prefix=None):
        self.wine_run = wine_run
        self.peek_exe = peek_exe
        self.env = dict(os.environ, DISPLAY=display, TZ37_DPI=str(dpi))
        self.exe_path, self.prefix = exe, prefix
        self.log_path = log_path or os.path.join(workdir, "wine.log")
        self.log_file = open(self.log_path, "wb")
        self.proc = subprocess.Popen([wine_run, exe], cwd=workdir, env=self.env,
                                     stdin=subprocess.DEVNULL, stdout=self.log_file,
                                     stderr=subprocess.STDOUT)
        self.held = []

    def find_window(self):
        deadline = time.monotonic() + WINDOW_DEADLINE
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise CaseFailure(f"tz37.exe ended (exit code {self.proc.returncode}) before its window appeared")
            r = run_quiet(["xdotool", "search", "--onlyvisible", "--name", "^tz37"], self.env)
            ids = r.stdout.decode().split()
            if ids:
                if len(ids) > 1:
                    log(f"several windows match ^tz37: {ids}; using the first")
                return ids[0]
            time.sleep(0.2)
        raise WindowNeverAppeared(f"no window titled tz37... within {WINDOW_DEADLINE:.0f} s")

    def check_window(self, win, left, top, dpi, client=CLIENT_SIZE):
        """The title and the client size of the dialog at dpi (the X window is the client area),
        and the client area standing inside the frame of a window placed at left, top. Returns
        the client area's position on the screen."""
        r = run_quiet(["xdotool", "getwindowname", win], self.env)
        title = r.stdout.decode("utf-8", errors="replace").rstrip("\n")
        if title != TITLE:
            raise CaseFailure(f"window title {title!r}, expected {TITLE!r}")
        r = run_quiet(["xdotool", "getwindowgeometry", "--shell", win], self.env)
        geo = dict(l.split("=", 1) for l in r.stdout.decode().split() if "=" in l)
        size = (geo.get("WIDTH"), geo.get("HEIGHT"))
        want = tuple(str(scale(n, dpi)) for n in client)
        if size != want:
            raise CaseFailure(f"client area {size[0]} x {size[1]}, expected {want[0]} x {want[1]} at {dpi} DPI")
        # The stored position is the whole window's: the client area lies right of the side
        # border and below the caption bar, which is the taller of the two.
        dx, dy = int(geo.get("X", left)) - left, int(geo.get("Y", top)) - top
        if not 0 < dx < dy:
            raise CaseFailure(f"client area at {geo.get('X')}, {geo.get('Y')}: not inside the frame "
                              f"of a window at {left}, {top}")
        return left + dx, top + dy

    def peek(self):
        """The windows titled tz37... with their controls: [(class, title, [(class, text,
        text width, client width, text height, client height)])]."""
        if not self.peek_exe:
            raise CaseFailure("reading window texts needs --peek")
        r = run_quiet([self.wine_run, self.peek_exe], self.env, timeout=60)
        windows = []
        for line in r.stdout.decode("utf-8", errors="replace").splitlines():
            f = line.rstrip("\r").split("\t")
            if f[0] == "window" and len(f) == 3:
                windows.append((peek_field(f[1]), peek_field(f[2]), []))
            elif f[0] == "control" and len(f) == 7 and windows:
                windows[-1][2].append((peek_field(f[1]), peek_field(f[2]), *map(int, f[3:7])))
        return windows

    def wait_for_text(self, window_class, text):
        """Waits until a window of the class shows a static control with exactly that text;
        returns that control and the window's title."""
        deadline = time.monotonic() + PEEK_DEADLINE
        seen = None
        while time.monotonic() < deadline:
            seen = self.peek()
            for cls, title, controls in seen:
                if cls != window_class:
                    continue
                for control in controls:
                    if control[0].lower() == "static" and control[1] == text:
                        return control, title
            time.sleep(0.3)
        raise CaseFailure(f"no {window_class} window showing {text!r} within "
                          f"{PEEK_DEADLINE:.0f} s; seen: {seen!r}")

    def xdotool(self, *args):
        r = run_quiet(["xdotool", *args], self.env)
        if r.returncode != 0:
            raise CaseFailure(f"xdotool {' '.join(args)} failed: {r.stderr.decode(errors='replace')}")

    def wait_exit(self):
        try:
            return self.proc.wait(timeout=EXIT_DEADLINE)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise CaseFailure(f"tz37.exe did not end within {EXIT_DEADLINE:.0f} s after the last key; killed")

    def windows_pids(self):
        """The Linux processes in which Wine runs tz37.exe: their command line names the exe
        and their environment the prefix."""
        exe = os.path.basename(self.exe_path).lower()
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    argv0 = f.read().split(b"\0")[0].decode("utf-8", "replace")
                with open(f"/proc/{pid}/environ", "rb") as f:
                    ours = f"WINEPREFIX={self.prefix}".encode() in f.read().split(b"\0")
            except OSError:
                continue
            if ours and argv0.replace("\\", "/").lower().endswith("/" + exe):
                found.append(int(pid))
        return found

    @staticmethod
    def kill_hard(pids):
        """SIGKILL, as a power cut or the task manager ends a process; the pids killed."""
        killed = []
        for pid in pids:
            try:
                os.kill(pid, 9)
                killed.append(pid)
            except ProcessLookupError:
                pass
        return killed

    def release_held(self):
        for key in reversed(self.held):
            run_quiet(["xdotool", "keyup", key], self.env)
        self.held = []

    def close(self):
        self.release_held()
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.log_file.close()


class Holder:
    """tz37_hold.exe keeping the exchange file open beside the program, with a watch on the
    folder for the save's temporary file."""

    def __init__(self, args, env, workdir, ms, share):
        if not args.hold:
            raise CaseFailure("holding the exchange file needs --hold")
        self.ms = ms
        self.events = {}  # "held", "released": when the holder said so
        self.proc = subprocess.Popen([args.wine_run, args.hold, "ZAR_TEMP.TXT", str(ms), share],
                                     cwd=workdir, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.temp_seen = []  # the first and the last moment the temporary file was there
        self.watching = True
        self.watcher = threading.Thread(target=self._watch, args=(workdir,), daemon=True)
        self.watcher.start()

    def _read(self):
        for line in self.proc.stdout:
            self.events.setdefault(line.decode("utf-8", "replace").strip(), time.monotonic())

    def _watch(self, folder):
        while self.watching:
            if any(n.startswith("ZAR_TEMP.TXT") for n in temporaries(folder)):
                now = time.monotonic()
                if self.temp_seen:
                    self.temp_seen[1] = now
                else:
                    self.temp_seen = [now, now]
            time.sleep(0.002)

    def wait_held(self):
        deadline = time.monotonic() + PEEK_DEADLINE
        while "held" not in self.events:
            if self.proc.poll() is not None or time.monotonic() > deadline:
                raise CaseFailure(f"tz37_hold did not hold the exchange file: {self.events}")
            time.sleep(0.01)

    def finish(self):
        """Waits for the holder to let go and end; stops the watch."""
        try:
            self.proc.wait(timeout=self.ms / 1000 + PEEK_DEADLINE)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.reader.join(timeout=5)
        self.watching = False
        self.watcher.join(timeout=5)

    def check_save(self, expect):
        """The save's temporary file came while the file was held, and then went (the save
        waited) as `expect` says; returns the timings, in seconds from the holding."""
        held, released = self.events.get("held"), self.events.get("released")
        if held is None or released is None:
            raise CaseFailure(f"tz37_hold said {sorted(self.events)}, not held and released")
        if not self.temp_seen:
            raise CaseFailure("the save's temporary file was never seen")
        first, last = self.temp_seen
        waited = last - first
        timings = (f"file held at 0.00 s, released at {released - held:.2f} s; the save's "
                   f"temporary file there from {first - held:.2f} s to {last - held:.2f} s: "
                   f"the save waited {waited:.2f} s")
        if first > released - 0.2:
            raise CaseFailure(f"the save did not meet the held file ({timings})")
        if expect == "gives_up" and not (1.5 <= waited <= 5.0 and last < released - 0.5):
            raise CaseFailure(f"the save did not give up after about 2 s while the file was "
                              f"held ({timings})")
        if expect not in ("waits", "gives_up"):
            raise CaseFailure(f"unknown save expectation {expect!r}")
        return timings


def chattr(flag, path):
    r = subprocess.run(["chattr", flag, path], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if r.returncode != 0:
        raise CaseFailure(f"chattr {flag} {path} failed: {r.stderr.decode(errors='replace')}")


def case_folders(name, args):
    """A fresh scratch folder holding a copy of tz37.exe, and a fresh artifacts folder."""
    workdir = os.path.join(args.work, name)
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    artifacts = os.path.join(args.artifacts, name)
    shutil.rmtree(artifacts, ignore_errors=True)
    os.makedirs(artifacts)
    exe = os.path.join(workdir, "tz37.exe")
    shutil.copyfile(args.exe, exe)
    return workdir, artifacts, exe


def prefix_of_case(args, dpi):
    prefix = args.wineprefix or wineprefix_of(args.wine_run)
    if prefix and dpi != 96:
        prefix = f"{prefix}-dpi{dpi}"  # wine-run.sh's prefix for that DPI
    return prefix


def wait_for_prefix(prefix):
    """Lets the prefix's helper processes end before the display may go away."""
    if prefix:
        try:
            run_quiet(["wineserver", "-w"], dict(os.environ, WINEPREFIX=prefix), timeout=20)
        except subprocess.TimeoutExpired:
            log("wineserver still running after 20 s; going on")


def stop_prefix(prefix):
    """Ends every Wine process of the prefix after a failed case: a wineserver left bound to
    that case's display, which goes away with it, would keep every later case's window from
    appearing."""
    if prefix:
        try:
            run_quiet(["wineserver", "-k"], dict(os.environ, WINEPREFIX=prefix), timeout=20)
            run_quiet(["wineserver", "-w"], dict(os.environ, WINEPREFIX=prefix), timeout=20)
        except subprocess.TimeoutExpired:
            log("wineserver did not end after -k; going on")


def run_case(name, case, args, display):
    if case.get("kind") == "interrupted_saves":
        return run_interrupted_saves(name, case, args, display)
    workdir, artifacts, exe = case_folders(name, args)
    exchange = os.path.join(workdir, "ZAR_TEMP.TXT")
    dat = os.path.join(workdir, "tz37.dat")
    original = None
    if case.get("exchange") == "folder":
        os.makedirs(exchange)  # something of that name that cannot be read as a file
    elif case.get("exchange"):
        with open(os.path.join(REPO, case["exchange"]), "rb") as f:
            original = f.read()
        with open(exchange, "wb") as f:
            f.write(original)
    if case.get("dat") is not None:
        # Written as a host-side text file would be: no BOM, CR LF.
        with open(dat, "wb") as f:
            f.write("".join(line + "\r\n" for line in case["dat"]).encode("ascii"))

    dpi = case.get("dpi", 96)
    log(f"[{name}] {case.get('about', '')}")
    immutable = bool(case.get("immutable"))
    if immutable:
        chattr("+i", exchange)
    try:
        run_program(name, case, args, display, workdir, artifacts, exe, exchange, dat, original,
                    dpi)
    finally:
        if immutable:
            chattr("-i", exchange)


def run_program(name, case, args, display, workdir, artifacts, exe, exchange, dat, original, dpi):
    started = time.monotonic()
    prog = Program(args.wine_run, exe, workdir, display.name, dpi, args.peek)
    exited = False
    holder = None
    try:
        win = prog.find_window()
        log(f"window {win} after {time.monotonic() - started:.1f} s")
        # No case moves the window, so it stands where the settings file is left to say.
        # "client": the client area at 96 DPI where a status of more lines makes it taller.
        origin = prog.check_window(win, int(case["expect_dat"][0]), int(case["expect_dat"][1]), dpi,
                                   tuple(case.get("client", CLIENT_SIZE)))
        prog.xdotool("windowfocus", "--sync", win)
        time.sleep(0.4)
        for action in case["actions"]:
            kind = action[0]
            if kind == "key":
                prog.xdotool("key", action[1])
            elif kind == "keydown":
                prog.xdotool("keydown", action[1])
                prog.held.append(action[1])
            elif kind == "keyup":
                prog.xdotool("keyup", action[1])
                prog.held.remove(action[1])
            elif kind == "shot":
                # ["shot", name] or ["shot", name, width, height] at 96 DPI
                size = tuple(action[2:4]) if len(action) >= 4 else SHOT_SIZE
                screenshot(display.name, os.path.join(artifacts, action[1] + ".png"), dpi, size)
                if name == args.dialog_shot_case:
                    shutil.copyfile(os.path.join(artifacts, action[1] + ".png"),
                                    os.path.join(args.artifacts, "dialog.png"))
            elif kind == "samples":
                # ["samples", shot name, "closed" or "list", numbers top to bottom, numbers absent]
                shot = os.path.join(artifacts, action[1] + ".png")
                screenshot(display.name, shot, dpi)
                check_samples(shot, origin, dpi, action[2], action[3], action[4],
                              hrgb_colours(original))
            elif kind == "label":
                # ["label", text]: the dialog shows the text in a label that is wide enough,
                # and high enough for all its lines
                control, _ = prog.wait_for_text("tz37.Form", action[1])
                log(f"label {control[1]!r}: text {control[2]} x {control[4]} px, "
                    f"label {control[3]} x {control[5]} px")
                if not 0 < control[2] <= control[3]:
                    raise CaseFailure(f"label {control[1]!r} is {control[2]} px wide, its label "
                                      f"{control[3]} px")
                if not 0 < control[4] <= control[5] + scale(LAST_LINE_SLACK, dpi):
                    raise CaseFailure(f"label {control[1]!r} is {control[4]} px high, its label "
                                      f"{control[5]} px")
            elif kind == "msgbox":
                # ["msgbox", text]: a message box titled like the dialog shows the text;
                # "{exchange}" stands for the exchange file's path as the program sees it
                text = action[1].replace("{exchange}", windows_path(exchange))
                _, title = prog.wait_for_text("#32770", text)
                if title != TITLE:
                    raise CaseFailure(f"message box title {title!r}, expected {TITLE!r}")
                log(f"message box {title!r}: {text!r}")
            elif kind == "wait_exit":
                prog.wait_exit()
                exited = True
            elif kind == "hold":
                # ["hold", milliseconds, "delete" or "nodelete"]: the exchange file held open
                holder = Holder(args, prog.env, workdir, action[1], action[2])
                holder.wait_held()
                log(f"tz37_hold holds ZAR_TEMP.TXT for {action[1]} ms ({action[2]})")
                continue  # the file is held for a given time: no pause before the next key
            else:
                raise CaseFailure(f"unknown action {action!r}")
            time.sleep(KEY_PAUSE)
        rc = prog.proc.returncode if exited else prog.wait_exit()
    finally:
        prog.close()
        if holder:
            holder.finish()
    log(f"tz37.exe ended with exit code {rc} after {time.monotonic() - started:.1f} s")
    if holder:
        log(f"[{name}] {holder.check_save(case['save'])}")

    wait_for_prefix(prefix_of_case(args, dpi))

    failures = []
    if rc != 0:
        failures.append(f"exit code {rc}, expected 0")

    actual = None
    if case.get("exchange") == "folder":
        if not os.path.isdir(exchange):
            failures.append("the folder named ZAR_TEMP.TXT is gone")
    elif os.path.exists(exchange):
        with open(exchange, "rb") as f:
            actual = f.read()
        shutil.copyfile(exchange, os.path.join(artifacts, "ZAR_TEMP.TXT"))
    want = case["expect_exchange"]
    if want == "unchanged":
        expected = original
    elif want == "deleted":
        expected = None
    else:
        with open(os.path.join(REPO, want), "rb") as f:
            expected = f.read()
    if case.get("exchange") == "folder":
        pass  # the folder was checked above; there is no file to compare
    elif expected is None and actual is not None:
        failures.append("an exchange file was created where none should be")
    elif expected is None:
        pass  # none before and none after, or deleted as wanted
    elif actual is None:
        failures.append("the exchange file is missing after the run")
    elif actual != expected:
        failures.append(describe_difference("exchange file", expected, actual))

    if os.path.exists(dat):
        with open(dat, "rb") as f:
            actual_dat = f.read()
        shutil.copyfile(dat, os.path.join(artifacts, "tz37.dat"))
        expected_dat = dat_bytes(case["expect_dat"])
        if actual_dat != expected_dat:
            failures.append(describe_difference("settings file tz37.dat", expected_dat, actual_dat))
    else:
        failures.append("the settings file tz37.dat was not written")

    if failures:
        raise CaseFailure("\n".join(failures))
    log(f"[{name}] passed")


def generated_drawing(count):
    """A drawing of `count` plain lines (UTF-8 with BOM, as the host writes it) and the bytes
    that OK on the current colour writes for it."""
    attrs = ["lg0", "ly0", "lc2", "lt1"]
    lines = [f"{i} 0 {i} 1000" for i in range(count)]
    records = BOM + "".join(l + "\r\n" for l in attrs + lines).encode("ascii")
    answer = BOM + "".join(l + "\r\n" for l in ["hd"] + attrs + lines).encode("ascii")
    return records, answer


def temporaries(folder):
    """{name: size} of our saves' temporary files in the folder."""
    found = {}
    for e in os.scandir(folder):
        if TEMP_NAME.fullmatch(e.name):
            try:
                found[e.name] = e.stat().st_size
            except FileNotFoundError:
                pass  # renamed into place meanwhile
    return found


def wait_for_temporary(prog, folder, size):
    """Polls until the exchange file's temporary file holds at least `size` bytes; returns
    its name and size then, or None when the program ended (the save was done) first."""
    deadline = time.monotonic() + SAVE_DEADLINE
    while time.monotonic() < deadline:
        for name, got in temporaries(folder).items():
            if name.startswith("ZAR_TEMP.TXT") and got >= size:
                return name, got
        if prog.proc.poll() is not None:
            return None
        time.sleep(0.002)
    raise CaseFailure(f"no temporary file of {size} bytes within {SAVE_DEADLINE:.0f} s of OK")


def run_interrupted_saves(name, case, args, display):
    workdir, artifacts, exe = case_folders(name, args)
    exchange = os.path.join(workdir, "ZAR_TEMP.TXT")
    dat = os.path.join(workdir, "tz37.dat")
    records, answer = generated_drawing(case["lines"])
    with open(exchange, "wb") as f:
        f.write(records)
    # The settings file is saved too quickly to be caught in the act: its leftover is laid here,
    # as a run killed during that save would have left it.
    planted = "tz37.dat.tmp4242-0"
    with open(os.path.join(workdir, planted), "wb") as f:
        f.write(dat_bytes(["50", "50"]))
    prefix = prefix_of_case(args, 96)
    log(f"[{name}] {case.get('about', '')}")
    log(f"drawing of {case['lines']} lines: {len(records)} bytes; OK writes {len(answer)} bytes")

    failures = []
    left = {planted: os.path.getsize(os.path.join(workdir, planted))}
    interrupted = 0
    for run, fraction in enumerate(case["kill_at"] + [None]):
        prog = Program(args.wine_run, exe, workdir, display.name, 96,
                       log_path=os.path.join(artifacts, f"wine-{run}.log"), prefix=prefix)
        caught = None
        try:
            win = prog.find_window()
            # The dialog shows after the start-up clean-up: what the last run left is gone.
            remaining = temporaries(workdir)
            log(f"run {run}: left before it {left or 'nothing'}; at its window {remaining or 'nothing'}")
            if remaining:
                failures.append(f"run {run} kept the leftovers {remaining}")
            prog.xdotool("windowfocus", "--sync", win)
            # Found now: once the save runs, every millisecond of the search lets it go on.
            pids = prog.windows_pids() if fraction is not None else []
            time.sleep(0.4)
            prog.xdotool("key", "Return")
            if fraction is None:
                rc = prog.wait_exit()
                if rc != 0:
                    failures.append(f"the normal run ended with exit code {rc}")
            else:
                caught = wait_for_temporary(prog, workdir, int(fraction * len(answer)))
                killed = prog.kill_hard(pids) if caught else []
                if caught and not killed:
                    raise CaseFailure(f"no process of tz37.exe to kill (found {pids})")
                log(f"killed pid(s) {killed}; wine-run.sh was pid {prog.proc.pid}")
        finally:
            prog.close()
        if fraction is None:
            break
        left = temporaries(workdir)
        with open(exchange, "rb") as f:
            now = f.read()
        state = "as the host wrote it" if now == records else "complete" if now == answer else None
        if caught:
            interrupted += 1
        log(f"kill {run} at {fraction:.0%} of the size: "
            + (f"{caught[0]} at {caught[1]} bytes" if caught else "the save ended before it")
            + f"; left {left or 'nothing'}; the exchange file is {state or 'DAMAGED'}")
        if state is None:
            shutil.copyfile(exchange, os.path.join(artifacts, f"ZAR_TEMP-after-kill-{run}.TXT"))
            raise CaseFailure(f"after kill {run} the exchange file is neither the host's nor complete")
        if set(left) - ({caught[0]} if caught else set()):
            failures.append(f"kill {run} left more than the temporary file of its own save: {left}")
        if now != records:  # the next kill needs the host's records again
            with open(exchange, "wb") as f:
                f.write(records)
    wait_for_prefix(prefix)

    if interrupted == 0:
        failures.append("no kill caught a save in the middle")
    listing = sorted(os.listdir(workdir))
    log(f"after the normal run the folder holds {listing}")
    if listing != sorted(["tz37.exe", "ZAR_TEMP.TXT", "tz37.dat"]):
        failures.append(f"the folder holds {listing}, expected only tz37.exe, ZAR_TEMP.TXT and tz37.dat")
    with open(exchange, "rb") as f:
        if f.read() != answer:
            shutil.copyfile(exchange, os.path.join(artifacts, "ZAR_TEMP.TXT"))
            failures.append("the normal run's exchange file is not the complete answer")
    with open(dat, "rb") as f:
        if f.read() != dat_bytes(case["expect_dat"]):
            failures.append("the settings file differs from the expected bytes")
    if failures:
        raise CaseFailure("\n".join(failures))
    log(f"[{name}] passed: {interrupted} save(s) killed in the middle, every leftover removed by the next run")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--wine-run", required=True, help="the build's wine-run.sh")
    ap.add_argument("--exe", required=True,
                    help="the built tz37.exe; the environment variable TZ37_EXE, when set, "
                         "names the exe to test instead (the one unpacked from the release zip)")
    ap.add_argument("--work", required=True, help="folder for the per-case scratch folders")
    ap.add_argument("--artifacts", required=True, help="folder for screenshots and output files")
    ap.add_argument("--wineprefix", help="the Wine prefix that wine-run.sh uses")
    ap.add_argument("--peek", help="the built tz37_peek.exe, which reads window texts")
    ap.add_argument("--hold", help="the built tz37_hold.exe, which keeps a file open")
    ap.add_argument("--cases", default=os.path.join(REPO, "tests", "e2e", "cases.json"))
    ap.add_argument("--dialog-shot-case", default="enter_current_colour",
                    help="case whose first screenshot is also saved as dialog.png")
    ap.add_argument("--list", action="store_true", help="print the case names and stop")
    ap.add_argument("names", nargs="*", help="cases to run (default: all)")
    args = ap.parse_args()
    if os.environ.get("TZ37_EXE"):
        args.exe = os.environ["TZ37_EXE"]
    # The program runs with its scratch folder as working directory.
    for attr in ("wine_run", "exe", "work", "artifacts", "cases", "peek", "hold"):
        if getattr(args, attr):
            setattr(args, attr, os.path.abspath(getattr(args, attr)))

    with open(args.cases, encoding="utf-8") as f:
        cases = json.load(f)
    if args.list:
        print("\n".join(cases))
        return 0
    names = args.names or list(cases)
    unknown = [n for n in names if n not in cases]
    if unknown:
        print(f"unknown case(s): {', '.join(unknown)}", file=sys.stderr)
        return 2
    for tool in ("xdotool", "xwd", "convert", "wineserver"):
        if shutil.which(tool) is None:
            print(f"{tool} is not installed", file=sys.stderr)
            return 2
    if not os.path.isfile(args.exe):
        print(f"{args.exe} does not exist", file=sys.stderr)
        return 2
    log(f"testing {args.exe}")
    os.makedirs(args.work, exist_ok=True)
    os.makedirs(args.artifacts, exist_ok=True)

    failed = []
    started = time.monotonic()
    try:
        with Display(os.environ.get("TZ37_E2E_XVFB") == "1") as display:
            for name in names:
                prefix = prefix_of_case(args, cases[name].get("dpi", 96))
                for attempt in (1, 2):
                    try:
                        run_case(name, cases[name], args, display)
                    except WindowNeverAppeared as e:
                        stop_prefix(prefix)
                        # Wine's own start-up now and then hangs before any window; the case
                        # has done nothing yet, so it runs once more on a fresh wineserver.
                        if attempt == 1:
                            log(f"[{name}] {e}: Wine hung in its start-up; trying the case once more")
                            continue
                        log(f"[{name}] FAILED\n{e}")
                        failed.append(name)
                    except (CaseFailure, subprocess.TimeoutExpired) as e:
                        stop_prefix(prefix)
                        log(f"[{name}] FAILED\n{e}")
                        failed.append(name)
                    break
    except CaseFailure as e:
        log(f"FAILED: {e}")
        return 1
    log(f"{len(names) - len(failed)} of {len(names)} case(s) passed in {time.monotonic() - started:.1f} s")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
