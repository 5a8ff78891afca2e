#!/usr/bin/env python3
"""Writes the release zip and its SHA256SUMS from a built tz37.exe and tz37.dll
(scripts/package.sh builds them).

The zip holds, at its top level: tz37.exe, README-ja.txt, README-en.txt, LICENSE.txt and
CHANGES.txt. The text files are kept in the repository as UTF-8 with LF; in the zip they are
UTF-8 with a byte-order mark and CR LF, which every Notepad still in use opens correctly.
The library for tool authors lies apart in sdk/, so that users of tz37.exe can pass it by:
tz37.dll, its MinGW import library libtz37.dll.a, tz37.def (its exports, for Visual C++'s
`lib /def:tz37.def /machine:x64`) and include/tz37/tz37.h as in the repository; the Python
wheels in sdk/python/ and the NuGet package Tz37.Net in sdk/nuget/ (a folder to name as a
local package source), as scripts/build-wheels.py and scripts/pack-nuget.sh made them;
tz37-cli.exe, the command-line tool for authors, when the build makes it; and README-ja.txt
and README-en.txt, which say which file serves which language (from sdk/ of the repository,
with @VERSION@ replaced by the version, as Windows text).
"""
import argparse
import hashlib
import os
import re
import struct
import subprocess
import sys
import time
import zipfile

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BOM = b"\xef\xbb\xbf"

# Name in the zip, file in the repository.
TEXT_FILES = [
    ("README-ja.txt", "docs/README-ja.txt"),
    ("README-en.txt", "docs/README-en.txt"),
    ("LICENSE.txt", "LICENSE"),
    ("CHANGES.txt", "docs/CHANGES.txt"),
]


class PackageError(Exception):
    pass


def project_version():
    with open(os.path.join(REPO, "CMakeLists.txt"), encoding="utf-8") as f:
        m = re.search(r"^project\(tz37 VERSION ([0-9]+\.[0-9]+\.[0-9]+)\b", f.read(), re.M)
    if not m:
        raise PackageError("CMakeLists.txt: no 'project(tz37 VERSION x.y.z' line")
    return m.group(1)


def windows_text(data, name):
    """UTF-8 with LF (or already with BOM and CR LF) to UTF-8 with BOM and CR LF."""
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        raise PackageError(f"{name}: not valid UTF-8 ({e})")
    text = text.removeprefix("\ufeff").replace("\r\n", "\n")
    if "\r" in text:
        raise PackageError(f"{name}: a lone CR")
    if not text.endswith("\n"):
        text += "\n"
    return BOM + text.replace("\n", "\r\n").encode("utf-8")


def check_versions(version, texts):
    """A release whose guides or change list name another version is not made."""
    for name in ("README-ja.txt", "README-en.txt"):
        if version not in texts[name].decode("utf-8"):
            raise PackageError(f"{name} does not name version {version}")
    first = re.search(r"^([0-9]+\.[0-9]+\.[0-9]+)\b", texts["CHANGES.txt"].decode("utf-8"), re.M)
    if not first or first.group(1) != version:
        found = first.group(1) if first else "none"
        raise PackageError(f"CHANGES.txt: the top entry is {found}, the project version {version}")


def zip_time():
    """The last commit's time, so that the same commit gives the same archive (the zip, the
    wheels, the NuGet package); now without git."""
    stamp = os.environ.get("SOURCE_DATE_EPOCH")
    if not stamp:
        try:
            stamp = subprocess.run(["git", "-C", REPO, "log", "-1", "--format=%ct"],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                   check=True).stdout.decode().strip()
        except (OSError, subprocess.CalledProcessError):
            stamp = ""
    t = time.gmtime(int(stamp)) if stamp else time.gmtime()
    return (max(t.tm_year, 1980),) + tuple(t[1:6])


