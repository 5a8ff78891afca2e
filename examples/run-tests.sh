#!/usr/bin/env bash
# Builds every example as an outside project against an installed tz37 and runs its test:
# natively with g++, and cross-built with MinGW-w64 and run under Wine (all of them are
# Windows tools for the host). The C# versions of move and delete-texts run under Mono. Then compiles every C++ block of the library guides against
# the same install. Ends with the line "examples: N passed, M failed"; exits non-zero when
# anything failed.
#
# tz37 is installed from the preset builds build/native and build/windows when they exist
# (scripts/test.sh makes them), otherwise from lean builds of the library alone. Given
# TZ37_NATIVE_PREFIX or TZ37_MINGW_PREFIX, that install is used instead.
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
work="$root/build/examples"
examples=(recolour frame template move delete-texts relayer)
passed=0
failed=0

# step NAME COMMAND...: runs COMMAND with its output in a log, and counts it.
step() {
  local name="$1"
  shift
  local log="$work/log/$name.log"
  if "$@" >"$log" 2>&1; then
    passed=$((passed + 1))
    echo "ok    $name"
  else
    failed=$((failed + 1))
    echo "FAIL  $name (log: $log)"
    tail -n 25 "$log" | sed 's/^/      /'
  fi
}

# The C interface's shared library, when the build makes it: the install takes it along.
shared_target() {
  grep -q '^TZ37_BUILD_SHARED:BOOL=ON' "$1/CMakeCache.txt" && echo tz37_capi
}
# install_tz37 PRESET PREFIX [CMAKE ARGS...]: the library alone, installed into PREFIX.
install_tz37() {
  local preset="$1" prefix="$2"
  shift 2
  local build="$root/build/$preset"
  if [ ! -f "$build/CMakeCache.txt" ]; then
    build="$work/lib-$preset"
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTZ37_BUILD_TESTS=OFF \
      -DTZ37_BUILD_BENCH=OFF -DTZ37_BUILD_APP=OFF "$@" || return 1
  fi
  cmake --build "$build" -j2 --target tz37_exchange $(shared_target "$build") && cmake --install "$build" --prefix "$prefix"
}

native_prefix="${TZ37_NATIVE_PREFIX:-$work/prefix-native}"
mingw_prefix="${TZ37_MINGW_PREFIX:-$work/prefix-mingw}"
# Fresh installs and builds every time, so that nothing removed from tz37 lingers.
rm -rf "$work/log" "$work/native" "$work/mingw" "$work/prefix-native" "$work/prefix-mingw"
mkdir -p "$work/log"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
[ -n "${TZ37_NATIVE_PREFIX:-}" ] || step "install tz37 (native)" install_tz37 native "$native_prefix"
[ -n "${TZ37_MINGW_PREFIX:-}" ] ||
  step "install tz37 (MinGW)" install_tz37 windows "$mingw_prefix" -DCMAKE_TOOLCHAIN_FILE="$toolchain"

# build_example_at SOURCE BUILD PREFIX [CMAKE ARGS...]
build_example_at() {
  local source="$1" build="$2" prefix="$3"
  shift 3
  cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" "$@" &&
    cmake --build "$build" -j2
}
# build_example NAME KIND PREFIX [CMAKE ARGS...]
build_example() {
  build_example_at "$root/examples/$1" "$work/$2/$1" "${@:3}"
}

program() {  # the executable an example builds
  case "$1" in template) echo mytool ;; *) echo "$1" ;; esac
}

for name in "${examples[@]}"; do
  step "$name: build (g++)" build_example "$name" native "$native_prefix" -DCMAKE_CXX_COMPILER=g++ &&
    step "$name: test (g++)" python3 "$root/examples/$name/test.py" \
      "$work/native/$name/$(program "$name")"
done

