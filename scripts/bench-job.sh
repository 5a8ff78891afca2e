#!/usr/bin/env bash
# The whole job against its two floors, in fresh processes, side by side in one run.
#   [RUNS=3] [JOB=OTHER/job_native] scripts/bench-job.sh [ENTITIES...]
# (default sizes 10000 100000 1000000). For each size it writes the benchmark drawing twice
# (bench/hostgen), in UTF-8 ("utf8") and in code page 932 ("ansi", the host's default), and
# on each runs interleaved, RUNS times each: the byte floor (bench/byte_floor: split,
# convert every number both ways and write, on the file's bytes in place: a code page 932
# second byte is never a blank, a double quote or a line break, so it splits the same way),
# the UTF-16 floor (bench/job_floor: the same through UTF-16 text, as the library works; it
# decodes UTF-8 only, so it runs on the UTF-8 drawing alone), the dialog's
# whole job headless (bench/job_native: read, recolour, write) and, when JOB names another
# build's job_native, that one as "before". For each it prints the best time, processor time,
# peak resident memory and minor page faults (bench/runstat), and its time and peak memory
# over each floor's. With hyperfine installed, its timing of the same commands on the last
# size follows. Builds the programs in the native preset first.
set -euo pipefail
cd "$(dirname "$0")/.."

sizes=("$@")
[ "${#sizes[@]}" -gt 0 ] || sizes=(10000 100000 1000000)
runs=${RUNS:-3}

cmake --preset native >/dev/null
cmake --build --preset native --target hostgen job_native job_floor byte_floor runstat >/dev/null
bin=build/native/bench

# The programs in the order they run; the job goes last so that its output is left to look at.
declare -A jobExe=([job]=$bin/job_native)
progs=(byte utf16 job)
if [ -n "${JOB:-}" ]; then
  [ -x "$JOB" ] || { echo "JOB=$JOB is no program" >&2; exit 1; }
  jobExe[before]=$JOB
  progs=(before byte utf16 job)
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tz37-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/drawings" "$work/job"

# The command line of program $1 on drawing $2.
command_of() {
  case $1 in
    byte) echo "$bin/byte_floor '$2' '$work/floor.out'" ;;
    utf16) echo "$bin/job_floor '$2' '$work/floor.out'" ;;
    *) echo "'${jobExe[$1]}' '$work/job'" ;;
  esac
}

# Best (smallest) of each column over the runs in file $1.
best() {
  awk 'NR==1{t=$1;c=$2;m=$3;f=$4} {if($1<t)t=$1; if($2<c)c=$2; if($3<m)m=$3; if($4<f)f=$4}
       END{print t, c, m, f}' "$1"
}

printf '%-9s %-5s %-6s %8s %8s %9s %9s %7s %7s %7s %7s\n' entities enc prog time_s cpu_s \
  peak_MiB minflt t/byte t/utf16 m/byte m/utf16
for n in "${sizes[@]}"; do
  for enc in utf8 ansi; do
    drawing="$work/drawings/sample-$n-$enc.zar"
    "$bin/hostgen" "$n" "$drawing" ${enc/utf8/} >/dev/null
    encProgs=()
    for p in "${progs[@]}"; do [ "$enc/$p" = ansi/utf16 ] || encProgs+=("$p"); done
    for p in "${encProgs[@]}"; do : >"$work/$p.txt"; done
    for ((r = 0; r < runs; ++r)); do
      for p in "${encProgs[@]}"; do
        cp "$drawing" "$work/job/ZAR_TEMP.TXT"  # a job writes over its input
        eval "$bin/runstat $(command_of "$p" "$drawing")" >>"$work/$p.txt"
      done
    done
    declare -A fig=([utf16]="0 0 0 0")
    for p in "${encProgs[@]}"; do fig[$p]=$(best "$work/$p.txt"); done
    for p in byte utf16 job ${JOB:+before}; do
      [ "$enc/$p" = ansi/utf16 ] && continue
      awk -v n="$n" -v e="$enc" -v p="$p" -v a="${fig[$p]}" -v b="${fig[byte]}" -v u="${fig[utf16]}" '
        function ratio(x, y) { return y > 0 ? sprintf("%7.2f", x / y) : "      -" }
        BEGIN {
          split(a, x, " "); split(b, y, " "); split(u, z, " ")
          printf "%-9d %-5s %-6s %8.3f %8.3f %9.1f %9d %s %s %s %s\n", n, e, p, x[1], x[2],
            x[3] / 1024, x[4], ratio(x[1], y[1]), ratio(x[1], z[1]), ratio(x[3], y[3]),
            ratio(x[3], z[3]) }'
    done
    printf '%-9s %-5s %-6s input %.1f MB, job output %.1f MB\n' "" "" "" \
      "$(stat -c %s "$drawing" | awk '{print $1 / 1e6}')" \
      "$(stat -c %s "$work/job/ZAR_TEMP.TXT" | awk '{print $1 / 1e6}')"
  done
done

if command -v hyperfine >/dev/null; then
  n=${sizes[-1]}
  drawing="$work/drawings/sample-$n-utf8.zar"
  args=()
  for p in "${progs[@]}"; do args+=(-n "$p $n" "$(command_of "$p" "$drawing")"); done
  echo
  hyperfine --runs "$runs" --style basic \
    --prepare "cp '$drawing' '$work/job/ZAR_TEMP.TXT'" "${args[@]}"
fi
