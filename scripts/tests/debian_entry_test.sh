#!/usr/bin/env bash
# The Debian entry that the backports suite is added beside, read from apt
# sources of either format.
set -u
# shellcheck source=scripts/setup.sh
source "$(dirname "$0")/../setup.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect <case> <codename> <expected output, empty: no entry> then the files
# as <path> <content> pairs below apt's folder.
expect() {
  local name=$1 codename=$2 want=$3
  shift 3
  rm -rf "${work:?}"/*
  mkdir -p "$work/sources.list.d"
  while [ $# -gt 0 ]; do
    printf '%s\n' "$2" >"$work/$1"
    shift 2
  done
  local got status=0
  got=$(YRRN_APT_ETC=$work yrrn_debian_entry "$codename") || status=$?
  if [ -z "$want" ]; then
    [ "$status" != 0 ] && [ -z "$got" ] && return
  else
    [ "$status" = 0 ] && [ "$got" = "$want" ] && return
  fi
  echo "FAILED: $name: got '$got' (status $status), expected '${want:-no entry}'"
  failures=$((failures + 1))
}

key=/usr/share/keyrings/debian-archive-keyring.gpg
expect "deb822, security first" bookworm "http://deb.example/debian $key" \
  sources.list.d/debian.sources "Types: deb
URIs: http://deb.example/debian-security
Suites: bookworm-security
Components: main
Signed-By: $key

Types: deb deb-src
# a comment
URIs: http://deb.example/debian http://mirror.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: $key"
expect "deb822, disabled and source-only stanzas" bookworm "http://c.example/debian " \
  sources.list.d/a.sources "Types: deb
URIs: http://a.example/debian
Suites: bookworm
Enabled: no

Types: deb-src
URIs: http://b.example/debian
Suites: bookworm

Types: deb
URIs: http://c.example/debian
Suites: bookworm"
expect "deb822, another release" trixie "" \
  sources.list.d/debian.sources "Types: deb
URIs: http://deb.example/debian
Suites: bookworm bookworm-updates"
expect "one line with options" bookworm "http://deb.example/debian $key" \
  sources.list "deb-src http://src.example/debian bookworm main
deb [arch=amd64 signed-by=$key] http://deb.example/debian bookworm main contrib"
expect "one line without options, in sources.list.d" bookworm "http://deb.example/debian " \
  sources.list.d/x.list "# deb http://old.example/debian bookworm main
deb http://deb.example/debian bookworm-updates main
deb http://deb.example/debian bookworm main"
expect "nothing for the release" bookworm "" \
  sources.list "deb http://deb.example/debian bullseye main"

[ "$failures" = 0 ] && echo "debian_entry: all cases passed"
exit $((failures > 0))
