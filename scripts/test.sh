#!/usr/bin/env bash
# The test command: sets the machine up (scripts/setup.sh), then runs the
# workflows of CMakePresets.json one after another: the native build with
# sanitizers and its tests (the format check among them), the fuzzers, the
# 32-bit release build, the 64-bit one with the package of both and its
# checks (workflow release), and the 64-bit and 32-bit Windows builds with
# their tests under Wine (the tests of the packaged programs among them). Prints the time of each phase and ends with the
# line "N passed, N failed" (", N skipped" where tests were built but
# cannot run here, or skipped themselves, as the notes above it name them;
# natively each GoogleTest case counts as a test), counted from the JUnit files that ctest writes, plus one
# failure for each configure or build that failed. Exit status 1 if N failed
# > 0.
set -uo pipefail
scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/common.sh
source "$scripts/common.sh"

passed=0 failed=0 skipped=0
problems=() notes=() phases=()
phase_start=$SECONDS
phase_done() {
  phases+=("$(printf '%-30s %5d s' "$1" $((SECONDS - phase_start)))")
  phase_start=$SECONDS
}

# An interrupted ctest runs no clean-up fixture: stop what they started.
stop_fixtures() {
  local arch prefix
  for arch in win64 win32; do
    [ -f "$YRRN_BUILD/$arch/test-display.pid" ] || continue
    # The variants' servers too: each prefix has one of its own.
    for prefix in "$YRRN_BUILD"/wine/test "$YRRN_BUILD"/wine/test-*; do
      [ -d "$prefix" ] && WINEPREFIX=$prefix bash "$scripts/wine-fixture.sh" stop
    done
    bash "$scripts/wine-fixture.sh" display-stop "$YRRN_BUILD/$arch/test-display"
  done
}
trap stop_fixtures EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# count <workflow> <junit file>: the results ctest wrote. A test that did not
# run because its fixture failed ("notrun") is a failure; one disabled
# because it cannot run here is skipped, and so is one that skipped itself
# (a case's GTEST_SKIP, natively a test of its own; ctest writes it as
# "notrun" with a <skipped message="SKIP_...">).
count() {
  local status n skips names
  skips=$(grep -c '<skipped message="SKIP_' "$2")
  if [ "$skips" != 0 ]; then
    skipped=$((skipped + skips))
    names=$(awk -F'"' '/<testcase /{name=$2} /<skipped message="SKIP_/{printf " %s", name}' "$2")
    notes+=("$skips tests in build/$1 skipped themselves (ctest --preset $1 -V -R says why):$names")
  fi
  for status in run fail notrun disabled; do
    n=$(grep -c "<testcase [^>]*status=\"$status\"" "$2")
    case $status in
      run) passed=$((passed + n)) ;;
      disabled)
        skipped=$((skipped + n))
        [ "$n" = 0 ] || notes+=("$n tests in build/$1 built, not run: its Wine loader does not run here")
        ;;
      *)
        [ "$status" = notrun ] && n=$((n - skips))
        failed=$((failed + n))
        [ "$n" = 0 ] || problems+=("$n tests in build/$1: $status")
        ;;
    esac
  done
}

# The release workflows run before the Windows ones: their tests of the
# packaged programs must find the package, and fail rather than skip.
export YRRN_REQUIRE_PACKAGE=1

"$scripts/setup.sh" || { echo "FAILED: the machine set-up"; echo "0 passed, 1 failed"; exit 1; }
phase_done "machine set-up"

for workflow in native fuzz release-win32 release win64 win32; do
  junit=$YRRN_BUILD/$workflow/junit.xml
  rm -f "$junit"
  yrrn_log "workflow $workflow"
  if ! cmake --workflow --preset "$workflow" && [ ! -f "$junit" ]; then
    failed=$((failed + 1))
    problems+=("the configure or build of workflow $workflow")
    # The tests of what was built (-k) still run.
    [[ $workflow == release-* ]] || ctest --preset "$workflow" >/dev/null 2>&1
  fi
  [ -f "$junit" ] && count "$workflow" "$junit"
  phase_done "$workflow"
done

printf 'time: %s\n' "${phases[@]}"
[ ${#notes[@]} -eq 0 ] || printf 'note: %s\n' "${notes[@]}"
[ ${#problems[@]} -eq 0 ] || printf 'problem: %s\n' "${problems[@]}"
if [ "$skipped" -gt 0 ]; then
  echo "$passed passed, $failed failed, $skipped skipped"
else
  echo "$passed passed, $failed failed"
fi
[ "$failed" = 0 ]
