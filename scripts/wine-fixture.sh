#!/usr/bin/env bash
# The ctest fixtures of the Windows builds (the top CMakeLists.txt), and the
# launcher of their tests. Wine's settings come from the test presets.
#
#   wine-fixture.sh display-start <file>  starts Xvfb, writes its DISPLAY to <file>
#   wine-fixture.sh display-stop <file>   stops that Xvfb
#   wine-fixture.sh prefix                makes $WINEPREFIX ready, starts its server
#   wine-fixture.sh stop                  stops the server and the prefix's programs
#   wine-fixture.sh run <file> <command>  runs a test on the display in <file>
set -uo pipefail
if [ "${1:-}" = run ]; then
  display=$(cat "$2" 2>/dev/null)
  if [ -z "$display" ]; then
    echo "error: no display in $2: the fixture display_start has not run" >&2
    exit 1
  fi
  shift 2
  DISPLAY=$display exec "$@"
fi
scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/common.sh
source "$scripts/common.sh"
# shellcheck source=scripts/wine-env.sh
source "$scripts/wine-env.sh"

# stop_xvfb <file>: the Xvfb whose pid is in <file>.pid, also one that an
# interrupted run left.
stop_xvfb() {
  local pid
  pid=$(cat "$1.pid" 2>/dev/null) || return 0
  kill "$pid" 2>/dev/null
  while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
  rm -f "$1" "$1.pid" "$1.number"
}

case ${1:-} in
  display-start)
    stop_xvfb "$2"
    yrrn_start_xvfb "$2.number" || exit 1
    echo "$YRRN_XVFB_PID" >"$2.pid" && echo "$DISPLAY" >"$2"
    ;;
  display-stop) stop_xvfb "$2" ;;
  prefix)
    [ -n "${WINEPREFIX:-}" ] || {
      echo "error: WINEPREFIX is not set: run the tests with ctest --preset" >&2
      exit 1
    }
    yrrn_wine_prefix "$WINEPREFIX"
    ;;
  stop) wineserver -k 2>/dev/null || true ;;
  *)
    echo "usage: $0 display-start|display-stop <file> | prefix | stop | run <file> <command...>" >&2
    exit 2
    ;;
esac
