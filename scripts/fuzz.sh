#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang in <build>/fuzz and runs
# each for a bounded time, starting from the seeds in fuzz/corpus/.
#
#   scripts/fuzz.sh [seconds per harness] [harness...]
#
# The time defaults to YRRN_FUZZ_SECONDS, else 15 (what scripts/test.sh runs).
# Harnesses: decimal, party_read, party_write (default: all). What a run finds
# stays in <build>/fuzz/corpus/<harness>/, so a later run goes on from there;
# an input that failed is kept as <build>/fuzz/artifacts/<harness>-crash-*
# and replays with <build>/fuzz/<harness>_fuzzer <that file>. Exit status 1
# when a harness failed.
set -uo pipefail
scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/common.sh
source "$scripts/common.sh"

seconds=${1:-${YRRN_FUZZ_SECONDS:-15}}
case $seconds in
  '' | *[!0-9]*)
    echo "error: the time per harness must be a number of seconds, not '$seconds'" >&2
    exit 2
    ;;
esac
[ $# -gt 0 ] && shift
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(decimal party_read party_write)

yrrn_install_deps || exit 1

dir=$YRRN_BUILD/fuzz
yrrn_log "building the fuzzers in $dir"
cmake -S "$YRRN_ROOT/fuzz" -B "$dir" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER=clang++ >/dev/null &&
  cmake --build "$dir" -j"$YRRN_JOBS" || exit 1

failed=()
for harness in "${harnesses[@]}"; do
  program=$dir/${harness}_fuzzer
  seeds=$YRRN_ROOT/fuzz/corpus/$harness
  if [ ! -x "$program" ] || [ ! -d "$seeds" ]; then
    echo "error: no harness '$harness'" >&2
    failed+=("$harness")
    continue
  fi
  # New inputs go into the build's corpus, never into the committed seeds.
  mkdir -p "$dir/corpus/$harness" "$dir/artifacts"
  yrrn_log "fuzzing $harness for $seconds s"
  log=$dir/$harness.log
  "$program" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/artifacts/$harness-" \
    "$dir/corpus/$harness" "$seeds" >"$log" 2>&1
  status=$?
  grep -E '^#[0-9]+[[:space:]]+DONE|^stat::number_of_executed_units' "$log"
  if [ $status -ne 0 ]; then
    # The sanitizer's or the check's report, and the saved input.
    grep -E -A20 'ERROR|runtime error|check failed|deadly signal' "$log" | head -n 40
    grep -E 'Test unit written to' "$log"
    failed+=("$harness")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzers failed: ${failed[*]} (logs in $dir)"
  exit 1
fi
echo "fuzzers passed: ${harnesses[*]}"
