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

# Prints "seconds cpu_seconds peak_KiB minor_faults" of one run. The processor time (user
# and system) is the steadier figure on a shared machine.
measure() {
  /usr/bin/time -f "%e %U %S %M %R" -o "$work/time.txt" "$@" >/dev/null
  awk '{print $1, $2 + $3, $4, $5}' "$work/time.txt"
}

# Best (smallest) of each column over the runs in file $1.
best() {
  awk 'NR==1{t=$1;c=$2;m=$3;f=$4} {if($1<t)t=$1; if($2<c)c=$2; if($3<m)m=$3; if($4<f)f=$4}
       END{print t, c, m, f}' "$1"
}

printf '%-9s %-6s %8s %8s %10s %10s %12s %10s\n' entities prog time_s cpu_s peak_MiB minflt \
  us/entity B/entity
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
  read -r jt jc jm jf < <(best "$work/job.txt")
  read -r ft fc fm ff < <(best "$work/floor.txt")
  for row in "job $jt $jc $jm $jf" "floor $ft $fc $fm $ff"; do
    read -r name t c m f <<<"$row"
    awk -v n="$n" -v name="$name" -v t="$t" -v c="$c" -v m="$m" -v f="$f" 'BEGIN {
      printf "%-9d %-6s %8.2f %8.2f %10.1f %10d %12.3f %10.0f\n", n, name, t, c, m / 1024, f,
        t * 1e6 / n, m * 1024 / n }'
  done
  awk -v jt="$jt" -v ft="$ft" -v jc="$jc" -v fc="$fc" -v jm="$jm" -v fm="$fm" -v jf="$jf" \
    -v ff="$ff" 'BEGIN {
    printf "%-9s %-6s %8.2f %8.2f %10.2f %10.2f   (job / floor)\n", "", "ratio", jt / ft, jc / fc,
      jm / fm, jf / ff }'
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
