#!/usr/bin/env python3
"""Checks the exports of the C interface's shared library: exactly the functions that
include/tz37/tz37.h declares with TZ37_API, no other symbol (none of the C++ library's
insides, no C++ runtime).

usage: capi_exports.py HEADER LIBRARY   (libtz37.so.N with nm, tz37.dll with MinGW's objdump)
"""
import re
import subprocess
import sys

header, library = sys.argv[1], sys.argv[2]
declared = set(re.findall(r"TZ37_API\s[^;(]*?\b(tz37_\w+)\s*\(", open(header, encoding="utf-8").read()))
if library.lower().endswith(".dll"):
    dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", library], check=True,
                          capture_output=True, text=True).stdout
    table = dump.split("[Ordinal/Name Pointer] Table", 1)
    exported = set(re.findall(r"^\s*\[\s*\d+\]\s+(\S+)\s*$", table[1], re.M)) if len(table) > 1 else set()
    imports = set(re.findall(r"DLL Name: (\S+)", dump))
    runtime = {d for d in imports if re.match(r"(libstdc|libgcc|libwinpthread)", d, re.I)}
else:
    dump = subprocess.run(["nm", "-D", "--defined-only", library], check=True,
                          capture_output=True, text=True).stdout
    exported = {line.split()[-1] for line in dump.splitlines() if line.strip()}
    runtime = set()

ok = True
if len(declared) < 50:
    print(f"only {len(declared)} functions found in {header}")
    ok = False
for name in sorted(exported - declared):
    print(f"exported but not declared: {name}")
    ok = False
for name in sorted(declared - exported):
    print(f"declared but not exported: {name}")
    ok = False
for dll in sorted(runtime):
    print(f"needs a runtime DLL: {dll}")
    ok = False
print(f"{len(exported)} exported, {len(declared)} declared")
sys.exit(0 if ok else 1)
