#!/usr/bin/env bash
# The benchmark command, on a machine set up by scripts/setup.sh: makes
# Release builds of the benchmarks and of Yrrn.exe (the presets
# bench-native, bench-win64 and bench-win32), and prints side by side:
#   1. the catalogue build against the raw open-seek-read-close floor over
#      16, 64 and 128 party files, natively and under Wine, with the system
#      calls per file of the native build (strace);
#   2. the start-up of Yrrn.exe under Wine, to its visible window, against a
#      bare program showing Yrrn's own main dialog template;
#   3. the bytes each write operation puts into a party file, and the bytes
#      an undo of a basic and of a member-and-stage write puts back (that
#      they are exactly the fields is checked by save_test);
#   4. the size of each Yrrn.exe and the DLLs it imports;
#   5. under Wine, how soon the window shows a current save that the game
#      has saved over (each write to the money edit showing it, and the same
#      less the quiet period the window waits for), the same while a file
#      beside the saves is rewritten every 100 ms (the folder never quiet),
#      and the processor time of an idle Yrrn.exe over 30 s against the bare
#      program of part 2, alone and while another program holds a save that
#      is not current.
# The figures depend on the load of the machine: the load average is printed
# before and after. Exit status 1 when a build or a run failed (a goal that
# is missed is printed, not a failure).
#
# YRRN_BENCH_STARTS: starts of each program in the start-up comparison
# (default 40: the medians of 15 moved by 5 % from run to run).
# YRRN_BENCH_WRITES: the writes of the reload timing (default 20).
# YRRN_BENCH_IDLE_SECONDS: the idle stretch (default 30).
set -uo pipefail
scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/common.sh
source "$scripts/common.sh"
# shellcheck source=scripts/lib/display.sh
source "$scripts/lib/display.sh"
# shellcheck source=scripts/lib/wine.sh
source "$scripts/lib/wine.sh"
# shellcheck source=scripts/lib/cleanup.sh
source "$scripts/lib/cleanup.sh"

starts=${YRRN_BENCH_STARTS:-40}
writes=${YRRN_BENCH_WRITES:-20}
idle_seconds=${YRRN_BENCH_IDLE_SECONDS:-30}
bench=$YRRN_BUILD/bench
problems=()

problem() {
  problems+=("$1")
  echo "FAILED: $1"
}

yrrn_trap_cleanup
mkdir -p "$bench"
rm -f "$bench"/*.txt

# bench_build <name>: the workflow bench-<name>, its output in a log.
bench_build() {
  local log=$YRRN_BUILD/bench-$1.log
  yrrn_log "building $1 in $YRRN_BUILD/bench-$1"
  if ! (cd "$YRRN_ROOT" && cmake --workflow --preset "bench-$1") >"$log" 2>&1; then
    tail -n 30 "$log"
    problem "$1 build (see $log)"
    return 1
  fi
}

native_ok='' win64_ok='' win32_ok=''
bench_build native && native_ok=1
bench_build win64 && win64_ok=1
bench_build win32 && win32_ok=1

yrrn_log "load before: $(uptime)"
echo "machine: $(nproc) cores, $(uname -sr)"

# The file work natively, and the system calls per file of each loop.
if [ -n "$native_ok" ]; then
  "$YRRN_BUILD/bench-native/bench/file_bench" >"$bench/native.txt" || problem "native file_bench"
  cat "$bench/native.txt"
  trace=$bench/native.strace
  if (cd "$bench" && strace -o "$trace" "$YRRN_BUILD/bench-native/bench/file_bench" \
    --trace 128 >/dev/null); then
    echo "== system calls per file over 128 files (strace; getppid() marks the loops)"
    # Between the first and second mark: the catalogue; then the floor.
    awk '/^getppid\(/ { mark++; next }
         mark == 1 || mark == 2 { sub(/\(.*/, ""); count[mark, $0]++; names[$0] = 1 }
         END {
           for (n in names) {
             printf "  %-12s catalogue %6.2f   floor %6.2f\n", n, count[1, n] / 128, count[2, n] / 128
             total[1] += count[1, n]; total[2] += count[2, n]
           }
           printf "  %-12s catalogue %6.2f   floor %6.2f\n", "all", total[1] / 128, total[2] / 128
         }' "$trace" | sort
  else
    problem "strace of file_bench"
  fi
