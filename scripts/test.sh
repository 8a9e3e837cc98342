#!/usr/bin/env bash
# The test command: installs what is missing (and makes 32-bit x86 code run
# where the kernel runs none, see scripts/i386.sh), builds the portable core
# with sanitizers and runs its tests, makes the release package and starts
# its programs, cross-builds everything with MinGW for 64-bit and 32-bit
# Windows and runs both sets of tests under Wine on a display of its own
# (the end-to-end ones against the packaged programs too), checks the
# formatting, prints the time of each phase and ends with the
# line "N passed, N failed" (exit status 1 if N failed > 0).
#
# YRRN_BUILD_DIR: the build root (default: build in the repository).
set -uo pipefail
scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/common.sh
source "$scripts/common.sh"
# shellcheck source=scripts/wine-env.sh
source "$scripts/wine-env.sh"

passed=0
failed=0
skipped=0
problems=()
notes=()
phases=()
phase_start=$SECONDS

# phase_done <name>: the time since the last phase ended.
phase_done() {
  phases+=("$(printf '%-30s %5d s' "$1" $((SECONDS - phase_start)))")
  phase_start=$SECONDS
}

# A step that failed outside ctest counts as one failure.
step_failed() {
  problems+=("$1")
  failed=$((failed + 1))
  echo "FAILED: $1"
}

# run_ctest <build dir> [command prefix...]: runs the tests and adds the
# counts from ctest's summary line.
run_ctest() {
  local dir=$1 log=$1/ctest.log
  shift
  # A test that hangs (a dialog nobody closes) must not stall CI.
  "$@" ctest --test-dir "$dir" --output-on-failure --timeout 300 2>&1 | tee "$log"
  local summary
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$summary" ]; then
    grep -q 'No tests were found' "$log" || step_failed "ctest in $dir gave no summary"
    return
  fi
  local bad total
  bad=$(sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/' <<<"$summary")
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
  [ "$bad" = 0 ] || problems+=("$bad of $total tests in $dir")
}

# build <name> <build dir>: builds all it can (-k), so that one broken target
# does not hide the results of the others.
build() {
  yrrn_log "building $1 in $2"
  cmake --build "$2" -j"$YRRN_JOBS" -- -k || step_failed "$1 build"
}

# The project's own C++ sources: tracked or new, not ignored, not in a build
# folder.
source_files() {
  local build_rel=${YRRN_BUILD#"$YRRN_ROOT"/}
  if git -C "$YRRN_ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$YRRN_ROOT" ls-files -co --exclude-standard -- '*.cpp' '*.h' | grep -v "^$build_rel/"
  else
    (cd "$YRRN_ROOT" && find . \( -path ./.git -o -path './build*' -o -path "./$build_rel" \) -prune \
      -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||')
  fi
}

format_check() {
  yrrn_log "clang-format check"
  local file unformatted=()
  while IFS= read -r file; do
    clang-format --dry-run --Werror "$YRRN_ROOT/$file" >/dev/null 2>&1 || unformatted+=("$file")
  done < <(source_files)
  if [ ${#unformatted[@]} -gt 0 ]; then
    printf 'not formatted: %s\n' "${unformatted[@]}"
    step_failed "clang-format (${#unformatted[@]} files)"
  fi
}

YRRN_WANT_I386=1
yrrn_install_deps || { step_failed "installing packages"; echo "$passed passed, $failed failed"; exit 1; }
yrrn_trap_cleanup
phase_done "packages, 32-bit set-up"

if yrrn_configure_native; then
  build native "$YRRN_BUILD/native"
  run_ctest "$YRRN_BUILD/native"
else
  step_failed "native configure"
fi
phase_done "native build and tests"

# The fuzzers of the core, 15 s each (scripts/fuzz.sh runs them longer): one test.
yrrn_log "fuzzers"
if "$scripts/fuzz.sh" 15; then
  passed=$((passed + 1))
else
  problems+=("fuzzers")
  failed=$((failed + 1))
fi
phase_done "fuzzers"

# The release package, and its programs started from the zip: one test. It
# comes first: the end-to-end tests of both Windows builds start its
# programs too, the ones players run.
yrrn_log "release package and its check"
if "$scripts/package.sh" --check; then
  passed=$((passed + 1))
else
  problems+=("release package check")
  failed=$((failed + 1))
fi
phase_done "release package and its check"

# Both Windows builds, then the tests of each under Wine, in one prefix that
# runs 32- and 64-bit programs. Where 32-bit x86 code cannot be made to run,
# Wine has no 32-bit half: there the 32-bit tests are built but counted as
# skipped.
windows=()
for arch in win64 win32; do
  if "yrrn_configure_$arch" -DYRRN_PACKAGE_DIR="$YRRN_BUILD/package"; then
    build "$arch" "$YRRN_BUILD/$arch"
    if [ "$arch" = win64 ] || yrrn_runs_i386; then
      windows+=("$YRRN_BUILD/$arch")
    else
      count=$(ctest --test-dir "$YRRN_BUILD/$arch" -N | sed -n 's/^Total Tests: //p')
      skipped=$((skipped + ${count:-0}))
      notes+=("${count:-0} tests in $YRRN_BUILD/$arch built, not run: $YRRN_I386_WHY")
    fi
  else
    step_failed "$arch configure"
  fi
done
phase_done "Windows builds"
if [ ${#windows[@]} -gt 0 ]; then
  if yrrn_start_xvfb && yrrn_wine_prefix "$YRRN_BUILD/wine/test"; then
    phase_done "Wine set-up"
    for dir in "${windows[@]}"; do
      run_ctest "$dir" yrrn_wine_locale
      phase_done "tests in ${dir#"$YRRN_BUILD"/}"
    done
  else
    step_failed "Wine set-up"
  fi
  yrrn_cleanup
fi

format_check
phase_done "format check"

printf 'time: %s\n' "${phases[@]}"

[ ${#notes[@]} -eq 0 ] || printf 'note: %s\n' "${notes[@]}"
[ ${#problems[@]} -eq 0 ] || printf 'problem: %s\n' "${problems[@]}"
if [ "$skipped" -gt 0 ]; then
  echo "$passed passed, $failed failed, $skipped skipped"
else
  echo "$passed passed, $failed failed"
fi
[ "$failed" = 0 ]
