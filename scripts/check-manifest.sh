#!/usr/bin/env bash
# check-manifest.sh <exe>: refuses a program whose manifest asks for an
# execution level. Windows redirects a 32-bit program's writes under
# Program Files to the VirtualStore, where the game's saves then are, only
# while its manifest has no requestedExecutionLevel (even asInvoker turns
# the redirection off): such a program would see the stale files under
# Program Files and could not write there.
set -uo pipefail
if [ $# -ne 1 ] || [ ! -f "${1:-}" ]; then
  echo "usage: $0 <exe>" >&2
  exit 2
fi
# A manifest is stored as plain text among the resources.
if LC_ALL=C grep -aqi requestedExecutionLevel "$1"; then
  echo "error: $1 carries a manifest with requestedExecutionLevel, which turns off" \
    "the VirtualStore redirection that shows it the game's saves" >&2
  exit 1
fi
exit 0
