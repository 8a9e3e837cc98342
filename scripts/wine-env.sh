# Sourced after common.sh: an X display and a Wine prefix of our own, and the
# cleanup that stops both however the script ends.
# shellcheck shell=bash

YRRN_XVFB_PID=
YRRN_WINE_STARTED=

# Wine takes code page 932 from the variables' names, so the locale need not
# exist; they go only to Wine's processes, where bash would warn about them.
yrrn_wine_locale() { env LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 "$@"; }

# Starts Xvfb on a free display and exports DISPLAY once the server answers.
yrrn_start_xvfb() {
  local number_file="$YRRN_BUILD/xvfb.display" log="$YRRN_BUILD/xvfb.log"
  mkdir -p "$YRRN_BUILD" && : >"$number_file" || return 1
  # -displayfd: the server picks an unused number and writes it when ready.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$number_file" >"$log" 2>&1 &
  YRRN_XVFB_PID=$!
  local i
  for ((i = 0; i < 100; i++)); do
    [ -s "$number_file" ] && break
    if ! kill -0 "$YRRN_XVFB_PID" 2>/dev/null; then
      echo "error: Xvfb did not start:" >&2
      cat "$log" >&2
      YRRN_XVFB_PID=
      return 1
    fi
    sleep 0.1
  done
  DISPLAY=":$(tr -dc 0-9 <"$number_file")"
  export DISPLAY
  for ((i = 0; i < 100; i++)); do
    if xdpyinfo >/dev/null 2>&1; then
      yrrn_log "Xvfb $DISPLAY (pid $YRRN_XVFB_PID)"
      return 0
    fi
    sleep 0.1
  done
  echo "error: Xvfb on display '$DISPLAY' does not answer" >&2
  return 1
}

# yrrn_wine_prefix <dir> [Y|N]: exports the Wine environment for the prefix,
# creates the prefix on first use and keeps its server up until cleanup.
# Managed=N (the default) is for a display without a window manager: there
# every window that closes would wait about two seconds.
yrrn_wine_prefix() {
  export WINEPREFIX=$1 WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  local managed=${2:-N}
  YRRN_WINE_STARTED=1
  # The mark is written last, so an interrupted creation starts over.
  if [ ! -f "$WINEPREFIX/.yrrn-ready" ]; then
    yrrn_log "creating Wine prefix $WINEPREFIX"
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")" || return 1
    if ! yrrn_wine_locale wineboot -i >"$WINEPREFIX.log" 2>&1 || ! wineserver -w; then
      echo "error: wineboot failed, see $WINEPREFIX.log" >&2
      return 1
    fi
    touch "$WINEPREFIX/.yrrn-ready"
  fi
  # One server for every program that follows, instead of one per test.
  wineserver -p || return 1
  yrrn_wine_locale wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ \
    /d "$managed" /f >/dev/null
}

# Stops what this script started: the prefix's server and every Wine program
# in it, then our Xvfb. Safe to call twice.
yrrn_cleanup() {
  if [ -n "$YRRN_WINE_STARTED" ]; then
    wineserver -k >/dev/null 2>&1
    YRRN_WINE_STARTED=
  fi
  if [ -n "$YRRN_XVFB_PID" ]; then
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
