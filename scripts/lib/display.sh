# Sourced after common.sh: an X display of our own and screenshots of it.
# shellcheck shell=bash

# The Xvfb that yrrn_start_xvfb started; yrrn_cleanup (cleanup.sh) stops it.
YRRN_XVFB_PID=

# yrrn_start_xvfb [file]: starts Xvfb on a free display, whose number it
# writes to the file (default build/xvfb.display), and exports DISPLAY once
# the server answers.
# shellcheck disable=SC2120 # the file is for the fixture
yrrn_start_xvfb() {
  local number_file=${1:-$YRRN_BUILD/xvfb.display}
  local log=$number_file.log
  mkdir -p "$(dirname "$number_file")" && : >"$number_file" || return 1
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

# yrrn_screenshot <file>: the screen as a PNG once it has stopped changing
# (two captures 0.1 s apart the same, at most 5 s), so that a window that has
# just appeared is drawn in full.
yrrn_screenshot() {
  local shot=$1.ppm last='' now i
  mkdir -p "$(dirname "$1")" || return 1
  for ((i = 0; i < 50; i++)); do
    # PPM carries no time stamps: equal pictures are equal files.
    import -window root "ppm:$shot" || return 1
    now=$(md5sum <"$shot")
    [ "$now" = "$last" ] && break
    last=$now
    sleep 0.1
  done
  convert "ppm:$shot" "$1" && rm -f "$shot"
}
