#!/usr/bin/env bash
# Makes the release: builds tz37.exe for Windows in Release (static, stripped) and writes
# dist/tz37-<version>-win-x64.zip and dist/SHA256SUMS. The version is the CMake project's.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset windows -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build --preset windows --target tz37
python3 scripts/package.py --exe build/windows/src/tz37.exe --out dist
