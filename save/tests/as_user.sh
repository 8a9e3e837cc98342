#!/usr/bin/env bash
# The ctest save_access_user: runs a test program as an ordinary user, for
# whom a read-only file cannot be written (root, and Wine run as root, write
# any file). Run as root, it runs the program as the user nobody; otherwise
# as the current user. YRRN_EXPECT_ENFORCED=1 tells the program to fail
# rather than skip its permission tests.
#
# A Windows program (a Wine loader given first) needs a prefix its user owns.
# Making one takes half a minute; instead the current prefix ($WINEPREFIX)
# is copied in a fraction of a second: folders of the user's, files as hard
# links, which stay root's and which the user therefore cannot change, and
# the registry files, which Wine rewrites, as copies of the user's own. The
# user's own wineserver serves it.
#
# Where nobody can reach no folder on the prefix's file system (a build
# folder under /root, /tmp elsewhere), the program runs as root without the
# capabilities that override file permissions instead, which holds root to
# them as it holds any owner; a line says so.
#
# usage: as_user.sh <Wine loader, or - for a native program> <program> [arguments...]
set -uo pipefail
loader=$1 program=$2
shift 2
export YRRN_EXPECT_ENFORCED=1

if [ "$(id -u)" != 0 ]; then
  if [ "$loader" = - ]; then exec "$program" "$@"; else exec "$loader" "$program" "$@"; fi
fi

uid=65534 gid=65534
if id nobody >/dev/null 2>&1; then
  uid=$(id -u nobody) gid=$(id -g nobody)
fi
as_user=(setpriv --reuid="$uid" --regid="$gid" --clear-groups)
as_root_held=(setpriv "--bounding-set=-dac_override,-dac_read_search,-fowner")

work=
prefix=
# shellcheck disable=SC2317 # run by the trap
cleanup() {
  if [ -n "$prefix" ]; then
    "${as_user[@]}" env WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1
    "${as_user[@]}" env WINEPREFIX="$prefix" wineserver -w >/dev/null 2>&1
  fi
  [ -n "$work" ] && rm -rf "$work"
}
trap cleanup EXIT

# make_work <folder>...: a folder of the user's inside the first of the
# folders where the user can reach it.
make_work() {
  local parent dir
  for parent in "$@"; do
    dir=$(mktemp -d "$parent/yrrn-user.XXXXXX" 2>/dev/null) || continue
    chmod 755 "$dir" && chown "$uid:$gid" "$dir"
    if "${as_user[@]}" test -w "$dir"; then
      work=$dir
      return 0
    fi
    rm -rf "$dir"
  done
  return 1
}

# Without such a folder: root, held to the permissions, in a folder of root's.
hold_root() {
  echo "note: user $uid cannot reach a folder on the file system of ${1}; running as root" \
    "without the capabilities that override file permissions"
  as_user=("${as_root_held[@]}")
  uid=0 gid=0
  work=$(mktemp -d "$1/yrrn-user.XXXXXX") || exit 1
}

if [ "$loader" = - ]; then
  make_work "${TMPDIR:-/tmp}" || hold_root "${TMPDIR:-/tmp}"
else
  source_prefix=${WINEPREFIX:-$HOME/.wine}
  if [ ! -f "$source_prefix/system.reg" ]; then
    echo "error: no Wine prefix at $source_prefix to copy" >&2
    exit 1
  fi
  # Hard links need the same file system.
  parents=("$(dirname "$source_prefix")")
  if [ "$(stat -c %d "${TMPDIR:-/tmp}")" = "$(stat -c %d "$source_prefix")" ]; then
    parents+=("${TMPDIR:-/tmp}")
  fi
  make_work "${parents[@]}" || hold_root "$(dirname "$source_prefix")"
  prefix=$work/prefix
  cp -al "$source_prefix" "$prefix" || exit 1
  # Not the root server's lock; the registry as copies of the user's own.
  rm -f "$prefix/wineserver" "$prefix"/*.reg
  cp "$source_prefix"/*.reg "$prefix/" || exit 1
  chown "$uid:$gid" "$prefix"/*.reg || exit 1
  find "$prefix" -type d -exec chown "$uid:$gid" {} + || exit 1
fi

# The user may not reach the build folder: the program runs from a copy.
cp "$program" "$work/" || exit 1
cd "$work" || exit 1
command=("$work/$(basename "$program")" "$@")
[ "$loader" = - ] || command=("$loader" "${command[@]}")
user_env=(HOME="$work")
[ -n "$prefix" ] && user_env+=(WINEPREFIX="$prefix")
echo "as user $uid: ${command[*]}"
"${as_user[@]}" env -u DISPLAY "${user_env[@]}" "${command[@]}"
status=$?
exit "$status"
