#!/bin/bash
# The C# colour swap (ColourSwap.cs) against the C++ example recolour on one generated
# drawing, side by side in one hyperfine run; each run on a fresh copy of the file.
#
#   bench/csharp/run.sh [ENTITIES] [RUNS]      (default 1000000 entities, 5 runs)
#
# Builds what it needs from this tree into build/bench-csharp: the shared library and the
# exchange library (build/native), bench/hostgen, the example recolour, ColourSwap (Release).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
n="${1:-1000000}" runs="${2:-5}"
out="$root/build/bench-csharp"
mkdir -p "$out"
[ -f "$root/build/native/CMakeCache.txt" ] || cmake --preset native -S "$root" >/dev/null
cmake --build "$root/build/native" -j2 --target tz37_capi tz37_exchange tz37_platform tz37_util >/dev/null
cmake --install "$root/build/native" --prefix "$out/prefix" >/dev/null
g++ -O2 -std=c++20 -I"$root/bench" -I"$root/src" -I"$root/include" "$root/bench/hostgen.cpp" \
  "$root/build/native/src/libtz37_platform.a" "$root/build/native/src/libtz37_util.a" -o "$out/hostgen"
cmake -S "$root/examples/recolour" -B "$out/recolour" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$out/prefix" >/dev/null
cmake --build "$out/recolour" -j2 >/dev/null
dotnet build "$root/bench/csharp/ColourSwap.csproj" -c Release -nologo -v q -o "$out/cs" >/dev/null
lib="$(find "$root/build/native/src/capi" -name 'libtz37.so' -print -quit)"
"$out/hostgen" "$n" "$out/drawing.zar"
export TZ37_LIBRARY="$lib"
hyperfine --warmup 1 --runs "$runs" \
  --prepare "cp '$out/drawing.zar' '$out/cpp.zar'" -n "C++ recolour" "'$out/recolour/recolour' '$out/cpp.zar'" \
  --prepare "cp '$out/drawing.zar' '$out/cs.zar'" -n "C# colour swap" "'$out/cs/ColourSwap' '$out/cs.zar'"
