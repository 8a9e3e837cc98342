#!/usr/bin/env bash
# The run command: sets the machine up (scripts/setup.sh), builds Yrrn.exe
# and the code-page probe (the preset win64) and the demo save generator
# (native), writes a fresh demo game folder and starts Yrrn.exe under Wine
# in it.
#
# With a display that answers (DISPLAY), the editor opens there and the
# script waits until it is closed. Without one, it runs on an Xvfb of its
# own: the script waits for the window, saves a screenshot, prints its path
# and closes the window. Either way it ends with Yrrn.exe's exit status.
#
# YRRN_EXE: run this program instead of building Yrrn.exe. YRRN_LOCALE (a
# UTF-8 locale that scripts/setup.sh made, default ja_JP.UTF-8) and YRRN_DPI
# (the display's resolution, default 96, that is 100 %; 144 is 150 %): the
# Windows that Yrrn runs on.
set -euo pipefail
scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/lib/editor-under-wine.sh
source "$scripts/lib/editor-under-wine.sh" || exit 1

demo=$YRRN_BUILD/demo
game=$demo/game
screenshot=$demo/screenshot.png

"$scripts/setup.sh"
yrrn_trap_cleanup

yrrn_build native demo_saves
exe=${YRRN_EXE:-}
# The prefix set-up runs the 64-bit code-page probe, whatever YRRN_EXE is.
probe=$YRRN_BUILD/win64/win32/code_page_probe.exe
if [ -z "$exe" ]; then
  yrrn_build win64 Yrrn code_page_probe
  exe=$YRRN_BUILD/win64/ui/Yrrn.exe
else
  yrrn_build win64 code_page_probe
fi
[ -f "$exe" ] || yrrn_die "$exe was not built"
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")

# A fresh copy each run: edits made in the last demo are gone.
rm -rf "$game"
"$YRRN_BUILD/native/tools/demo_saves" "$game"
yrrn_log "demo game folder $game"

YRRN_WINE_LANG=${YRRN_LOCALE:-ja_JP.UTF-8}
dpi=${YRRN_DPI:-96}
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  # The user's window manager handles the window.
  yrrn_wine_prefix "$YRRN_BUILD/wine/demo" Y "$dpi" "$probe"
  status=0
  (cd "$game" && yrrn_wine "$exe") || status=$?
  yrrn_log "Yrrn.exe ended with status $status"
  exit "$status"
fi

yrrn_start_xvfb
yrrn_wine_prefix "$YRRN_BUILD/wine/demo" N "$dpi" "$probe"
rm -f "$screenshot"
status=0
yrrn_show_window "$exe" "$game" "$screenshot" || status=$?
[ -f "$screenshot" ] && echo "$screenshot"
exit "$status"
