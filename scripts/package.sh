#!/usr/bin/env bash
# Makes the release: builds tz37.exe and tz37.dll for Windows in Release (static, stripped:
# the shared linker strips with -s, which unlike strip(1) stamps no time) and writes
# dist/tz37-<version>-win-x64.zip and dist/SHA256SUMS. The version is the CMake project's.
# The same commit gives the same bytes, whenever and wherever it is built
# (scripts/check-reproducible.sh proves it): the exe has no time stamp and no build path,
# and the zip's entries carry the last commit's time.
set -euo pipefail
cd "$(dirname "$0")/.."

# The compiler's and the zip's idea of "now"; without git, the caller's or the real time.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if commit_time=$(git log -1 --format=%ct 2>/dev/null) && [ -n "$commit_time" ]; then
    export SOURCE_DATE_EPOCH="$commit_time"
  fi
fi

cmake --preset windows -DCMAKE_BUILD_TYPE=Release -DCMAKE_SHARED_LINKER_FLAGS_RELEASE=-s >/dev/null
cmake --build --preset windows --target tz37 tz37_capi
python3 scripts/package.py --exe build/windows/src/tz37.exe --dll build/windows/src/capi/tz37.dll \
  --implib build/windows/src/capi/libtz37.dll.a --out dist
