#!/usr/bin/env bash
# A logoff while the player has typed into the real Yrrn.exe: the system
# asks the program first, as closing does, and No keeps it running with the
# typing; Yes lets it end without a box and without writing; with nothing
# typed it ends without asking. The logoff is Wine's own, `wineboot
# --end-session`, which sends every window of its server WM_QUERYENDSESSION
# (wParam 0, lParam 0), then WM_ENDSESSION with the answer; it ends with
# status 1 when a window refused and 0 when all agreed, and ends no program
# itself.
#
# usage: logoff.sh <Yrrn.exe> <e2e_probe.exe> [wine loader]
#
# Both programs must have the width of the loader (default: wine). Runs on
# the display of the environment (DISPLAY), in a copy of its prepared Wine
# prefix (WINEPREFIX) with a server of its own: the logoff reaches every
# program of a server, and the other tests' are not to hear it. The display
# must have no window manager and the prefix Managed=N (see xdotool_edit.sh).
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scripts=$(cd "$here/../../../scripts" && pwd)
# shellcheck source=scripts/common.sh
source "$scripts/common.sh"
# shellcheck source=scripts/lib/wine.sh
source "$scripts/lib/wine.sh"
# shellcheck source=scripts/lib/window.sh
source "$scripts/lib/window.sh" || exit 1
# shellcheck source=ui/tests/e2e/editor_input.sh
source "$here/editor_input.sh"

[ $# -eq 2 ] || [ $# -eq 3 ] || {
  echo "usage: $0 <Yrrn.exe> <e2e_probe.exe> [wine loader]" >&2
  exit 2
}
exe=$(realpath "$1")
probe_exe=$(realpath "$2")
loader=${3:-wine}
# The question closing asks, which a logoff asks too: the tests' own copy.
closing=書き込んでいない変更があります.書き込まずに終了して宜しいですか？
IDYES=6
IDNO=7
EDIT_MONEY=1003
LIST_SAVE=1001

program=
ending=
prefix=
work=

fail() {
  echo "e2e_logoff: FAILED: $*" >&2
  exit 1
}

cleanup() {
  if [ -n "$program" ] && kill -0 "$program" 2>/dev/null; then
    kill "$program" 2>/dev/null
    wait "$program" 2>/dev/null
  fi
  if [ -n "$ending" ] && kill -0 "$ending" 2>/dev/null; then
    kill "$ending" 2>/dev/null
    wait "$ending" 2>/dev/null
  fi
  [ -n "$prefix" ] && WINEPREFIX=$prefix wineserver -k 2>/dev/null
  [ -n "$work" ] && rm -rf "$work"
}
trap cleanup EXIT

[ -n "${DISPLAY:-}" ] || fail "DISPLAY is not set"
[ -f "${WINEPREFIX:-}/system.reg" ] || fail "no prepared Wine prefix in WINEPREFIX"
[ -f "$exe" ] || fail "no $exe"
[ -f "$probe_exe" ] || fail "no $probe_exe"

