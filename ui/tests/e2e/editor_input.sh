# Sourced by the end-to-end scripts that drive Yrrn.exe under Wine with X
# mouse and keyboard input and read its controls through the probe
# (e2e_probe). The script that sources it sets loader (the Wine loader),
# probe_exe and program (the pid of the started Yrrn.exe, or empty) and
# defines fail.
# shellcheck shell=bash
# shellcheck disable=SC2154 # loader, probe_exe: set by the sourcing script

# Code page 932 comes from the variables' names; only Wine gets them, where
# bash would warn that the locale is not installed.
run_wine() { env LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 "$loader" "$@"; }

probe() { run_wine "$probe_exe" "$@" 2>/dev/null | tr -d '\r'; }

# until_true <what> <command...>: polls the command for up to 30 s.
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
