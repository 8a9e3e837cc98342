#!/usr/bin/env bash
# The run command: installs what is missing, builds Yrrn.exe (MinGW) and the
# demo save generator (native), writes a fresh demo game folder and starts
# Yrrn.exe under Wine in it.
#
# With a display that answers (DISPLAY), the editor opens there and the
# script waits until it is closed. Without one, it runs on an Xvfb of its
# own: the script waits for the window, saves a screenshot, prints its path
# and closes the window.
#
# YRRN_BUILD_DIR: the build root (default: build in the repository).
# YRRN_EXE: run this program instead of building Yrrn.exe.
set -euo pipefail
scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/common.sh
source "$scripts/common.sh"
# shellcheck source=scripts/wine-env.sh
source "$scripts/wine-env.sh"

title='ゆらりん'
demo=$YRRN_BUILD/demo
game=$demo/game
screenshot=$demo/screenshot.png

die() {
  echo "error: $*" >&2
  exit 1
}

yrrn_install_deps
yrrn_trap_cleanup

yrrn_configure_native
cmake --build "$YRRN_BUILD/native" -j"$YRRN_JOBS" --target demo_saves
exe=${YRRN_EXE:-}
if [ -z "$exe" ]; then
  yrrn_configure_win64
  cmake --build "$YRRN_BUILD/win64" -j"$YRRN_JOBS" --target Yrrn
  exe=$YRRN_BUILD/win64/ui/Yrrn.exe
fi
[ -f "$exe" ] || die "$exe was not built"
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")

# A fresh copy each run: edits made in the last demo are gone.
rm -rf "$game"
"$YRRN_BUILD/native/tools/demo_saves" "$game"
yrrn_log "demo game folder $game"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  # The user's window manager handles the window.
  yrrn_wine_prefix "$YRRN_BUILD/wine/demo" Y
  status=0
  (cd "$game" && yrrn_wine_locale wine "$exe") || status=$?
  yrrn_log "Yrrn.exe ended with status $status"
  exit "$status"
fi

yrrn_start_xvfb
yrrn_wine_prefix "$YRRN_BUILD/wine/demo"
(cd "$game" && exec env LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 wine "$exe") &
program=$!

# Found by _NET_WM_NAME: Wine writes WM_NAME, which "search --name" matches,
# in the C library's locale, and without a ja_JP locale installed that
# turns every Japanese character into "?".
find_window() {
  local id
  for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    # The caption goes on with the version.
    if [[ $(xdotool getwindowname "$id" 2>/dev/null) == "$title"* ]]; then
      echo "$id"
      return
    fi
  done
}

window=
for ((i = 0; i < 300; i++)); do
  window=$(find_window)
  [ -n "$window" ] && break
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$window" ]; then
  kill -0 "$program" 2>/dev/null && die "no window titled $title... appeared within 30 s"
  status=0
  wait "$program" || status=$?
  die "Yrrn.exe ended with status $status before its window appeared"
fi

# Give the dialog a moment to paint its controls before the screenshot.
sleep 1
import -window root "$screenshot"
echo "$screenshot"

# Esc ends the dialog, as the close box does.
xdotool windowfocus --sync "$window" key Escape 2>/dev/null || true
for ((i = 0; i < 50; i++)); do
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$program" 2>/dev/null; then
  die "Yrrn.exe did not close on Escape"
fi
status=0
wait "$program" || status=$?
yrrn_log "Yrrn.exe ended with status $status"
