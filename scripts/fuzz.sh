#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ (the preset fuzz: clang, in
# build/fuzz) and runs each for a bounded time as a ctest test, starting from
# the seeds in fuzz/corpus/.
#
#   scripts/fuzz.sh [seconds per harness] [harness...]
#
# The time defaults to YRRN_FUZZ_SECONDS, else 15 (what scripts/test.sh runs).
# Harnesses: decimal, party_read, party_write (default: all). What a run finds
# stays in build/fuzz/corpus/<harness>/, so a later run goes on from there;
# an input that failed is kept as build/fuzz/artifacts/<harness>-crash-*
# and replays with build/fuzz/<harness>_fuzzer <that file>. Exit status 1
# when a harness failed.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1

seconds=${1:-${YRRN_FUZZ_SECONDS:-15}}
case $seconds in
  '' | *[!0-9]*)
    echo "error: the time per harness must be a number of seconds, not '$seconds'" >&2
    exit 2
    ;;
esac
[ $# -gt 0 ] && shift
pattern=.
[ $# -eq 0 ] || pattern="^fuzz_($(IFS='|' && echo "$*"))\$"

cmake --preset fuzz >/dev/null && cmake --build --preset fuzz || exit 1
YRRN_FUZZ_SECONDS=$seconds ctest --preset fuzz -R "$pattern" --timeout $((seconds + 300))
