#!/usr/bin/env bash
# The ctest fixtures of the Windows builds (the top CMakeLists.txt), and the
# launcher of their tests. Wine's settings come from the test presets.
#
#   wine-fixture.sh display-start <file>  starts Xvfb, writes its DISPLAY to <file>
#   wine-fixture.sh display-stop <file>   stops that Xvfb
#   wine-fixture.sh prefix <probe.exe>    makes $WINEPREFIX ready, starts its server
#   wine-fixture.sh stop                  stops the server and the prefix's programs
#   wine-fixture.sh run <file> <command>  runs a test on the display in <file>
#
# <probe.exe> is the build's code_page_probe, which must report the code
# page of the prefix's locale (yrrn_wine_probe). The same for a variant of
# the prefix in another locale or at another display resolution (dots per
# inch; 96 is 100 %, 144 is 150 %), beside $WINEPREFIX:
#   wine-fixture.sh prefix <probe.exe> <locale> <dpi>
#   wine-fixture.sh stop <locale> <dpi>
#   wine-fixture.sh run-in <locale> <dpi> <file> <command>
set -uo pipefail
if [ "${1:-}" = run ] || [ "${1:-}" = run-in ]; then
  if [ "$1" = run-in ]; then
    # As yrrn_variant_dir: the test runs in the variant's locale and prefix.
    export WINEPREFIX=$WINEPREFIX-${2%%.*}-$3 LANG=$2 LC_ALL=$2
    shift 2
  fi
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
# shellcheck source=scripts/lib/display.sh
source "$scripts/lib/display.sh"
# shellcheck source=scripts/lib/wine.sh
source "$scripts/lib/wine.sh"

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
    if [ $# -eq 4 ]; then
      yrrn_wine_variant "$WINEPREFIX" "$3" "$4" "$2"
    elif [ $# -eq 2 ]; then
      yrrn_wine_prefix "$WINEPREFIX" N 96 "$2"
    else
      echo "usage: $0 prefix <probe.exe> [<locale> <dpi>]" >&2
      exit 2
    fi
    ;;
  stop)
    if [ $# -eq 3 ]; then
      WINEPREFIX=$(yrrn_variant_dir "$WINEPREFIX" "$2" "$3")
      export WINEPREFIX
    fi
    wineserver -k 2>/dev/null || true
    ;;
  *)
    echo "usage: $0 display-start|display-stop <file> | prefix <probe.exe> [<locale> <dpi>]" \
      "| stop [<locale> <dpi>] | run <file> <command...> | run-in <locale> <dpi> <file> <command...>" >&2
    exit 2
    ;;
esac