def dll_exports(data):
    """The names that a PE32+ DLL exports, in the order of its name table."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    nsections, opt_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    opt = pe + 24
    rva = struct.unpack_from("<I", data, opt + 112)[0]
    sections = [struct.unpack_from("<IIII", data, opt + opt_size + 40 * i + 8) for i in range(nsections)]

    def offset(r):
        for vsize, va, raw_size, raw in sections:
            if va <= r < va + max(vsize, raw_size):
                return raw + r - va
        raise PackageError(f"tz37.dll: RVA {r:#x} lies in no section")

    if not rva:
        raise PackageError("tz37.dll exports nothing")
    count = struct.unpack_from("<I", data, offset(rva) + 24)[0]
    names = struct.unpack_from("<I", data, offset(rva) + 32)[0]
    names = offset(names)
    found = []
    for i in range(count):
        at = offset(struct.unpack_from("<I", data, names + 4 * i)[0])
        found.append(data[at:data.index(b"\0", at)].decode("ascii"))
    return found


def sdk_readmes(version):
    """sdk/README-*.txt of the repository, with the version put in, as Windows text."""
    found = []
    for lang in ("ja", "en"):
        src = f"sdk/README-{lang}.txt"
        with open(os.path.join(REPO, src), "rb") as f:
            text = f.read().replace(b"@VERSION@", version.encode("ascii"))
        found.append((src, windows_text(text, src)))
    return found


def sdk_packages(version, wheels, nupkg, cli):
    """The wheels, the NuGet package and tz37-cli.exe, each checked for the version."""
    found = []
    for path in wheels:
        name = os.path.basename(path)
        if not re.fullmatch(rf"tz37-{re.escape(version)}-py3-none-(win_amd64|linux_x86_64)\.whl", name):
            raise PackageError(f"{name}: no wheel of tz37 {version}")
        with open(path, "rb") as f:
            found.append((f"sdk/python/{name}", f.read()))
    if nupkg:
        name = os.path.basename(nupkg)
        if name != f"Tz37.Net.{version}.nupkg":
            raise PackageError(f"{name}: not Tz37.Net.{version}.nupkg")
        with open(nupkg, "rb") as f:
            found.append((f"sdk/nuget/{name}", f.read()))
    if cli:
        with open(cli, "rb") as f:
            found.append(("sdk/tz37-cli.exe", f.read()))
    return found


def sdk_members(dll, implib):
    """The library for tool authors, in sdk/."""
    with open(dll, "rb") as f:
        dll_data = f.read()
    with open(implib, "rb") as f:
        implib_data = f.read()
    with open(os.path.join(REPO, "include/tz37/tz37.h"), "rb") as f:
        header = f.read()
    exports = dll_exports(dll_data)
    deffile = ("LIBRARY tz37.dll\r\nEXPORTS\r\n" + "".join(f"  {n}\r\n" for n in exports)).encode("ascii")
    return [("sdk/tz37.dll", dll_data), ("sdk/libtz37.dll.a", implib_data), ("sdk/tz37.def", deffile),
            ("sdk/include/tz37/tz37.h", header)]


def write_zip(path, members, date_time):
    tmp = path + ".tmp"
    with zipfile.ZipFile(tmp, "w") as z:
        for name, data in members:
            info = zipfile.ZipInfo(name, date_time)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0        # MS-DOS attributes, as Windows tools expect
            info.external_attr = 0x20     # "archive", an ordinary file
            z.writestr(info, data, compresslevel=9)
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--exe", required=True, help="the built tz37.exe (Release)")
    ap.add_argument("--dll", required=True, help="the built tz37.dll (Release, stripped)")
    ap.add_argument("--implib", required=True, help="its import library libtz37.dll.a")
    ap.add_argument("--wheel", action="append", default=[], help="a wheel for sdk/python/ (repeatable)")
    ap.add_argument("--nupkg", help="the NuGet package Tz37.Net for sdk/nuget/")
    ap.add_argument("--cli", help="the built tz37-cli.exe, the command-line tool for authors")
    ap.add_argument("--out", default=os.path.join(REPO, "dist"), help="output folder (default: dist)")
    args = ap.parse_args()
    try:
        version = project_version()
        with open(args.exe, "rb") as f:
            members = [("tz37.exe", f.read())]
        texts = {}
        for name, src in TEXT_FILES:
            with open(os.path.join(REPO, src), "rb") as f:
                texts[name] = windows_text(f.read(), src)
            members.append((name, texts[name]))
        check_versions(version, texts)
        members += sdk_members(args.dll, args.implib)
        members += sdk_readmes(version)
        members += sdk_packages(version, sorted(args.wheel), args.nupkg, args.cli)
    except (OSError, PackageError) as e:
        print(f"package: {e}", file=sys.stderr)
        return 1

    os.makedirs(args.out, exist_ok=True)
    zip_name = f"tz37-{version}-win-x64.zip"
    zip_path = os.path.join(args.out, zip_name)
    write_zip(zip_path, members, zip_time())
    with open(zip_path, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    with open(os.path.join(args.out, "SHA256SUMS"), "w", encoding="ascii", newline="\n") as f:
        f.write(f"{digest}  {zip_name}\n")

    print(f"{zip_path} ({os.path.getsize(zip_path)} bytes)")
    for name, data in members:
        print(f"  {len(data):9}  {name}")
    print(f"{os.path.join(args.out, 'SHA256SUMS')}: {digest}  {zip_name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
