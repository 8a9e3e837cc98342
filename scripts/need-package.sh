#!/usr/bin/env bash
# need-package.sh <unpacked package> [<command...>]: runs the command (a test
# of the packaged programs) if both programs are in the package's folder.
# Without them the test is skipped (status 77, the tests' SKIP_RETURN_CODE),
# saying how to make the package; with YRRN_REQUIRE_PACKAGE=1 (the test
# command, which makes the package first) it fails instead.
set -uo pipefail
folder=$1
shift
for program in Yrrn.exe x64/Yrrn.exe; do
  [ -f "$folder/$program" ] && continue
  echo "no $folder/$program: make and unpack the package first with"
  echo "  cmake --workflow --preset release-win32 && cmake --workflow --preset release"
  if [ "${YRRN_REQUIRE_PACKAGE:-0}" = 1 ]; then
    echo "error: YRRN_REQUIRE_PACKAGE=1: the package must be there" >&2
    exit 1
  fi
  echo "skipped"
  exit 77
done
[ $# -eq 0 ] || exec "$@"
