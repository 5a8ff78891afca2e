#!/usr/bin/env python3
"""Writes the Python package as wheels that pip installs as they are, with the shared library
inside the package folder, where the package looks first:

  dist/tz37-<version>-py3-none-linux_x86_64.whl   with libtz37.so.1
  dist/tz37-<version>-py3-none-win_amd64.whl      with tz37.dll

A wheel is a zip with the package's files and a dist-info folder (METADATA, WHEEL, RECORD),
so the standard library makes it: no setuptools, no network. Every file of
bindings/python/tz37/ goes in (generated ones too), but compiled Python and any shared
library left there by a developer. The version is the CMake project's; the package's
__version__ and pyproject.toml must say the same. The same commit gives the same bytes:
entries sorted, the last commit's time on each.

usage: build-wheels.py --so LIBTZ37.SO.1 --dll TZ37.DLL [--out dist]
       build-wheels.py --so LIBTZ37.SO.1   (the Linux wheel alone)
"""
import argparse
import base64
import hashlib
import os
import re
import sys
import tomllib
import zipfile

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from package import zip_time  # noqa: E402  the release zip's own clock, one rule for every archive
PYTHON = os.path.join(REPO, "bindings", "python")
PACKAGE = os.path.join(PYTHON, "tz37")
# What is never taken from the package folder: the build's own library is put in instead.
LEFT_OUT = re.compile(r"(^|/)__pycache__(/|$)|\.py[co]$|\.so(\.[0-9]+)*$|\.dll$|\.pyd$")
PLATFORMS = {"linux_x86_64": "libtz37.so.1", "win_amd64": "tz37.dll"}


class WheelError(Exception):
    pass


def project_version():
    with open(os.path.join(REPO, "CMakeLists.txt"), encoding="utf-8") as f:
        m = re.search(r"^project\(tz37 VERSION ([0-9]+\.[0-9]+\.[0-9]+)\b", f.read(), re.M)
    if not m:
        raise WheelError("CMakeLists.txt: no 'project(tz37 VERSION x.y.z' line")
    return m.group(1)


def package_version():
    """__version__ as the package's __init__.py assigns it, read without importing it."""
    with open(os.path.join(PACKAGE, "__init__.py"), encoding="utf-8") as f:
        m = re.search(r"^__version__\s*(?::\s*str\s*)?=\s*['\"]([^'\"]+)['\"]", f.read(), re.M)
    return m.group(1) if m else None


def package_files():
    """(name in the wheel, bytes) of every file of the package folder, sorted."""
    found = []
    for folder, dirs, files in os.walk(PACKAGE):
        dirs.sort()
        for f in sorted(files):
            path = os.path.join(folder, f)
            name = "tz37/" + os.path.relpath(path, PACKAGE).replace(os.sep, "/")
            if LEFT_OUT.search(name):
                continue
            with open(path, "rb") as fh:
                found.append((name, fh.read()))
    if not any(n == "tz37/__init__.py" for n, _ in found):
        raise WheelError(f"{PACKAGE}: no __init__.py")
    return sorted(found)


def metadata(version):
    with open(os.path.join(PYTHON, "pyproject.toml"), "rb") as f:
        project = tomllib.load(f)["project"]
    if project.get("version") != version:
        raise WheelError(f"bindings/python/pyproject.toml: version {project.get('version')}, "
                         f"the project's {version}")
    with open(os.path.join(PYTHON, project.get("readme", "README.md")), encoding="utf-8") as f:
        readme = f.read()
    lines = ["Metadata-Version: 2.1", f"Name: {project['name']}", f"Version: {version}",
             f"Summary: {project['description']}"]
    if "license" in project and "text" in project["license"]:
        lines.append(f"License: {project['license']['text']}")
    lines += [f"Classifier: {c}" for c in project.get("classifiers", [])]
    if "requires-python" in project:
        lines.append(f"Requires-Python: {project['requires-python']}")
    lines.append("Description-Content-Type: text/markdown; charset=UTF-8")
    # The description is the body: after one empty line, as it stands.
    return ("\n".join(lines) + "\n\n" + readme).encode("utf-8")


def record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}"


def write_wheel(out, version, platform, library, files, meta, date_time):
    name = f"tz37-{version}-py3-none-{platform}.whl"
    info = f"tz37-{version}.dist-info"
    wheel = ("Wheel-Version: 1.0\nGenerator: tz37 scripts/build-wheels.py\nRoot-Is-Purelib: false\n"
             f"Tag: py3-none-{platform}\n").encode("ascii")
    with open(os.path.join(REPO, "LICENSE"), "rb") as f:
        licence = f.read()
    with open(library, "rb") as f:
        members = sorted(files + [("tz37/" + PLATFORMS[platform], f.read())])
    # dist-info last, RECORD last of all, as installers expect.
    members += [(f"{info}/LICENSE", licence), (f"{info}/METADATA", meta), (f"{info}/WHEEL", wheel)]
    record = "".join(record_line(n, d) + "\n" for n, d in members) + f"{info}/RECORD,,\n"
    members.append((f"{info}/RECORD", record.encode("utf-8")))

    path = os.path.join(out, name)
    tmp = path + ".tmp"
    with zipfile.ZipFile(tmp, "w") as z:
        for member, data in members:
            zi = zipfile.ZipInfo(member, date_time)
            zi.compress_type = zipfile.ZIP_DEFLATED
            zi.create_system = 3  # Unix, so that the mode bits below are read
            executable = member.endswith((".so.1", ".dll"))
            zi.external_attr = (0o100755 if executable else 0o100644) << 16
            z.writestr(zi, data, compresslevel=9)
    os.replace(tmp, path)
    return path


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--so", help="the Linux shared library libtz37.so.1 (Release, stripped)")
    ap.add_argument("--dll", help="the Windows tz37.dll (Release, stripped)")
    ap.add_argument("--out", default=os.path.join(REPO, "dist"), help="output folder (default: dist)")
    args = ap.parse_args()
    if not args.so and not args.dll:
        ap.error("give --so, --dll or both")
    try:
        version = project_version()
        pv = package_version()
        if pv != version:
            raise WheelError(f"bindings/python/tz37/__init__.py: __version__ {pv}, the project's {version}")
        files, meta, when = package_files(), metadata(version), zip_time()
        os.makedirs(args.out, exist_ok=True)
        for platform, library in (("linux_x86_64", args.so), ("win_amd64", args.dll)):
            if library:
                path = write_wheel(args.out, version, platform, library, files, meta, when)
                print(f"{path} ({os.path.getsize(path)} bytes)")
    except (OSError, WheelError, KeyError, tomllib.TOMLDecodeError) as e:
        print(f"build-wheels: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
