#!/usr/bin/env python3
"""Checks the packages for tool authors in dist/ as pip and NuGet take them, and that one
version runs through all of them: the CMake project's.

- each wheel (tz37-<version>-py3-none-{linux_x86_64,win_amd64}.whl): its tag in WHEEL, its
  METADATA's name and version, the package's README as its description, a RECORD that lists
  every entry with the right hash and size, every file of bindings/python/tz37/ and the
  native library of its platform inside the package folder (a 64-bit ELF shared object
  named libtz37.so.1, a PE32+ x86-64 DLL named tz37.dll), and nothing else;
- the Linux wheel installed with pip into a fresh `python3 -m venv` (no system site
  packages, no index), then used with no TZ37_LIBRARY, PYTHONPATH or LD_LIBRARY_PATH: the
  package imports from the venv, finds its library beside itself, and its __version__ and
  the library's version are the project's; the Python example tools run from that venv
  pass the C++ examples' tests, and give the C++ examples' bytes when those are built;
- Tz37.Net.<version>.nupkg: its nuspec's id and version, the assembly and its XML
  documentation for netstandard2.0, runtimes/win-x64/native/tz37.dll (PE32+ x86-64),
  runtimes/linux-x64/native/libtz37.so (ELF x86-64), the README, the licence and the
  .NET Framework copy step, and nothing else but NuGet's own files; the assembly's
  AssemblyVersion, AssemblyInformationalVersion and file version carry the version.

usage: check_dist.py [DIST] [--examples FOLDER-OF-BUILT-C++-EXAMPLES]
Ends with "dist: N passed, M failed"; exits 1 on any failure.
"""
import argparse
import base64
import hashlib
import os
import re
import struct
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
LEFT_OUT = re.compile(r"(^|/)__pycache__(/|$)|\.py[co]$|\.so(\.[0-9]+)*$|\.dll$|\.pyd$")
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable


class Checks:
    def __init__(self):
        self.passed = self.failed = 0

    def check(self, ok, what):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            print("FAIL " + what)
        return ok


def project_version():
    m = re.search(r"^project\(tz37 VERSION ([0-9]+\.[0-9]+\.[0-9]+)\b",
                  (ROOT / "CMakeLists.txt").read_text(encoding="utf-8"), re.M)
    return m.group(1)


def is_elf_x64_so(data):
    return data[:4] == b"\x7fELF" and data[4] == 2 and struct.unpack_from("<HH", data, 16) == (3, 62)


def is_pe_x64_dll(data):
    if data[:2] != b"MZ":
        return False
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    machine, characteristics = struct.unpack_from("<H", data, pe + 4)[0], struct.unpack_from("<H", data, pe + 22)[0]
    magic = struct.unpack_from("<H", data, pe + 24)[0]
    return data[pe:pe + 4] == b"PE\0\0" and machine == 0x8664 and magic == 0x20B and characteristics & 0x2000


def soname(data):
    """The DT_SONAME of a 64-bit little-endian ELF shared object, or None."""
    shoff, = struct.unpack_from("<Q", data, 0x28)
    shentsize, shnum = struct.unpack_from("<HH", data, 0x3A)
    sections = [struct.unpack_from("<IIQQQQIIQQ", data, shoff + i * shentsize) for i in range(shnum)]
    for _, kind, _, _, offset, size, link, _, _, _ in sections:
        if kind == 6:  # SHT_DYNAMIC
            strtab = sections[link][4]
            for at in range(offset, offset + size, 16):
                tag, value = struct.unpack_from("<qQ", data, at)
                if tag == 14:  # DT_SONAME
                    end = data.index(b"\0", strtab + value)
                    return data[strtab + value:end].decode()
    return None


