"""What the examples' tests share: the program under test, how it is run, and the count.

A test is started as `test.py PROGRAM [RUNNER...]`; RUNNER (for example a Wine wrapper)
runs a Windows build of PROGRAM.
"""
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
BOM = b"\xef\xbb\xbf"

# A selection for the tools that change it: "bz", a polyline, a loose line, every other
# kind but block insertions, a text with its style, and current settings that differ from
# the entities' own (layer 1-2; the entities from "ly3" on lie on layer 1-3).
SELECTION = """bz
lg1
ly2
lc3
lt2
lw1
cn0 2.5 2.5 0 7
cc2
cn$<F>
pn6
pl
0 0 10 0
10 0 10 10
#
ly3
5 5 6 6
ci 1 2 3
ci 1 2 3 0 90 1 0
ch 0 0 1 0 "文字
pt 1 1
pt 2 2 1.5 45 3
msg
0 0 3 4
cs 1 1 1 0 "5
lc10 255
sl 0 0 1 0 1 1 0 1
"""


def crlf(text, encoding="utf-8"):
    """Lines as the host writes them: CR LF, in `encoding` (cp932 for the ANSI code page)."""
    return text.replace("\n", "\r\n").encode(encoding)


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

    def check_answers(self, values, cases, cwd):
        """Runs the program with `values` on FILE for each (name, given bytes, wanted bytes)
        and checks exit 0 and the bytes written."""
        f = Path(cwd) / "sel.zar"
        for name, given, want in cases:
            f.write_bytes(given)
            p = self.run(values + ["sel.zar"], cwd)
            got = f.read_bytes()
            self.check(name, p.returncode == 0 and got == want,
                       f"exit {p.returncode}, {p.stderr!r}, got {got!r}")

    def check_replacing_tool(self, values, tmp, sample_values=None):
        """What the tools that replace the selection share, run with the arguments `values`
        before FILE (`sample_values` on the bundled sample, when they must differ): the file
        beside the program by default; the host's file left exactly as it is for an empty
        selection (exit 0) and for block insertions (exit 4, the sample has one); the
        failures of recolour: a missing file (1, not created), one that cannot be written
        (1, removed or unchanged), bad arguments (2)."""
        tmp = Path(tmp)
        beside = tmp / "beside"
        beside.mkdir()
        program = beside / self.exe.name
        shutil.copy(self.exe, program)
        (beside / "ZAR_TEMP.TXT").write_bytes(BOM + crlf(SELECTION))
        (tmp / "given.zar").write_bytes(BOM + crlf(SELECTION))
        p = self.run(values, tmp, program)
        q = self.run(values + ["given.zar"], tmp)
        self.check("default file", p.returncode == 0 and q.returncode == 0
                   and (beside / "ZAR_TEMP.TXT").read_bytes() == (tmp / "given.zar").read_bytes()
                   and (tmp / "given.zar").read_bytes().startswith(BOM + b"hd\r\n"),
                   f"exit {p.returncode} and {q.returncode}")

        f = tmp / "d.zar"
        sample = (ROOT / "samples/ZAR_TEMP.TXT").read_bytes()
        empty = BOM + crlf("lg1\nly2\nlc3\n")
        f.write_bytes(empty)
        p = self.run(values + ["d.zar"], tmp)
        self.check("empty selection left alone", p.returncode == 0 and f.read_bytes() == empty,
                   f"exit {p.returncode}")
        for name, args, code in [
            ("block insertion refused", (sample_values or values) + ["d.zar"], 4),
            ("FILE like an option", values + ["-d.zar"], 2),
            ("two files", values + ["d.zar", "e.zar"], 2),
            ("missing file", values + ["none.zar"], 1),
        ]:
            f.write_bytes(sample)
            p = self.run(args, tmp)
            self.check_failure(name, p, code, f.read_bytes() == sample)
        self.check("missing file not created", not (tmp / "none.zar").exists())

        ro = tmp / "ro.zar"
        ro.write_bytes(BOM + crlf(SELECTION))
        ro.chmod(0o444)
        p = self.run(values + ["ro.zar"], tmp)
        self.check_failure("read-only file", p, 1,
                           not ro.exists() or ro.read_bytes() == BOM + crlf(SELECTION))
        self.check("read-only file message", b"cannot write" in p.stderr)

    def finish(self):
        print(f"{self.name}: {self.passed} passed, {self.failed} failed")
        sys.exit(1 if self.failed else 0)
