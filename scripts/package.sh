#!/usr/bin/env bash
# Makes the release: builds tz37.exe and tz37.dll for Windows in Release (static, stripped:
# the shared linker strips with -s, which unlike strip(1) stamps no time) and libtz37.so.1
# for Linux the same way; makes the Python wheels (scripts/build-wheels.py) and the NuGet
# package (scripts/pack-nuget.sh) with them; and writes dist/tz37-<version>-win-x64.zip, with
# all of these in its sdk folder, and dist/SHA256SUMS. The version is the CMake project's.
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

version="$(sed -n 's/^project(tz37 VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' CMakeLists.txt)"
cmake --preset windows -DCMAKE_BUILD_TYPE=Release -DCMAKE_SHARED_LINKER_FLAGS_RELEASE=-s >/dev/null
# The command-line tool for authors goes into sdk/ once the build has it as a target.
cli_target=""
# The list is read whole first: grep -q would close the pipe early, and make's broken pipe
# would then fail the test under pipefail.
targets="$(cmake --build --preset windows --target help)"
if grep -qE '(^|[ .])tz37[-_]cli($|[ ])' <<<"$targets"; then
  cli_target="$(grep -oE 'tz37[-_]cli' <<<"$targets" | head -n 1)"
fi
cmake --build --preset windows --target tz37 tz37_capi $cli_target
# The Linux library of the wheel and the package: the library alone, in Release, stripped.
# No build folder in the objects, as for Windows.
cmake -S . -B build/linux-release -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$PWD=. -ffile-prefix-map=$PWD/build/linux-release=build" \
  -DCMAKE_SHARED_LINKER_FLAGS_RELEASE=-s -DTZ37_BUILD_TESTS=OFF -DTZ37_BUILD_BENCH=OFF \
  -DTZ37_BUILD_APP=OFF >/dev/null
cmake --build build/linux-release --target tz37_capi -j2
dll=build/windows/src/capi/tz37.dll
so=build/linux-release/src/capi/libtz37.so.1
rm -f dist/tz37-*.whl dist/Tz37.Net.*.nupkg
python3 scripts/build-wheels.py --so "$so" --dll "$dll" --out dist
scripts/pack-nuget.sh "$dll" "$so" dist
cli_args=()
if [ -n "$cli_target" ]; then
  cli="$(find build/windows -name tz37-cli.exe -print -quit)"
  [ -n "$cli" ] || { echo "package: the target $cli_target made no tz37-cli.exe" >&2; exit 1; }
  cli_args=(--cli "$cli")
fi
python3 scripts/package.py --exe build/windows/src/tz37.exe --dll "$dll" \
  --implib build/windows/src/capi/libtz37.dll.a \
  --wheel "dist/tz37-$version-py3-none-win_amd64.whl" \
  --wheel "dist/tz37-$version-py3-none-linux_x86_64.whl" \
  --nupkg "dist/Tz37.Net.$version.nupkg" "${cli_args[@]}" --out dist
