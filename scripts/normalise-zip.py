#!/usr/bin/env python3
"""Rewrites a zip (a .nupkg) in place with every entry's time set to the last commit's
(SOURCE_DATE_EPOCH when set), its entries in name order and each compressed the same way,
so that the same inputs give the same bytes whenever the zip was written. What the entries
hold is not changed.

usage: normalise-zip.py FILE...
"""
import os
import sys
import zipfile

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from package import zip_time  # noqa: E402  the release zip's own clock, one rule for every archive


def normalise(path, date_time):
    with zipfile.ZipFile(path) as z:
        members = [(i.filename, z.read(i)) for i in z.infolist()]
    names = [n for n, _ in members]
    if len(set(names)) != len(names):
        raise ValueError(f"{path}: an entry name twice")
    tmp = path + ".tmp"
    with zipfile.ZipFile(tmp, "w") as z:
        for name, data in sorted(members):
            info = zipfile.ZipInfo(name, date_time)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0
            info.external_attr = 0x20 if not name.endswith("/") else 0x10
            z.writestr(info, data, compresslevel=9)
    os.replace(tmp, path)


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    when = zip_time()
    for path in sys.argv[1:]:
        normalise(path, when)
    return 0


if __name__ == "__main__":
    sys.exit(main())
