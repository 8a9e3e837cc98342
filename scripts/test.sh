#!/usr/bin/env bash
# The test command: installs what is missing, builds the portable core with
# sanitizers and runs its tests, cross-builds everything with MinGW and runs
# those tests under Wine on a display of its own, checks the formatting, and
# ends with the line "N passed, N failed" (exit status 1 if N failed > 0).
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
problems=()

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

yrrn_install_deps || { step_failed "installing packages"; echo "$passed passed, $failed failed"; exit 1; }
yrrn_trap_cleanup

if yrrn_configure_native; then
  build native "$YRRN_BUILD/native"
  run_ctest "$YRRN_BUILD/native"
else
  step_failed "native configure"
fi

# The fuzzers of the core, 15 s each (scripts/fuzz.sh runs them longer): one test.
yrrn_log "fuzzers"
if "$scripts/fuzz.sh" 15; then
  passed=$((passed + 1))
else
  problems+=("fuzzers")
  failed=$((failed + 1))
fi

if yrrn_configure_win64; then
  build win64 "$YRRN_BUILD/win64"
  if yrrn_start_xvfb && yrrn_wine_prefix "$YRRN_BUILD/wine/test"; then
    run_ctest "$YRRN_BUILD/win64" yrrn_wine_locale
  else
    step_failed "Wine set-up"
  fi
  yrrn_cleanup
else
  step_failed "win64 configure"
fi

format_check

[ ${#problems[@]} -eq 0 ] || printf 'problem: %s\n' "${problems[@]}"
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
