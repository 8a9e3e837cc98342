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

# Code page 932 comes from the variables' names; only Wine gets them, where
# bash would warn that the locale is not installed.
run_wine() { env LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 "$loader" "$@"; }

# The window title, the question and the party-file positions come from the
# probe, which has the tests' one copy of them; its texts are UTF-8.
title=$(run_wine "$probe_exe" title | tr -d '\r')
question=$(run_wine "$probe_exe" question | tr -d '\r')
declare -A at
while read -r key value; do at[$key]=$value; done < <(run_wine "$probe_exe" layout | tr -d '\r')
if [ -z "$title" ] || [ -z "$question" ] || [ -z "${at[skill_width]:-}" ]; then
  fail "$probe_exe gives no title, question or positions"
fi

# --- party files -------------------------------------------------------------

# octal <byte...>: the bytes as printf escapes.
octal() {
  local b out=
  for b in "$@"; do
    printf -v b '\\%03o' "$b"
    out+=$b
  done
  printf '%s' "$out"
}

# poke <file> <offset> <byte...>: overwrites bytes in place.
poke() {
  local file=$1 offset=$2
  shift 2
  # shellcheck disable=SC2059 # the format is the escapes
  printf "$(octal "$@")" | dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
}

# A 2048-byte file of filler that differs from byte to byte and from file to
# file, so that a write to a wrong offset shows.
filler() {
  local file=$1 seed=$2 i bytes=()
  for ((i = 0; i < 2048; i++)); do bytes+=($(((i * 37 + seed * 101 + (i >> 8)) % 251))); done
  # shellcheck disable=SC2059
  printf "$(octal "${bytes[@]}")" >"$file"
}

slot() { echo $((at[first_slot] + at[slot_size] * $1)); }
# skill <file> <slot> <k> <byte>: a stored skill (the byte, then zeros), or
# no skill (255 in every byte).
skill() {
  local bytes=("$4") b
  for ((b = 1; b < at[skill_width]; b++)); do bytes+=($(($4 == 255 ? 255 : 0))); done
  poke "$1" $(($(slot "$2") + at[skills] + at[skill_width] * $3)) "${bytes[@]}"
}

# member <file> <slot> <character> <class> <attribute> <level> <move> <jump>:
# the one-byte fields, and no skill in all the skill fields.
member() {
  local file=$1 o
  o=$(slot "$2")
  poke "$file" $((o + at[character])) "$3"
  poke "$file" $((o + at[class])) "$4"
  poke "$file" $((o + at[attribute])) "$5"
  poke "$file" $((o + at[level])) "$6"
  poke "$file" $((o + at[movement])) "$7"
  poke "$file" $((o + at[jump])) "$8"
  local k
  for ((k = 0; k < at[skill_count]; k++)); do skill "$file" "$2" "$k" 255; done
}

# money <file> <value>: two bytes, little-endian.
money() { poke "$1" "${at[money]}" $(($2 & 255)) $(($2 >> 8)); }

# party <file> <seed>: stage 4, money 1234, search 5; ミリアナ (1) level 40
# in slot 0, ラッセ (3) level 12 in slot 1, and the roster ends at slot 2.
party() {
  local file=$1
  filler "$file" "$2"
  poke "$file" "${at[stage]}" 4
  money "$file" 1234
  poke "$file" "${at[search]}" 5
  member "$file" 0 1 2 3 40 6 5
  skill "$file" 0 0 5
  member "$file" 1 3 0 1 12 4 3
  poke "$file" $(($(slot 2) + at[character])) 255
}

mkdir -p "$save" || fail "cannot make $save"
: >"$game/vERtKA.exe"
for n in 1 2 3; do party "$save/party00$n.dat" "$n"; done
for n in 1 2 3; do cp "$save/party00$n.dat" "$work/expected$n.dat"; done
cp "$save/party001.dat" "$work/original1.dat"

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

probe() { run_wine "$probe_exe" "$@" 2>/dev/null | tr -d '\r'; }

# until_true <what> <command...>: polls the command for up to 15 s.
until_true() {
  local what=$1 deadline=$((SECONDS + 30))
  shift
  until "$@"; do
    if ! kill -0 "$program" 2>/dev/null; then
      local status=0
      wait "$program" || status=$?
      program=
      fail "Yrrn.exe ended with status $status while waiting for $what"
    fi
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for $what"
    sleep 0.1
  done
}

has() { probe "$@" >/dev/null; }
shows() { [ "$(probe text "$1")" = "$2" ]; }
selects() { [ "$(probe sel "$1")" = "$2" ]; }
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

# Wine writes the title into _NET_WM_NAME, which getwindowname reads; a
# search by name would go through WM_NAME in the C library's locale.
find_window() {
  local id
  for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$title" ] && echo "$id" && return 0
  done
  return 1
}

click_at() { xdotool mousemove --sync "$1" "$2" click 1; }

# click_control <id>: a click at the middle of the control.
click_control() {
  local left top right bottom
  read -r left top right bottom <<<"$(probe rect "$1")"
  [ -n "$bottom" ] || fail "control $1 is not there"
  click_at $(((left + right) / 2)) $(((top + bottom) / 2))
}

# click_row <list id> <row>: a click on the row's first column.
click_row() {
  local left top right bottom
  read -r left top right bottom <<<"$(probe row "$1" "$2")"
  [ -n "$bottom" ] || fail "list $1 has no row $2"
  click_at $((left + 10)) $(((top + bottom) / 2))
}

(cd "$game" && exec env LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 "$loader" "$exe") &
program=$!
window=
has_window() { window=$(find_window); }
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
money "$work/expected1.dat" 4321
expect_file 1 "the basic write"
until_true "the money read back" shows 1003 4321
cp "$work/expected1.dat" "$work/basic1.dat"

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

o=$(slot 1)
mapfile -t name < <(printf 'ラッセ' | iconv -f UTF-8 -t CP932 | od -An -tu1 -v | tr -s ' ' '\n' | grep .)
while [ ${#name[@]} -lt "${at[name_width]}" ]; do name+=(0); done
poke "$work/expected1.dat" $((o + at[name])) "${name[@]}"
poke "$work/expected1.dat" $((o + at[class])) 2
poke "$work/expected1.dat" $((o + at[level])) 77
poke "$work/expected1.dat" "${at[stage]}" 5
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
