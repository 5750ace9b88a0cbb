#!/usr/bin/env bash
# Runs every libFuzzer program fuzz_<name> of a build for EXECS executions each
# (default 10000000), one after the other, over a scratch copy of its corpus, and
# prints per target the executions done, the time taken and the findings (the
# crash, leak, timeout and out-of-memory inputs libFuzzer saved). Builds nothing:
# make the programs first with clang and -DKIRANO_FUZZ=ON, e.g.
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -DKIRANO_FUZZ=ON -DKIRANO_BENCH=OFF
#   cmake --build build-fuzz -j2 --target <the fuzz_ targets>
# Usage: tests/fuzz/run_fuzzers.sh [EXECS]
#   FUZZ_BIN     folder of the programs (default build-fuzz/bin)
#   FUZZ_ONLY    names to run, space-separated (default all found)
#   FUZZ_OUT     where corpora copies, logs and findings go (default a new /tmp folder)
#   FUZZ_MAX_LEN longest input tried (default: libFuzzer guesses from the corpus)
#   FUZZ_SECONDS also stop each target after this many seconds (short runs)
#   FUZZ_CHUNK   run a target in fresh processes of at most this many executions
#                each, every one resuming from the corpus grown so far: for targets
#                whose rate falls the longer one process runs
# A finding is kept under FUZZ_OUT/<name>/findings; copy it into the target's
# corpus folder once the fault is mended, so every test run replays it.
set -u
execs=${1:-10000000}
case "$execs" in '' | *[!0-9]*) echo "usage: $0 [EXECS]" >&2; exit 2 ;; esac
case "${FUZZ_CHUNK-1}" in '' | *[!0-9]* | 0) echo "FUZZ_CHUNK must be a positive count" >&2; exit 2 ;; esac
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
bin=${FUZZ_BIN:-$source_dir/build-fuzz/bin}
out=${FUZZ_OUT:-$(mktemp -d /tmp/kirano-fuzzers-XXXXXX)}
mkdir -p "$out"

corpus_of() {
  if [ "$1" = velna ]; then echo "$source_dir/tests/tts/corpus/velna"; else echo "$source_dir/tests/fuzz/corpus/$1"; fi
}

names=()
if [ -n "${FUZZ_ONLY:-}" ]; then
  read -r -a names <<<"$FUZZ_ONLY"
else
  for program in "$bin"/fuzz_*; do
    [ -x "$program" ] && names+=("${program##*/fuzz_}")
  done
fi
if [ ${#names[@]} -eq 0 ]; then
  echo "no fuzz_<name> programs in $bin (build with clang and -DKIRANO_FUZZ=ON)" >&2
  exit 2
fi

printf '%-12s %12s %9s %s\n' target executions seconds findings
total_findings=0
for name in "${names[@]}"; do
  program=$bin/fuzz_$name
  work=$out/$name
  mkdir -p "$work/corpus" "$work/findings"
  if [ ! -x "$program" ]; then
    printf '%-12s %12s %9s %s\n' "$name" - - "program missing: $program"
    total_findings=$((total_findings + 1))
    continue
  fi
  cp -r "$(corpus_of "$name")/." "$work/corpus/"
  start=$(date +%s.%N)
  : >"$work/log.txt"
  done_runs=0
  status=0
  while [ "$done_runs" -lt "$execs" ]; do
    runs=$((execs - done_runs))
    [ -n "${FUZZ_CHUNK:-}" ] && [ "$FUZZ_CHUNK" -lt "$runs" ] && runs=$FUZZ_CHUNK
    # -timeout bounds one input's run time, -rss_limit_mb its memory; a finding ends the run.
    limit=()
    if [ -n "${FUZZ_SECONDS:-}" ]; then
      left=$(awk -v s="$FUZZ_SECONDS" -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%d", s - (b - a) }')
      [ "$left" -le 0 ] && break
      limit+=(-max_total_time="$left")
    fi
    [ -n "${FUZZ_MAX_LEN:-}" ] && limit+=(-max_len="$FUZZ_MAX_LEN")
    "$program" "$work/corpus" -runs="$runs" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/findings/" >"$work/pass.txt" 2>&1
    status=$?
    cat "$work/pass.txt" >>"$work/log.txt"
    this_run=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/pass.txt" | tail -n 1)
    done_runs=$((done_runs + ${this_run:-0}))
    # A finding, an interrupt or the time limit ends the target.
    [ "$status" -ne 0 ] || [ "${this_run:-0}" -lt "$runs" ] && break
  done
  end=$(date +%s.%N)
  found=$(find "$work/findings" -type f | wc -l)
  if [ "$status" -ne 0 ] && [ "$found" -eq 0 ]; then found=1; fi
  detail=$found
  [ "$found" -gt 0 ] && detail="$found (see $work/log.txt, $work/findings)"
  printf '%-12s %12s %9.0f %s\n' "$name" "$done_runs" "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" "$detail"
  total_findings=$((total_findings + found))
done
echo "results in $out"
[ "$total_findings" -eq 0 ]
