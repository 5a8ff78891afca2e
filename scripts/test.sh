#!/usr/bin/env bash
# Builds both builds and runs every test: the native unit tests, then the Windows build's
# unit and end-to-end tests under Wine. Ends with ctest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset native >/dev/null
cmake --build --preset native
native_rc=0
ctest --preset native || native_rc=$?
[ "$native_rc" -eq 0 ] || echo "native build: some tests failed (ctest exit $native_rc)"

cmake --preset windows >/dev/null
cmake --build --preset windows
windows_rc=0
ctest --preset windows || windows_rc=$?

[ "$native_rc" -eq 0 ] && [ "$windows_rc" -eq 0 ]
