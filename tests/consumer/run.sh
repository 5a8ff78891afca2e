#!/usr/bin/env bash
# Builds the outside tool of this folder against tz37 the ways a tool author would, and
# checks that each build writes the same bytes as the one built in-tree:
#   1. find_package against a fresh install, g++;
#   2. pkg-config against the same install, clang++;
#   3. find_package against an install of the MinGW build, cross-built with -static, run
#      under Wine, importing no libstdc++/libgcc/winpthread DLL;
#   4. add_subdirectory of the source tree, without GoogleTest and without our tests.
# Then each public header on its own under strict warnings (g++ and clang++), and no
# function of the installed archives at global scope but TJGdata's and the records' members.
# Needs the native and windows preset builds (scripts/test.sh makes them first).
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
work=$(mktemp -d "$root/build/consumer.XXXXXX")
trap 'rm -rf "$work"' EXIT
fixtures=(tests/data/reader/drawing_utf8_bom.txt tests/data/reader/drawing_sjis.txt)
strict=(-std=c++20 -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Werror)
passed=0
failed=0
pass() { echo "PASS $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1: $2"; failed=$((failed + 1)); }
quiet() { "$@" >>"$work/log" 2>&1 || { tail -20 "$work/log"; return 1; }; }

# The in-tree build's output for each fixture: the reference.
quiet cmake --build build/native --target consumer_intree || exit 1
quiet cmake --build build/windows --target consumer_intree || exit 1
for f in "${fixtures[@]}"; do
  n=$(basename "$f" .txt)
  quiet build/native/tests/consumer_intree "$f" "$work/ref-native-$n.txt" || exit 1
  quiet build/windows/wine-run.sh build/windows/tests/consumer_intree.exe "Z:$root/$f" \
    "Z:$work/ref-windows-$n.txt" || exit 1
done

# Runs a consumer build on every fixture; $1 names the way, $2 the reference (native or
# windows), the rest the command before the two file arguments; $path_prefix goes before
# each path (Z: under Wine).
path_prefix=""
check_outputs() {
  local way=$1 ref=$2
  shift 2
  local f n out
  for f in "${fixtures[@]}"; do
    n=$(basename "$f" .txt)
    out="$work/$way-$n.txt"
    if ! out_line=$("$@" "$path_prefix$root/$f" "$path_prefix$out" 2>>"$work/log"); then
      fail "$way" "the tool failed on $f"
      return
    fi
    if [[ "$out_line" != *"distance 5.0, rgb 66051"* ]]; then
      fail "$way" "the tool's own Distance/MakeRGB were not the ones called: $out_line"
      return
    fi
    if ! cmp -s "$out" "$work/ref-$ref-$n.txt"; then
      fail "$way" "output for $f differs from the in-tree build's"
      return
    fi
  done
  pass "$way"
}

# --- 1. find_package, g++ ----------------------------------------------------------------
native_prefix="$work/prefix-native"
quiet cmake --install build/native --prefix "$native_prefix" || exit 1
if quiet cmake -S tests/consumer -B "$work/find-gxx" -DCMAKE_CXX_COMPILER=g++ \
     -DCMAKE_PREFIX_PATH="$native_prefix" && quiet cmake --build "$work/find-gxx"; then
  check_outputs "find_package g++" native "$work/find-gxx/consumer"
else
  fail "find_package g++" "configure or build failed"
fi

# --- 2. pkg-config, clang++ --------------------------------------------------------------
# pkg-config quotes for a shell (a space or a non-ASCII byte of the path behind a backslash),
# so its words are read as a shell reads them, as a Makefile's shell would.
if pc=$(PKG_CONFIG_PATH="$native_prefix/lib/pkgconfig" pkg-config --cflags --libs tz37-exchange) &&
   eval "flags=($pc)" &&
   quiet clang++ "${strict[@]}" tests/consumer/consumer.cpp "${flags[@]}" -o "$work/pc-clang"; then
  check_outputs "pkg-config clang++" native "$work/pc-clang"
else
  fail "pkg-config clang++" "pkg-config or the build failed"
fi

