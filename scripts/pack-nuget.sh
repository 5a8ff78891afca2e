#!/usr/bin/env bash
# Makes the NuGet package Tz37.Net (dist/Tz37.Net.<version>.nupkg) with `dotnet pack` from the
# binding's assembly and the Release builds of the native library, then gives every entry of
# the package the last commit's time, so that the same commit gives the same bytes.
# usage: scripts/pack-nuget.sh TZ37.DLL LIBTZ37.SO [OUT-FOLDER]
set -euo pipefail
[ "$#" -ge 2 ] || { echo "usage: $0 TZ37.DLL LIBTZ37.SO [OUT-FOLDER]" >&2; exit 2; }
dll="$(realpath -m "$1")"
so="$(realpath -m "$2")"
cd "$(dirname "$0")/.."
out="$(realpath -m "${3:-dist}")"
# The native files under the names the package gives them (libtz37.so.1 is a link).
native=build/nuget-native
rm -rf "$native" && mkdir -p "$native"
cp "$dll" "$native/tz37.dll"
cp -L "$so" "$native/libtz37.so"
export DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if commit_time=$(git log -1 --format=%ct 2>/dev/null) && [ -n "$commit_time" ]; then
    export SOURCE_DATE_EPOCH="$commit_time"
  fi
fi
version="$(sed -n 's/^project(tz37 VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' CMakeLists.txt)"
mkdir -p "$out"
rm -f "$out/Tz37.Net.$version.nupkg"
# A fresh build: nothing from a build with other native files or another version lingers.
rm -rf bindings/csharp/obj bindings/csharp/bin
dotnet pack bindings/csharp/Tz37.Net.csproj -c Release --nologo -v:q \
  -p:Tz37WindowsDll="$PWD/$native/tz37.dll" -p:Tz37LinuxSo="$PWD/$native/libtz37.so" -p:PackageOutputPath="$out/"
python3 scripts/normalise-zip.py "$out/Tz37.Net.$version.nupkg"
echo "$out/Tz37.Net.$version.nupkg ($(stat -c %s "$out/Tz37.Net.$version.nupkg") bytes)"
