#!/usr/bin/env bash
# The whole job against its floor, in fresh processes, side by side in one run.
#   scripts/bench-job.sh [ENTITIES...]      (default: 1000000)
# For each size it writes the benchmark drawing (bench/hostgen), then runs, interleaved and
# three times each, the dialog's whole job headless (bench/job_native: read, recolour,
# write) and the floor program (bench/job_floor) under /usr/bin/time, and prints the best
# time, peak resident memory and minor page faults of each, with their ratios and the
# cost per entity. With hyperfine installed, its timing of the same two commands follows.
# Builds the three programs in the native preset first.
set -euo pipefail
cd "$(dirname "$0")/.."

sizes=("$@")
[ "${#sizes[@]}" -gt 0 ] || sizes=(1000000)
runs=${RUNS:-3}

cmake --preset native >/dev/null
cmake --build --preset native --target hostgen job_native job_floor >/dev/null
bin=build/native/bench

work=$(mktemp -d "${TMPDIR:-/tmp}/tz37-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/drawings" "$work/job"

# Prints "seconds peak_KiB minor_faults" of one run.
measure() {
  /usr/bin/time -f "%e %M %R" -o "$work/time.txt" "$@" >/dev/null
  cat "$work/time.txt"
}

# Best (smallest) of each column over the runs in file $1.
best() { awk 'NR==1{t=$1;m=$2;f=$3} {if($1<t)t=$1; if($2<m)m=$2; if($3<f)f=$3} END{print t, m, f}' "$1"; }

printf '%-9s %-6s %8s %10s %10s %12s %10s\n' entities prog time_s peak_MiB minflt us/entity B/entity
for n in "${sizes[@]}"; do
  drawing="$work/drawings/sample-$n.zar"
  "$bin/hostgen" "$n" "$drawing" >/dev/null
  : >"$work/job.txt"
  : >"$work/floor.txt"
  for ((r = 0; r < runs; ++r)); do
    cp "$drawing" "$work/job/ZAR_TEMP.TXT"
    measure "$bin/job_native" "$work/job" >>"$work/job.txt"
    measure "$bin/job_floor" "$drawing" "$work/floor.out" >>"$work/floor.txt"
  done
  read -r jt jm jf < <(best "$work/job.txt")
  read -r ft fm ff < <(best "$work/floor.txt")
  for row in "job $jt $jm $jf" "floor $ft $fm $ff"; do
    read -r name t m f <<<"$row"
    awk -v n="$n" -v name="$name" -v t="$t" -v m="$m" -v f="$f" 'BEGIN {
      printf "%-9d %-6s %8.2f %10.1f %10d %12.3f %10.0f\n", n, name, t, m / 1024, f, t * 1e6 / n, m * 1024 / n }'
  done
  awk -v jt="$jt" -v ft="$ft" -v jm="$jm" -v fm="$fm" -v jf="$jf" -v ff="$ff" 'BEGIN {
    printf "%-9s %-6s %8.2f %10.2f %10.2f   (job / floor)\n", "", "ratio", jt / ft, jm / fm, jf / ff }'
  printf '%-9s %-6s input %.1f MB, job output %.1f MB\n' "" "" \
    "$(stat -c %s "$drawing" | awk '{print $1 / 1e6}')" \
    "$(stat -c %s "$work/job/ZAR_TEMP.TXT" | awk '{print $1 / 1e6}')"
done

if command -v hyperfine >/dev/null; then
  n=${sizes[-1]}
  drawing="$work/drawings/sample-$n.zar"
  echo
  hyperfine --runs "$runs" --style basic \
    --prepare "cp '$drawing' '$work/job/ZAR_TEMP.TXT'" \
    -n "job $n" "$bin/job_native '$work/job'" \
    -n "floor $n" "$bin/job_floor '$drawing' '$work/floor.out'"
fi
