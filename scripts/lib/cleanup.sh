# Sourced after display.sh and wine.sh, or either: stops what they started,
# however the script ends.
# shellcheck shell=bash

# Stops the prefix's server and every Wine program in it (wine.sh), then our
# Xvfb (display.sh). Safe to call twice.
yrrn_cleanup() {
  if [ -n "${YRRN_WINE_STARTED:-}" ]; then
    wineserver -k >/dev/null 2>&1
    YRRN_WINE_STARTED=
  fi
  if [ -n "${YRRN_XVFB_PID:-}" ]; then
    kill "$YRRN_XVFB_PID" 2>/dev/null
    wait "$YRRN_XVFB_PID" 2>/dev/null
    YRRN_XVFB_PID=
  fi
  return 0
}

yrrn_trap_cleanup() {
  trap yrrn_cleanup EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
}