# The C# binding (bindings/csharp) under Mono, against the native shared library of the
# same tree (its own tests run with dotnet test, bindings/csharp/tests): the C# move and delete-texts through the C++ examples'
# tests and compared with the C++ builds, byte for byte, on the project's exchange files.
# The binding's source is compiled into each program; Mono finds libtz37.so of the native
# install (else of the native build) through LD_LIBRARY_PATH.
csharp="$work/csharp"
mono_run="$work/mono-run.sh"
capi_lib=""
csharp_build() {
  local lib build="$root/build/native"
  lib="$(find "$native_prefix" -name 'libtz37.so' -print -quit 2>/dev/null)"
  if [ -z "$lib" ]; then
    [ -f "$build/CMakeCache.txt" ] || build="$work/lib-native"
    cmake --build "$build" -j2 --target tz37_capi || return 1
    lib="$(find "$build" -name 'libtz37.so' -print -quit)"
  fi
  [ -n "$lib" ] || { echo "no libtz37.so in $native_prefix or $build"; return 1; }
  echo "C# against $lib"
  capi_lib="$lib"
  printf '#!/bin/sh\nLD_LIBRARY_PATH="%s" exec mono "$@"\n' "$(dirname "$lib")" >"$mono_run"
  chmod +x "$mono_run"
  local cs="$root/bindings/csharp" ex="$root/bindings/csharp/examples"
  # The binding is its .cs files (the generated ones included), compiled into each program.
  mkdir -p "$csharp" &&
    mcs -nologo -warnaserror -target:library -out:"$csharp/Tz37.Net.dll" "$cs"/*.cs &&
    mcs -nologo -warnaserror -out:"$csharp/move.exe" "$cs"/*.cs "$ex/ExampleTool.cs" "$ex/Move.cs" &&
    mcs -nologo -warnaserror -out:"$csharp/delete-texts.exe" "$cs"/*.cs "$ex/ExampleTool.cs" "$ex/DeleteTexts.cs"
}
if step "C#: build (mcs)" csharp_build; then
  for name in move delete-texts; do
    step "$name: test (C#, mono)" python3 "$root/examples/$name/test.py" "$csharp/$name.exe" "$mono_run"
    [ -x "$work/native/$name/$name" ] &&
      step "$name: C# and C++ give the same bytes" python3 "$root/bindings/csharp/same_bytes.py" \
        "$name" "$work/native/$name/$name" "$csharp/$name.exe" "$mono_run"
  done
  # The guides' Python and C# tools, run as the guides give them.
  step "guides: run every Python and C# block" python3 "$root/examples/guide-bindings-blocks.py" \
    "$work/native/guides-bindings" "$capi_lib" "$root/docs/library-en.md" "$root/docs/library-ja.md"
fi

# The guides' C++ blocks: each built as a program of one outside project, and run on the
# sample selection (a block that is a whole program runs as it is).
guide_blocks() {
  python3 "$root/examples/guide-blocks.py" "$work/native/guides" \
    "$root/docs/library-en.md" "$root/docs/library-ja.md" &&
    build_example_at "$work/native/guides" "$work/native/guides-build" "$native_prefix" \
      -DCMAKE_CXX_COMPILER=g++
}
run_guide_blocks() {
  local run="$work/native/guides-run" beside="$work/native/guides-build/ZAR_TEMP.TXT" prog code
  local rc=0
  mkdir -p "$run"
  for prog in "$work/native/guides-build"/library_*; do
    [ -x "$prog" ] || continue
    # A whole program reads ZAR_TEMP.TXT in its working folder, as the recipes say, or
    # beside itself, as the quick start finds it with the tool kit.
    cp "$root/samples/ZAR_TEMP.TXT" "$run/ZAR_TEMP.TXT"
    cp "$root/samples/ZAR_TEMP.TXT" "$beside"
    code=0
    (cd "$run" && "$prog" "$root/samples/ZAR_TEMP.TXT" "$run/answer.zar") || code=$?
    # A program that refuses (exit 4; the sample holds a block insertion) must leave the
    # file it refused as the host wrote it.
    if [ "$code" -eq 4 ] && cmp -s "$root/samples/ZAR_TEMP.TXT" "$beside" &&
      cmp -s "$root/samples/ZAR_TEMP.TXT" "$run/ZAR_TEMP.TXT"; then
      code=0
    fi
    [ "$code" -eq 0 ] || { echo "$(basename "$prog") failed (exit $code)"; rc=1; }
  done
  rm -f "$beside"
  return "$rc"
}
step "guides: build every C++ block" guide_blocks &&
  step "guides: run every C++ block" run_guide_blocks

# Under Wine: one prefix of our own, and one wineserver kept alive for all the runs (a
# server per run costs seconds each).
wine_run="$work/wine-run.sh"
cat >"$wine_run" <<WRAP
#!/bin/sh
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
exec wine "\$@"
WRAP
chmod +x "$wine_run"
start_wine() {
  export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    LANG=ja_JP.UTF-8 wineboot -i && wineserver -w
  fi
  wineserver -p
}
stop_wine() { WINEPREFIX="$work/wineprefix" wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT

# The host starts the exe on its own: it must need no runtime DLL beside it.
no_runtime_dlls() {
  local dlls
  dlls="$(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p')" || return 1
  echo "$dlls"
  ! grep -qiE 'libstdc|libgcc|winpthread' <<<"$dlls"
}

step "Wine prefix" start_wine
for name in "${examples[@]}"; do
  exe="$work/mingw/$name/$(program "$name").exe"
  step "$name: build (MinGW)" build_example "$name" mingw "$mingw_prefix" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" &&
    step "$name: self-contained exe" no_runtime_dlls "$exe" &&
    step "$name: test (Wine)" python3 "$root/examples/$name/test.py" "$exe" "$wine_run"
done
stop_wine

echo "examples: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
