#!/usr/bin/env bash
# Builds both builds and runs every test: the native unit tests; the release package and its
# check; the examples and the guides' code built against both builds' installs; the Windows
# build's unit tests and end-to-end tests under Wine, the latter driving the tz37.exe taken
# out of the release zip, the file users download; then the exchange library as a package,
# built into an outside tool four ways (tests/consumer/run.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset native >/dev/null
cmake --build --preset native
native_rc=0
ctest --preset native || native_rc=$?
[ "$native_rc" -eq 0 ] || echo "native build: some tests failed (ctest exit $native_rc)"

cmake --preset windows >/dev/null
cmake --build --preset windows

scripts/package.sh
zip="dist/$(awk '{print $2}' dist/SHA256SUMS)"
package_rc=0
python3 tests/package/check_package.py "$zip" || package_rc=$?
[ "$package_rc" -eq 0 ] || echo "release package: the check failed (exit $package_rc)"
unpacked="$PWD/build/windows/release-unpacked"
rm -rf "$unpacked"
python3 -m zipfile -e "$zip" "$unpacked"

examples_rc=0
examples/run-tests.sh || examples_rc=$?

windows_rc=0
TZ37_EXE="$unpacked/tz37.exe" ctest --preset windows || windows_rc=$?

consumer_rc=0
tests/consumer/run.sh || consumer_rc=$?

[ "$native_rc" -eq 0 ] && [ "$package_rc" -eq 0 ] && [ "$examples_rc" -eq 0 ] &&
  [ "$windows_rc" -eq 0 ] && [ "$consumer_rc" -eq 0 ]
