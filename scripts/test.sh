#!/usr/bin/env bash
# Builds both builds and runs every test: the API reference's Doxygen check; the native unit
# tests; the release package, its check and its reproducibility (two more builds of the
# commit, from clones); the examples and the guides' code built against both builds'
# installs; the Python package and its example tools; the Windows build's unit tests and
# end-to-end tests under Wine, the latter driving the tz37.exe taken out of the release zip,
# the file users download; then the exchange library as a package, built into an outside
# tool four ways (tests/consumer/run.sh); the packages for authors: the Python wheels checked
# and installed into a fresh venv, the example tools run from it (tests/package/check_dist.py),
# the C# binding's xunit tests (dotnet test), and the NuGet package used by a C# project
# outside the tree, on Linux and, published for win-x64, under Wine
# (tests/consumer-dotnet/run.sh); and
# the unit, end-to-end and outside-tool tests once more from a copy of the tree in a folder
# with a space and Japanese in its path (scripts/test-odd-path.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

# The API reference: any Doxygen warning, an undocumented public name included, fails.
docs_rc=0
scripts/docs.sh --check || docs_rc=$?
[ "$docs_rc" -eq 0 ] || echo "API reference: Doxygen warned (exit $docs_rc)"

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
# The same commit must give the same release from another folder at another time.
repro_rc=0
scripts/check-reproducible.sh || repro_rc=$?
[ "$repro_rc" -eq 0 ] || echo "release package: not reproducible (exit $repro_rc)"
unpacked="$PWD/build/windows/release-unpacked"
rm -rf "$unpacked"
python3 -m zipfile -e "$zip" "$unpacked"

examples_rc=0
examples/run-tests.sh || examples_rc=$?

# The Python package against the native build's shared library, with its example tools
# against the C++ ones just built. pytest's exit 5 means that no test ran: a failure too.
python_rc=0
py=/usr/bin/python3
[ -x "$py" ] || py=python3
TZ37_LIBRARY="$PWD/build/native/src/capi/libtz37.so.1" "$py" -m pytest -q -p no:cacheprovider \
  bindings/python/tests || python_rc=$?
[ "$python_rc" -ne 5 ] || echo "Python package: pytest collected no test"
[ "$python_rc" -eq 0 ] || echo "Python package: some tests failed (pytest exit $python_rc)"

# The C# binding's own tests, with xunit, when its test project is there.
dotnet_rc=0
for proj in bindings/csharp/tests/*.csproj; do
  [ -f "$proj" ] || continue
  DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 dotnet test "$proj" --nologo || dotnet_rc=$?
done
[ "$dotnet_rc" -eq 0 ] || echo "C# binding: dotnet test failed (exit $dotnet_rc)"

# The wheels and the NuGet package as authors get them, against the C++ examples just built.
dist_rc=0
python3 tests/package/check_dist.py dist --examples build/examples/native || dist_rc=$?
[ "$dist_rc" -eq 0 ] || echo "wheels and NuGet package: the check failed (exit $dist_rc)"
consumer_dotnet_rc=0
tests/consumer-dotnet/run.sh || consumer_dotnet_rc=$?
[ "$consumer_dotnet_rc" -eq 0 ] || echo "NuGet package: the outside C# tools failed (exit $consumer_dotnet_rc)"

windows_rc=0
TZ37_EXE="$unpacked/tz37.exe" ctest --preset windows || windows_rc=$?

consumer_rc=0
tests/consumer/run.sh || consumer_rc=$?
[ "$consumer_rc" -eq 0 ] || echo "library package: the outside tool failed (exit $consumer_rc)"

odd_path_rc=0
scripts/test-odd-path.sh || odd_path_rc=$?
[ "$odd_path_rc" -eq 0 ] || echo "tests from a folder with a space and Japanese: some failed (exit $odd_path_rc)"

[ "$native_rc" -eq 0 ] && [ "$package_rc" -eq 0 ] && [ "$repro_rc" -eq 0 ] &&
  [ "$examples_rc" -eq 0 ] && [ "$windows_rc" -eq 0 ] && [ "$odd_path_rc" -eq 0 ] &&
  [ "$consumer_rc" -eq 0 ] && [ "$python_rc" -eq 0 ] &&
  [ "$docs_rc" -eq 0 ] && [ "$dotnet_rc" -eq 0 ] && [ "$dist_rc" -eq 0 ] &&
  [ "$consumer_dotnet_rc" -eq 0 ]
