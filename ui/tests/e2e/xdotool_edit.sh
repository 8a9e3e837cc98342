#!/usr/bin/env bash
# Edits a party file through the real Yrrn.exe with X mouse and keyboard
# input, and checks the file byte by byte after each write: the money in
# the compact view, then a member and the stage in the expanded view; then
# Ctrl+Z takes both back.
#
# usage: xdotool_edit.sh <Yrrn.exe> <e2e_probe.exe> [wine loader]
#
# Both programs must have the width of the loader (default: wine).
# Runs on the display and Wine prefix of the environment (DISPLAY,
# WINEPREFIX). The display must have no window manager and the prefix
# Managed=N: Wine's screen coordinates, which the probe reports, are then
# the X root coordinates that xdotool clicks at.
# E2E_SCREENSHOT: a file to save a screenshot of the edited window to;
# E2E_MENU_SCREENSHOT and E2E_UNDO_SCREENSHOT: of the system menu and of the
# question before an undo.
set -uo pipefail
scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../scripts" && pwd)
# shellcheck source=scripts/common.sh
source "$scripts/common.sh"
# shellcheck source=scripts/lib/window.sh
source "$scripts/lib/window.sh" || exit 1
# shellcheck source=ui/tests/e2e/editor_input.sh
source "$(dirname "${BASH_SOURCE[0]}")/editor_input.sh"

[ $# -eq 2 ] || [ $# -eq 3 ] || {
  echo "usage: $0 <Yrrn.exe> <e2e_probe.exe> [wine loader]" >&2
  exit 2
}
exe=$(realpath "$1")
probe_exe=$(realpath "$2")
loader=${3:-wine}

work=$(mktemp -d)
game=$work/game
save=$game/save
program=

fail() {
  echo "e2e_xdotool: FAILED: $*" >&2
  exit 1
}

