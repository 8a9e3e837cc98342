# Sourced after common.sh (and, for yrrn_show_window, display.sh and
# wine.sh): the editor's main window on the display, found by its title.
# A failed read of the title fails the source command.
# shellcheck shell=bash

# The whole title, read from the header the program is built with, in
# UTF-8 as the source is and as Wine hands it to X.
YRRN_TITLE=$(sed -n 's/^inline constexpr char kWindowTitle\[\] = "\([^"\\]*\)";$/\1/p' \
  "$YRRN_ROOT/ui/window_title.h" 2>/dev/null)
if [ -z "$YRRN_TITLE" ] || [[ $YRRN_TITLE == *$'\n'* ]]; then
  echo "error: no plain kWindowTitle line in $YRRN_ROOT/ui/window_title.h to read the title from" >&2
  return 1
fi

# yrrn_find_window [title]: prints the id of a visible window with exactly
# that title (default YRRN_TITLE); false when there is none. Found by
# _NET_WM_NAME, which getwindowname reads: Wine writes WM_NAME, which
# "search --name" matches, in the C library's locale, and without a ja_JP
# locale installed that turns every Japanese character into "?".
yrrn_find_window() {
  local title=${1:-$YRRN_TITLE} id
  for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$title" ]; then
      echo "$id"
      return 0
    fi
  done
  return 1
}

# yrrn_show_window <exe> <folder> <screenshot>: on our own display, starts
# <exe> under Wine with <folder> as its current folder, waits for its
# window, saves a screenshot, closes the window with Esc and returns the
# program's exit status (1, with a message, when that fails earlier).
yrrn_show_window() {
  local exe=$1 folder=$2 screenshot=$3
  (cd "$folder" && yrrn_wine "$exe") &
  local program=$! window='' i status=0
  for ((i = 0; i < 300; i++)); do
    window=$(yrrn_find_window "$YRRN_TITLE") && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    if kill -0 "$program" 2>/dev/null; then
      echo "error: no window titled $YRRN_TITLE appeared within 30 s" >&2
      return 1
    fi
    wait "$program" || status=$?
    echo "error: $exe ended with status $status before its window appeared" >&2
    return 1
  fi
  yrrn_screenshot "$screenshot" || return 1
  # Esc ends the dialog, as the close box does.
  xdotool windowfocus --sync "$window" key Escape 2>/dev/null || true
  for ((i = 0; i < 50; i++)); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$program" 2>/dev/null; then
    echo "error: $exe did not close on Escape" >&2
    return 1
  fi
  wait "$program" || status=$?
  yrrn_log "$exe ended with status $status"
  return "$status"
}
