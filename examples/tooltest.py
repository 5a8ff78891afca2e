"""What the examples' tests share: the program under test, how it is run, and the count.

A test is started as `test.py PROGRAM [RUNNER...]`; RUNNER (for example a Wine wrapper)
runs a Windows build of PROGRAM.
"""
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]


class ToolTest:
    def __init__(self, name):
        self.name = name
        self.exe = Path(sys.argv[1]).resolve()
        self.runner = sys.argv[2:]
        self.passed = self.failed = 0

    def run(self, args, cwd, program=None):
        """Runs the program (or another copy of it). Its output goes through files: helper
        processes that a runner such as Wine leaves behind would hold a pipe open."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            code = subprocess.run(self.runner + [str(program or self.exe)] + list(args),
                                  cwd=cwd, stdout=out, stderr=err, timeout=120).returncode
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess(args, code, out.read(), err.read())

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            print(f"FAIL {self.name}: {name}" + (f": {detail}" if detail else ""))

    def check_failure(self, name, p, code, unchanged=True):
        """A refused run: exit `code` and exactly one line on standard error, which names
        the program; `unchanged` is whether the files it was given are as they were."""
        lines = [l for l in p.stderr.decode("utf-8", "replace").splitlines() if l.strip()]
        self.check(name, p.returncode == code and len(lines) == 1
                   and lines[0].startswith(self.name + ": ") and unchanged,
                   f"exit {p.returncode}, stderr {lines}")

    def finish(self):
        print(f"{self.name}: {self.passed} passed, {self.failed} failed")
        sys.exit(1 if self.failed else 0)