cleanup() {
  if [ -n "$program" ] && kill -0 "$program" 2>/dev/null; then
    kill "$program" 2>/dev/null
    wait "$program" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

[ -n "${DISPLAY:-}" ] || fail "DISPLAY is not set"
[ -n "${WINEPREFIX:-}" ] || fail "WINEPREFIX is not set"
[ -f "$exe" ] || fail "no $exe"
[ -f "$probe_exe" ] || fail "no $probe_exe"

# The window title, the question and the party files come from the probe,
# which has the program's title, the tests' copy of the question and the
# tests' party-file builder; its texts are UTF-8.
title=$(run_wine "$probe_exe" title | tr -d '\r')
question=$(run_wine "$probe_exe" question | tr -d '\r')
if [ -z "$title" ] || [ -z "$question" ]; then
  fail "$probe_exe gives no title or question"
fi

# --- party files -------------------------------------------------------------

# party <file> <seed> [--option value]...: a 2048-byte file whose filler
# differs from file to file, so that a write to a wrong offset shows: stage
# 4, money 1234, search 5; ミリアナ (1) level 40 with one skill in slot 0,
# ラッセ (3) level 12 in slot 1, and the roster ends at slot 2. The options
# after the seed change it further.
party() {
  local file=$1 seed=$2
  shift 2
  # The probe runs under Wine: a name relative to the work folder is the
  # same file for both.
  (cd "$work" && run_wine "$probe_exe" party "${file#"$work"/}" --seed "$seed" --stage 4 \
    --money 1234 --search 5 --member 0,1,2,3,40,6,5 --skill 0,0,5 --member 1,3,0,1,12,4,3 "$@") ||
    fail "the probe wrote no $file"
}

mkdir -p "$save" || fail "cannot make $save"
: >"$game/vERtKA.exe"
for n in 1 2 3; do party "$save/party00$n.dat" "$n"; done
for n in 1 2 3; do cp "$save/party00$n.dat" "$work/expected$n.dat"; done
cp "$save/party001.dat" "$work/original1.dat"
# What party001.dat holds after the basic write (money 4321), and after the
# member write on top: class 2, level 77, and stage 5. ラッセ stays, and so
# does the name field as the file had it.
basic=(--money 4321)
party "$work/basic1.dat" 1 "${basic[@]}"
party "$work/extended1.dat" 1 "${basic[@]}" --member 1,3,2,1,77,4,3 --stage 5

# expect_file <n> <what>: waits until party00n.dat holds expectedn.dat, and
# names every byte that differs when it does not.
expect_file() {
  local actual=$save/party00$1.dat expected=$work/expected$1.dat i
  # Generous: a loaded machine runs Wine slowly; a match returns at once.
  for ((i = 0; i < 300; i++)); do
    cmp -s "$expected" "$actual" && return 0
    sleep 0.1
  done
  echo "party00$1.dat after $2, bytes that differ:" >&2
  cmp -l "$expected" "$actual" | head -n 40 | while read -r offset want got; do
    printf '  offset %d: expected %d, found %d\n' $((offset - 1)) $((8#$want)) $((8#$got)) >&2
  done
  [ "$(stat -c %s "$actual")" = 2048 ] || echo "  length $(stat -c %s "$actual")" >&2
  fail "party00$1.dat is not as expected after $2"
}

# --- the window --------------------------------------------------------------

wide() {
  local left top right bottom
  read -r left top right bottom <<<"$(probe rect 0)" || return 1
  [ $((right - left)) = "$1" ]
}
asks() { [ "$(probe box)" = "$question" ]; }
# asks_undo: the question before an undo of a write to party001.dat.
asks_undo() {
  case "$(probe box)" in
    '[party001.dat]'*'宜しいですか？') return 0 ;;
  esac
  return 1
}

(cd "$game" && exec env LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 "$loader" "$exe") &
program=$!
window=
has_window() { window=$(yrrn_find_window "$title"); }
until_true "the window titled $title" has_window
echo "e2e_xdotool: editor window $window of $exe"

# Compact view: the money of party001.dat, the first row.
until_true "the save list" has rect 1001
click_row 1001 0
until_true "the money of party001.dat" shows 1003 1234
click_control 1003
xdotool key End shift+Home
xdotool type 4321
until_true "the typed money" shows 1003 4321
click_control 1009
cp "$work/basic1.dat" "$work/expected1.dat"
expect_file 1 "the basic write"
until_true "the money read back" shows 1003 4321

# Expanded view: ラッセ in slot 1 gets class 2 and level 77, the party
# stage 5.
click_control 1008
until_true "the expanded view" wide 680
click_row 1001 0
until_true "the stage of party001.dat" selects 1037 4
until_true "member 0" shows 1026 40
click_row 1017 1
until_true "member 1" shows 1026 12
click_control 1020
xdotool key Down Down Return
until_true "class 2" selects 1020 2
click_control 1026
xdotool key End BackSpace BackSpace BackSpace
xdotool type 77
until_true "the typed level" shows 1026 77
click_control 1037
xdotool key Down Return
until_true "stage 5" selects 1037 5
if [ -n "${E2E_SCREENSHOT:-}" ]; then
  import -window root "$E2E_SCREENSHOT" || fail "no screenshot"
fi
click_control 1019
until_true "the confirmation" asks
xdotool key Return

cp "$work/extended1.dat" "$work/expected1.dat"
expect_file 1 "the extended write"
until_true "member 1 read back" shows 1026 77
for n in 2 3; do expect_file "$n" "both writes to party001.dat"; done

# Ctrl+Z, with the focus in the save list, takes both writes back, newest
# first, each after its question (Return answers Yes).
click_row 1001 0
until_true "party001.dat read again" shows 1026 40
if [ -n "${E2E_MENU_SCREENSHOT:-}" ]; then
  xdotool key alt+space
  sleep 1
  import -window root "$E2E_MENU_SCREENSHOT" || fail "no screenshot"
  # The first Esc closes the menu, the second leaves menu mode.
  xdotool key Escape Escape
  click_row 1001 0
fi
xdotool key ctrl+z
until_true "the question before undoing the extended write" asks_undo
if [ -n "${E2E_UNDO_SCREENSHOT:-}" ]; then
  import -window root "$E2E_UNDO_SCREENSHOT" || fail "no screenshot"
fi
xdotool key Return
cp "$work/basic1.dat" "$work/expected1.dat"
expect_file 1 "undoing the extended write"
until_true "the stage read back" selects 1037 4
xdotool key ctrl+z
until_true "the question before undoing the basic write" asks_undo
xdotool key Return
cp "$work/original1.dat" "$work/expected1.dat"
expect_file 1 "undoing the basic write"
until_true "the money read back" shows 1003 1234
for n in 2 3; do expect_file "$n" "both undos of party001.dat"; done

# Esc closes the editor, and it ends as usual.
xdotool key Escape
for ((i = 0; i < 300; i++)); do
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$program" 2>/dev/null && fail "Yrrn.exe did not end on Esc"
wait "$program"
status=$?
program=
[ "$status" = 0 ] || fail "Yrrn.exe ended with status $status"
echo "e2e_xdotool: both writes stored exactly the edited bytes, and Ctrl+Z took both back"