fi

# Wine: one prefix and one display for the file work and the start-ups,
# checked with the code-page probe of each build that will run there.
wine_ok=
probes=()
[ -n "$win64_ok" ] && probes+=("$YRRN_BUILD/bench-win64/win32/code_page_probe.exe")
[ -n "$win32_ok" ] && yrrn_runs_i386 && probes+=("$YRRN_BUILD/bench-win32/win32/code_page_probe.exe")
if [ ${#probes[@]} -gt 0 ]; then
  if yrrn_start_xvfb && yrrn_wine_prefix "$YRRN_BUILD/wine/bench" N 96 "${probes[@]}"; then
    wine_ok=1
  else
    problem "Wine set-up"
  fi
fi
# 32-bit programs run only where the machine runs 32-bit x86 code, in a
# prefix made with wine32 installed.
wine32_ok=
if [ -n "$wine_ok" ] && [ -n "$win32_ok" ]; then
  if yrrn_runs_i386 && [ -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
    wine32_ok=1
  else
    echo "== 32-bit runs skipped: this machine or prefix runs no 32-bit x86 code"
  fi
fi

arches=()
[ -n "$wine_ok" ] && [ -n "$win64_ok" ] && arches+=(win64)
[ -n "$wine32_ok" ] && arches+=(win32)
for arch in "${arches[@]}"; do
  exe=$YRRN_BUILD/bench-$arch/bench/file_bench.exe
  # Each open costs far more under Wine: longer loops, fewer runs.
  if yrrn_wine "$exe" --runs 11 --target-ms 100 >"$bench/$arch.txt" 2>&1; then
    tr -d '\r' <"$bench/$arch.txt"
  else
    tr -d '\r' <"$bench/$arch.txt"
    problem "$arch file_bench"
  fi
done

# Start-up: a fresh demo game folder; both programs start in it, and Yrrn's
# catalogue build reads its save files.
if [ ${#arches[@]} -gt 0 ] && [ -n "$native_ok" ]; then
  game=$bench/game
  rm -rf "$game"
  "$YRRN_BUILD/bench-native/tools/demo_saves" "$game" || problem "demo_saves"
  before=$(cd "$game" && sha256sum vERtKA.exe save/*)
  launcher=$YRRN_BUILD/bench-win64/bench/startup_bench.exe
  for arch in "${arches[@]}"; do
    case $arch in
      win64) bits=64 ;;
      win32) bits=32 ;;
    esac
    echo "== start-up under Wine, $bits-bit: CreateProcessA to a visible dialog window"
    echo "   (one uncounted start each first; $starts starts each, taking turns)"
    yrrn_wine "$launcher" "$(yrrn_windows_path "$game")" "$starts" \
      "Yrrn.exe $bits-bit=$(yrrn_windows_path "$YRRN_BUILD/bench-$arch/ui/Yrrn.exe")" \
      "baseline $bits-bit=$(yrrn_windows_path "$YRRN_BUILD/bench-$arch/bench/baseline_dialog.exe")" \
      >"$bench/startup-$arch.txt" 2>&1 || problem "$arch start-up bench"
    tr -d '\r' <"$bench/startup-$arch.txt"
  done
  after=$(cd "$game" && sha256sum vERtKA.exe save/*)
  [ "$before" = "$after" ] || problem "the start-ups changed the demo game folder"
fi

# The bytes per write and per undo were printed by each file_bench above.

# Each Yrrn.exe there is, its size and the DLLs it imports (that each is
# the system's own is the package's tests' to check): the benchmarked
# builds, and those of the test and release commands when they are there.
echo "== Yrrn.exe sizes and imported DLLs"
for exe in "$YRRN_BUILD"/{bench-win64,win64,release/win64,bench-win32,win32,release/win32}/ui/Yrrn.exe; do
  [ -f "$exe" ] || continue
  if ! bits=$(yrrn_pe_bits "$exe"); then
    problem "$exe is not an x86 Windows program"
    continue
  fi
  printf '%s: %s bytes, %s-bit, imports %s\n' "${exe#"$YRRN_ROOT"/}" "$(stat -c %s "$exe")" "$bits" \
    "$(yrrn_pe_dlls "$exe" | tr '\n' ' ')"
done

# Reload and idle: each width's Yrrn.exe in a demo game folder of its own
# for each figure, watched by the 64-bit programs (as in part 2: they are
# not emulated).
if [ ${#arches[@]} -gt 0 ] && [ -n "$native_ok" ]; then
  # fresh_game <name>: a new demo game folder $bench/<name> in $game.
  fresh_game() {
    game=$bench/$1
    rm -rf "$game"
    "$YRRN_BUILD/bench-native/tools/demo_saves" "$game" || problem "demo_saves"
  }
  for arch in "${arches[@]}"; do
    case $arch in
      win64) bits=64 ;;
      win32) bits=32 ;;
    esac
    yrrn=$(yrrn_windows_path "$YRRN_BUILD/bench-$arch/ui/Yrrn.exe")
    baseline=$(yrrn_windows_path "$YRRN_BUILD/bench-$arch/bench/baseline_dialog.exe")
    reload_bench=$YRRN_BUILD/bench-win64/bench/reload_bench.exe
    idle_bench=$YRRN_BUILD/bench-win64/bench/idle_bench.exe

    fresh_game "reload-$arch"
    echo "== reload under Wine, $bits-bit: the game saves over the current save, to the window showing it"
    yrrn_wine "$reload_bench" "$(yrrn_windows_path "$game")" "$writes" "Yrrn.exe $bits-bit=$yrrn" \
      >"$bench/reload-$arch.txt" 2>&1 || problem "$arch reload bench"
    tr -d '\r' <"$bench/reload-$arch.txt"

    fresh_game "noisy-$arch"
    echo "== reload under Wine, $bits-bit, while save/other.tmp is rewritten every 100 ms"
    yrrn_wine "$reload_bench" --noise other.tmp "$(yrrn_windows_path "$game")" "$writes" \
      "Yrrn.exe $bits-bit=$yrrn" >"$bench/noisy-$arch.txt" 2>&1 || problem "$arch noisy reload bench"
    tr -d '\r' <"$bench/noisy-$arch.txt"

    fresh_game "idle-$arch"
    before=$(cd "$game" && sha256sum vERtKA.exe save/*)
    echo "== idle under Wine, $bits-bit: processor time over ${idle_seconds} s against the bare dialog"
    yrrn_wine "$idle_bench" "$(yrrn_windows_path "$game")" "$idle_seconds" \
      "Yrrn.exe $bits-bit=$yrrn" "baseline $bits-bit=$baseline" >"$bench/idle-$arch.txt" 2>&1 ||
      problem "$arch idle bench"
    tr -d '\r' <"$bench/idle-$arch.txt"
    after=$(cd "$game" && sha256sum vERtKA.exe save/*)
    [ "$before" = "$after" ] || problem "an idle Yrrn.exe changed its game folder"

    # The save held is written back as it was: the folder stays the same.
    fresh_game "held-$arch"
    before=$(cd "$game" && sha256sum vERtKA.exe save/*)
    echo "== idle under Wine, $bits-bit, party001.dat current and party002.dat held by another program"
    yrrn_wine "$idle_bench" --hold party002.dat "$(yrrn_windows_path "$game")" "$idle_seconds" \
      "Yrrn.exe $bits-bit=$yrrn" "baseline $bits-bit=$baseline" >"$bench/held-$arch.txt" 2>&1 ||
      problem "$arch idle bench beside a held save"
    tr -d '\r' <"$bench/held-$arch.txt"
    after=$(cd "$game" && sha256sum vERtKA.exe save/*)
    [ "$before" = "$after" ] || problem "an idle Yrrn.exe beside a held save changed its game folder"
  done
fi

yrrn_log "load after: $(uptime)"
echo "== goals"
cat "$bench"/native.txt "$bench"/win*.txt "$bench"/startup-*.txt "$bench"/reload-*.txt \
  "$bench"/noisy-*.txt "$bench"/idle-*.txt "$bench"/held-*.txt 2>/dev/null | tr -d '\r' |
  grep -E 'goal <=|goal:|bytes per write|bytes per undo' || true
yrrn_cleanup
if [ ${#problems[@]} -gt 0 ]; then
  printf 'problem: %s\n' "${problems[@]}"
  exit 1
fi