# --- 3. find_package, MinGW, under Wine --------------------------------------------------
win_prefix="$work/prefix-windows"
if quiet cmake --install build/windows --prefix "$win_prefix" &&
   quiet cmake -S tests/consumer -B "$work/find-mingw" -DCMAKE_BUILD_TYPE=Release \
     -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_PREFIX_PATH="$win_prefix" &&
   quiet cmake --build "$work/find-mingw"; then
  dlls=$(x86_64-w64-mingw32-objdump -p "$work/find-mingw/consumer.exe" | awk '/DLL Name/ {print $3}')
  if grep -qiE 'libstdc|libgcc|winpthread' <<<"$dlls"; then
    fail "find_package MinGW" "the exe needs runtime DLLs: $(tr '\n' ' ' <<<"$dlls")"
  else
    path_prefix="Z:"
    check_outputs "find_package MinGW" windows build/windows/wine-run.sh "$work/find-mingw/consumer.exe"
    path_prefix=""
  fi
else
  fail "find_package MinGW" "install, configure or build failed"
fi

# --- 4. add_subdirectory, no GoogleTest ---------------------------------------------------
if quiet cmake -S tests/consumer -B "$work/subdir" -DCMAKE_CXX_COMPILER=g++ \
     -DTZ37_SOURCE_DIR="$root" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON &&
   quiet cmake --build "$work/subdir"; then
  # Only the library came along: no test, benchmark or program target, no test in ctest.
  extra=$(cmake --build "$work/subdir" --target help | grep -E '_test|_bench|_fuzz|tz37_app|forms' || true)
  tests=$(cd "$work/subdir" && ctest -N | awk '/Total Tests:/ {print $3}')
  if [ -n "$extra" ] || [ "${tests:-0}" != 0 ]; then
    fail "add_subdirectory" "tz37 brought more than the library: ${extra//$'\n'/ } (tests: $tests)"
  else
    check_outputs "add_subdirectory" native "$work/subdir/consumer"
  fi
else
  fail "add_subdirectory" "configure or build failed"
fi

# --- Public headers on their own ---------------------------------------------------------
headers=$(cd "$native_prefix/include" && find tz37 -name '*.h' | sort)
bad=""
for cxx in g++ clang++; do
  for h in $headers; do
    echo "#include <$h>" | "$cxx" "${strict[@]}" -I"$native_prefix/include" -x c++ -fsyntax-only - \
      >>"$work/log" 2>&1 || bad+=" $cxx:$h"
  done
done
if [ -z "$bad" ]; then pass "public headers alone ($(wc -w <<<"$headers") headers, g++ and clang++)"
else fail "public headers alone" "warnings or errors in$bad"; fi

# --- Nothing at global scope in the installed archives -------------------------------------
# Every defined external function must sit in a namespace or be a member of TJGdata or of a
# TZar... record; a global one would clash with a tool's own function of that name. Read on
# the mangled names: a nested name begins "_ZN" and the length-prefixed name of its scope,
# a function at global scope "_Z" and a digit, a C function not with "_Z" at all; "_ZZ" starts
# an entity local to a function (a class inside a function of std::filesystem), scoped by it.
scopes='St|3zar|4tz37|8platform|9__gnu_cxx|12_GLOBAL__N_1|7TJGdata|[0-9]+TZar[A-Za-z0-9_]*'
global=""
for pair in "nm:$native_prefix" "x86_64-w64-mingw32-nm:$win_prefix"; do
  tool=${pair%%:*}
  prefix=${pair#*:}
  for a in "$prefix"/lib/libtz37_*.a; do
    [ -f "$a" ] || continue
    found=$("$tool" --defined-only -g "$a" 2>/dev/null |
      awk '$2 == "T" || $2 == "W" { print $3 }' |
      grep -vE "^_ZZ?N[KRO]*($scopes)|^_ZZ?St|^_ZT[VISTHWhvc]|^_ZGV" | c++filt | sort -u)
    [ -n "$found" ] && global+=" $(basename "$a"): ${found//$'\n'/; }"
  done
done
n_archives=$(ls "$native_prefix"/lib/libtz37_*.a "$win_prefix"/lib/libtz37_*.a 2>/dev/null | wc -l)
if [ -z "$global" ] && [ "$n_archives" -ge 6 ]; then pass "no global functions ($n_archives archives)"
else fail "no global functions" "${global:-only $n_archives archives}"; fi

echo "consumer: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