# The copy beside the prefix, on its file system: its files hard links, its
# registry files copies of their own, as the variant prefixes are made
# (scripts/lib/wine.sh); without the lock of the prefix's running server.
work=$(mktemp -d "$(dirname "$WINEPREFIX")/logoff.XXXXXX") || fail "no work folder"
prefix=$work/prefix
{ cp -al "$WINEPREFIX" "$prefix" && rm -f "$prefix/wineserver" "$prefix"/*.reg &&
  cp "$WINEPREFIX"/*.reg "$prefix/"; } || fail "cannot copy $WINEPREFIX"
export WINEPREFIX=$prefix

title=$(probe title)
[ -n "$title" ] || fail "$probe_exe gives no title"
game=$work/game
mkdir -p "$game/save" || fail "cannot make $game"
: >"$game/vERtKA.exe"
# Money 1234; the probe runs under Wine, where a name relative to the work
# folder is the same file.
(cd "$work" && run_wine "$probe_exe" party game/save/party001.dat --seed 1 --stage 4 \
  --money 1234 --search 5 --member 0,1,2,3,40,6,5) || fail "the probe wrote no party file"
cp "$game/save/party001.dat" "$work/original.dat"

asks_closing() { [ "$(probe box)" = "$closing" ]; }
no_box() { ! has box; }
has_window() { yrrn_find_window "$title" >/dev/null; }
ended() { ! kill -0 "$1" 2>/dev/null; }

# start: Yrrn.exe in the game folder, its window up.
start() {
  (cd "$game" && exec env LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 "$loader" "$exe") &
  program=$!
  until_true "the window titled $title" has_window
  until_true "the save list" has rect "$LIST_SAVE"
}

# end_session: Wine's logoff, in the background; wait_end_session waits
# for it and sets session_status.
end_session() {
  yrrn_wine_tool wineboot --end-session >/dev/null 2>&1 &
  ending=$!
}
wait_end_session() {
  local deadline=$((SECONDS + 30))
  until ended "$ending"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "wineboot --end-session did not end"
    sleep 0.1
  done
  session_status=0
  wait "$ending" || session_status=$?
  ending=
}

# wait_exit: waits for Yrrn.exe to end by itself, and sets exit_status.
wait_exit() {
  local deadline=$((SECONDS + 30))
  until ended "$program"; do
    has box && fail "Yrrn.exe shows a box on its way out: $(probe box)"
    [ "$SECONDS" -lt "$deadline" ] || fail "Yrrn.exe did not end"
    sleep 0.1
  done
  exit_status=0
  wait "$program" || exit_status=$?
  program=
}

# --- typed, and No to the question ------------------------------------------

start
click_row "$LIST_SAVE" 0
until_true "the money of party001.dat" shows "$EDIT_MONEY" 1234
click_control "$EDIT_MONEY"
xdotool key End shift+Home
xdotool type 4321
until_true "the typed money" shows "$EDIT_MONEY" 4321

end_session
until_true "the closing question on the logoff" asks_closing
has answer "$IDNO" || fail "the question has no No button"
wait_end_session
[ "$session_status" = 1 ] ||
  fail "wineboot --end-session ended with status $session_status after No, not 1"
until_true "the question gone" no_box
kill -0 "$program" 2>/dev/null || fail "Yrrn.exe ended after No"
has_window || fail "the window is gone after No"
shown=$(probe text "$EDIT_MONEY")
[ "$shown" = 4321 ] || fail "the money shows '$shown' after No, not the typed 4321"
cmp -s "$work/original.dat" "$game/save/party001.dat" || fail "party001.dat changed"
echo "e2e_logoff: No to the question on a logoff keeps Yrrn.exe running with the typing"

# --- Yes: it ends, nothing written ----------------------------------------------

end_session
until_true "the closing question on the second logoff" asks_closing
has answer "$IDYES" || fail "the question has no Yes button"
wait_end_session
[ "$session_status" = 0 ] ||
  fail "wineboot --end-session ended with status $session_status after Yes, not 0"
wait_exit
[ "$exit_status" = 0 ] || fail "Yrrn.exe ended with status $exit_status after the logoff"
cmp -s "$work/original.dat" "$game/save/party001.dat" || fail "party001.dat changed on the way out"
echo "e2e_logoff: Yes ends Yrrn.exe with status 0 and writes nothing"

# --- nothing typed: no question -----------------------------------------------------

start
click_row "$LIST_SAVE" 0
until_true "the money of party001.dat" shows "$EDIT_MONEY" 1234
end_session
wait_exit
[ "$exit_status" = 0 ] || fail "Yrrn.exe ended with status $exit_status after the logoff"
wait_end_session
[ "$session_status" = 0 ] || fail "wineboot --end-session ended with status $session_status, not 0"
echo "e2e_logoff: with nothing typed a logoff ends Yrrn.exe without a question"
