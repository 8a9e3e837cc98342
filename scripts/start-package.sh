#!/usr/bin/env bash
# start-package.sh <unpacked package folder> <demo_saves.exe> <work folder> <probe.exe>...
#
# The test package_start of the release build that makes the package
# (cmake/package.cmake), after package_check unpacked it: starts each
# packaged program under Wine, on an Xvfb of its own and in the test prefix,
# in a fresh demo game folder, saves a screenshot of each into the work
# folder, closes it with Esc and expects exit status 0 and the save files
# unchanged. The 32-bit one is copied into the game folder and started
# there, as the guide allows for a game outside Program Files; the 64-bit
# one is started from its folder. Each must import only DLLs that the
# prefix's system folder of its width has. The 32-bit one runs wherever
# 32-bit x86 code runs (see scripts/setup.sh); elsewhere a note says why
# not. The probes are the code_page_probe.exe of each release build (the
# 32-bit one is run only where 32-bit code runs).
set -uo pipefail
scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/lib/editor-under-wine.sh
source "$scripts/lib/editor-under-wine.sh" || exit 1

if [ $# -lt 4 ]; then
  echo "usage: $0 <unpacked package folder> <demo_saves.exe> <work folder> <probe.exe>..." >&2
  exit 2
fi
unpacked=$1 demo_saves=$2 work=$3
shift 3
probes=()
for probe in "$@"; do
  if [ "$(yrrn_pe_bits "$probe")" = 64 ] || yrrn_runs_i386; then
    probes+=("$probe")
  fi
done

[ -f "$unpacked/x64/Yrrn.exe" ] || yrrn_die "no package in $unpacked: package_check unpacks it"
rm -rf "$work"
mkdir -p "$work" || exit 1
yrrn_trap_cleanup
unset DISPLAY
yrrn_start_xvfb "$work/xvfb.display" || exit 1
yrrn_wine_prefix "$YRRN_BUILD/wine/test" N 96 "${probes[@]}" || exit 1

game=$work/game
yrrn_wine "$demo_saves" "$(yrrn_windows_path "$game")" >"$work/demo_saves.log" 2>&1 ||
  yrrn_die "demo_saves.exe failed, see $work/demo_saves.log"
[ -n "$(ls "$game/save")" ] || yrrn_die "demo_saves.exe wrote no save files"
cp -r "$game/save" "$work/save-before"

for bits in 32 64; do
  if [ "$bits" = 32 ]; then
    if ! yrrn_runs_i386; then
      echo "note: the packaged 32-bit Yrrn.exe was not started: $YRRN_I386_WHY"
      continue
    fi
    cp "$unpacked/Yrrn.exe" "$game/Yrrn.exe"
    exe=$game/Yrrn.exe
  else
    exe=$unpacked/x64/Yrrn.exe
  fi
  # Every DLL it imports is in the system folder of its width.
  system=$WINEPREFIX/drive_c/windows/system32
  [ "$bits" = 32 ] && system=$WINEPREFIX/drive_c/windows/syswow64
  for dll in $(yrrn_pe_dlls "$exe"); do
    [ -n "$(find "$system" -maxdepth 1 -iname "$dll")" ] ||
      yrrn_die "the packaged $bits-bit Yrrn.exe imports $dll, which $system lacks"
  done
  status=0
  yrrn_show_window "$exe" "$game" "$work/yrrn$bits.png" || status=$?
  [ "$status" = 0 ] || yrrn_die "the packaged $bits-bit Yrrn.exe ended with status $status"
  echo "$work/yrrn$bits.png"
done
rm -f "$game/Yrrn.exe"
diff -r "$work/save-before" "$game/save" || yrrn_die "opening and closing Yrrn.exe changed the saves"
yrrn_log "the packaged programs started and closed"
