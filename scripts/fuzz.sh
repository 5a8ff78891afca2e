#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, ASan and UBSan) and runs every fuzz target for
# SECONDS each (default 300), one after another on one core. Each target starts from its
# seeds in tests/fuzz/; what it learns goes to a scratch copy, never into the repository.
# A target that finds a fault stops the script with its crash input in the scratch folder.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-300}"

# clang and its fuzzer runtime are needed here only, so they are not part of setup.sh.
if ! command -v clang++ >/dev/null || ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "fuzz.sh: clang and libclang-rt-dev are missing; install them as root" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends clang libclang-rt-dev
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target reader_fuzz reader_file_fuzz api_fuzz capi_fuzz

# UBSan is built recoverable; a finding must stop the run like any other.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
root="$PWD"
work="$(mktemp -d "${TMPDIR:-/tmp}/tz37-fuzz.XXXXXX")"
echo "fuzz.sh: corpora, logs and findings in $work"
run() {
  local target="$1" seeds="$root/$2" dict="$root/$3" dir="$work/$1"
  mkdir -p "$dir/corpus" "$dir/findings"
  cp "$seeds"/* "$dir/corpus/"
  echo "fuzz.sh: $target for ${seconds}s"
  # One job on one worker: the fuzzer's own log, fuzz-0.log, goes to the target's folder.
  local rc=0
  (cd "$dir" && "$root/build/fuzz/tests/fuzz/$target" corpus -dict="$dict" \
     -max_total_time="$seconds" -jobs=1 -workers=1 -print_final_stats=1 \
     -artifact_prefix="$dir/findings/") >/dev/null 2>&1 || rc=$?
  grep -E "^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::number_of_executed_units|^stat::peak_rss|ERROR|runtime error|^(api|capi|reader|reader_file)_fuzz:" \
    "$dir/fuzz-0.log" || true
  # A slow input is no fault (S_EntAllp polls Escape once per polyline number up to the
  # highest, so a caller's huge polyline number costs time by design); it is only listed.
  if compgen -G "$dir/findings/slow-unit-*" >/dev/null; then
    echo "fuzz.sh: $target: slow inputs (not faults) in $dir/findings"
  fi
  if [ "$rc" -ne 0 ] || compgen -G "$dir/findings/[!s]*" >/dev/null; then
    echo "fuzz.sh: $target found a fault; input and log in $dir" >&2
    exit 1
  fi
}
run reader_fuzz tests/fuzz/corpus tests/fuzz/reader.dict
run reader_file_fuzz tests/fuzz/corpus tests/fuzz/reader.dict
run api_fuzz tests/fuzz/api_corpus tests/fuzz/api.dict
run capi_fuzz tests/fuzz/capi_corpus tests/fuzz/reader.dict
echo "fuzz.sh: every target ran ${seconds}s without a finding"