def check_wheel(c, path, version, platform):
    lib = {"linux_x86_64": "libtz37.so.1", "win_amd64": "tz37.dll"}[platform]
    info = f"tz37-{version}.dist-info"
    name = path.name
    if not c.check(path.exists(), f"{name}: missing"):
        return
    with zipfile.ZipFile(path) as z:
        entries = {i.filename: z.read(i) for i in z.infolist()}
        order = [i.filename for i in z.infolist()]
    package = {"tz37/" + p.relative_to(ROOT / "bindings/python/tz37").as_posix(): p.read_bytes()
               for p in sorted((ROOT / "bindings/python/tz37").rglob("*")) if p.is_file()}
    package = {k: v for k, v in package.items() if not LEFT_OUT.search(k)}
    want = set(package) | {f"tz37/{lib}", f"{info}/METADATA", f"{info}/WHEEL", f"{info}/RECORD", f"{info}/LICENSE"}
    c.check(set(entries) == want, f"{name}: entries {sorted(set(entries) ^ want)} differ from the package's")
    c.check(order[-1] == f"{info}/RECORD", f"{name}: RECORD is not the last entry")
    for k, v in package.items():
        c.check(entries.get(k) == v, f"{name}: {k} is not the file of bindings/python/tz37")
    wheel = entries.get(f"{info}/WHEEL", b"").decode()
    c.check(f"Tag: py3-none-{platform}\n" in wheel and "Root-Is-Purelib: false" in wheel,
            f"{name}: WHEEL does not tag py3-none-{platform}, platlib:\n{wheel}")
    meta = entries.get(f"{info}/METADATA", b"").decode()
    head, _, body = meta.partition("\n\n")
    c.check("Name: tz37\n" in head + "\n" and f"\nVersion: {version}\n" in head + "\n",
            f"{name}: METADATA does not name tz37 {version}")
    c.check(body == (ROOT / "bindings/python/README.md").read_text(encoding="utf-8"),
            f"{name}: the description is not bindings/python/README.md")
    record = entries.get(f"{info}/RECORD", b"").decode().splitlines()
    listed = {}
    for line in record:
        file, digest, size = line.rsplit(",", 2)
        listed[file] = (digest, size)
    c.check(set(listed) == set(entries), f"{name}: RECORD lists {sorted(set(listed) ^ set(entries))} wrongly")
    for file, (digest, size) in listed.items():
        if file == f"{info}/RECORD" or file not in entries:
            continue
        d = base64.urlsafe_b64encode(hashlib.sha256(entries[file]).digest()).rstrip(b"=").decode()
        c.check((digest, size) == ("sha256=" + d, str(len(entries[file]))), f"{name}: RECORD is wrong for {file}")
    data = entries.get(f"tz37/{lib}", b"")
    if platform == "linux_x86_64":
        c.check(is_elf_x64_so(data) and soname(data) == "libtz37.so.1",
                f"{name}: tz37/{lib} is no x86-64 shared object with the soname libtz37.so.1")
    else:
        c.check(is_pe_x64_dll(data), f"{name}: tz37/{lib} is no PE32+ x86-64 DLL")


def run_installed_wheel(c, wheel, version, examples):
    """pip install into a fresh venv, then the package and the example tools from it."""
    with tempfile.TemporaryDirectory(prefix="tz37-wheel-") as tmp:
        venv = Path(tmp, "venv")
        p = subprocess.run([PYTHON, "-m", "venv", str(venv)], capture_output=True, text=True)
        if not c.check(p.returncode == 0, f"python3 -m venv failed: {p.stderr}"):
            return
        py = str(venv / "bin" / "python")
        env = {k: v for k, v in os.environ.items()
               if k not in ("TZ37_LIBRARY", "PYTHONPATH", "LD_LIBRARY_PATH", "PYTHONHOME")}
        env["PIP_DISABLE_PIP_VERSION_CHECK"] = "1"
        p = subprocess.run([py, "-m", "pip", "install", "--no-index", "--no-cache-dir", str(wheel)],
                           capture_output=True, text=True, env=env, cwd=tmp)
        if not c.check(p.returncode == 0, f"pip install {wheel.name}: {p.stdout}{p.stderr}"):
            return
        code = ("import sys, tz37; print(tz37.__file__); print(tz37.__version__); "
                "print(tz37.library_version()); print(sys.prefix != sys.base_prefix)")
        p = subprocess.run([py, "-c", code], capture_output=True, text=True, env=env, cwd=tmp)
        lines = p.stdout.split()
        c.check(p.returncode == 0 and len(lines) == 4 and lines[0].startswith(str(venv)) and lines[3] == "True",
                f"the installed package does not import from the venv: {p.stdout}{p.stderr}")
        c.check(lines[1:3] == [version, version],
                f"tz37.__version__ and the library's version {lines[1:3]} are not the project's {version}")
        # The tools' shared helper, exchange_tool.py, for a tool copied elsewhere by the
        # test; tz37 itself only from the venv.
        env["PYTHONPATH"] = str(ROOT / "examples" / "python")
        for name, script in (("move", "move.py"), ("delete-texts", "delete_texts.py")):
            tool = ROOT / "examples" / "python" / script
            p = subprocess.run([PYTHON, str(ROOT / "examples" / name / "test.py"), str(tool), py],
                               capture_output=True, text=True, env=env, cwd=tmp)
            c.check(p.returncode == 0 and " 0 failed" in p.stdout,
                    f"{script} from the wheel fails the C++ example's test:\n{p.stdout[-3000:]}{p.stderr[-2000:]}")
            cpp = Path(examples, name, name).resolve() if examples else None
            if cpp and cpp.exists():
                p = subprocess.run([PYTHON, str(ROOT / "bindings" / "csharp" / "same_bytes.py"), name,
                                    str(cpp), str(tool), py], capture_output=True, text=True, env=env, cwd=tmp)
                c.check(p.returncode == 0, f"{script} from the wheel and the C++ {name} differ:\n{p.stdout[-3000:]}{p.stderr[-2000:]}")
                print(p.stdout.strip().splitlines()[-1] if p.stdout.strip() else "")
            elif examples:
                c.check(False, f"the C++ example {cpp} is not built")


def metadata_strings(dll):
    """The assembly's version attributes as the C# compiler stores them: UTF-8 strings with
    a length byte in the blob heap. Enough to see which versions it carries."""
    return set(m.decode() for m in re.findall(rb"\x01\x00[\x05-\x20]([0-9][0-9.]*[0-9])\x00\x00", dll))


def check_nupkg(c, path, version):
    name = path.name
    if not c.check(path.exists(), f"{name}: missing"):
        return
    with zipfile.ZipFile(path) as z:
        entries = {i.filename: z.read(i) for i in z.infolist()}
    nuget_own = {n for n in entries if n in ("[Content_Types].xml", "_rels/.rels") or
                 (n.startswith("package/services/metadata/core-properties/") and n.endswith(".psmdcp"))}
    want = {"Tz37.Net.nuspec", "lib/netstandard2.0/Tz37.Net.dll", "lib/netstandard2.0/Tz37.Net.xml",
            "runtimes/win-x64/native/tz37.dll", "runtimes/linux-x64/native/libtz37.so", "README.md", "LICENSE",
            "build/Tz37.Net.targets", "buildTransitive/Tz37.Net.targets"}
    c.check(set(entries) - nuget_own == want, f"{name}: entries {sorted((set(entries) - nuget_own) ^ want)} "
                                              "differ from the package's layout")
    c.check(len(nuget_own) == 3, f"{name}: NuGet's own files are {sorted(nuget_own)}")
    nuspec = entries.get("Tz37.Net.nuspec", b"").decode("utf-8", "replace")
    c.check("<id>Tz37.Net</id>" in nuspec and f"<version>{version}</version>" in nuspec,
            f"{name}: the nuspec does not name Tz37.Net {version}")
    c.check(is_pe_x64_dll(entries.get("runtimes/win-x64/native/tz37.dll", b"")),
            f"{name}: runtimes/win-x64/native/tz37.dll is no PE32+ x86-64 DLL")
    c.check(is_elf_x64_so(entries.get("runtimes/linux-x64/native/libtz37.so", b"")),
            f"{name}: runtimes/linux-x64/native/libtz37.so is no x86-64 shared object")
    xml = entries.get("lib/netstandard2.0/Tz37.Net.xml", b"").decode("utf-8", "replace")
    c.check("<name>Tz37.Net</name>" in xml and 'name="T:Tz37.Model"' in xml,
            f"{name}: the XML documentation does not document Tz37.Model")
    dll = entries.get("lib/netstandard2.0/Tz37.Net.dll", b"")
    c.check(version in metadata_strings(dll) and f"{version}.0" in metadata_strings(dll),
            f"{name}: Tz37.Net.dll carries {sorted(metadata_strings(dll))}, not {version} and {version}.0")
    c.check(b"Tz37Exception" in dll and b"StreamTo" in dll and b"ParseNumber" in dll,
            f"{name}: Tz37.Net.dll lacks a public name of 1.4.0")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dist", nargs="?", default=str(ROOT / "dist"))
    ap.add_argument("--examples", help="folder of the built C++ examples (build/examples/native)")
    ap.add_argument("--no-install", action="store_true", help="the contents only")
    args = ap.parse_args()
    version = project_version()
    dist = Path(args.dist).resolve()
    c = Checks()
    for platform in ("linux_x86_64", "win_amd64"):
        check_wheel(c, dist / f"tz37-{version}-py3-none-{platform}.whl", version, platform)
    check_nupkg(c, dist / f"Tz37.Net.{version}.nupkg", version)
    if not args.no_install:
        run_installed_wheel(c, dist / f"tz37-{version}-py3-none-linux_x86_64.whl", version, args.examples)
    print(f"dist: {c.passed} passed, {c.failed} failed")
    return 1 if c.failed else 0


if __name__ == "__main__":
    sys.exit(main())
