#!/usr/bin/env bash
# check-package.sh <Yrrn-version.zip> <32-bit build's Yrrn.exe> <64-bit build's Yrrn.exe>
#
# The test package_check of the release build that makes the package
# (cmake/package.cmake). Unpacks the zip next to it, into Yrrn-<version>/
# (the folder the tests of the Windows builds start the packaged programs
# from), and checks what players get:
#   - exactly the two programs and the two guides;
#   - each program of its machine type, its resources as built (stripping
#     takes only symbols), at most 512 KiB (a warning);
#   - no import from a DLL outside the system (MinGW's run-time DLLs);
#   - every function the 32-bit program imports listed in
#     scripts/xp-imports.txt as one that Windows XP has;
#   - no manifest with an execution level (scripts/check-manifest.sh);
#   - the guides UTF-8 with a byte order mark and CRLF line ends, the text
#     of docs/.
set -uo pipefail
scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/common.sh
source "$scripts/common.sh"
# shellcheck source=scripts/lib/wine.sh
source "$scripts/lib/wine.sh"
export LC_ALL=C

if [ $# -ne 3 ]; then
  echo "usage: $0 <Yrrn-version.zip> <32-bit Yrrn.exe> <64-bit Yrrn.exe>" >&2
  exit 2
fi
zip=$1 built32=$2 built64=$3
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

[ -f "$zip" ] || {
  echo "error: no package $zip: cpack makes it (cmake --workflow --preset release)" >&2
  exit 1
}
name=$(basename "$zip" .zip)
unpacked=$(dirname "$zip")/$name
rm -rf "$unpacked" "$unpacked.new"
if ! mkdir -p "$unpacked.new" || ! unzip -q "$zip" -d "$unpacked.new"; then
  echo "error: $zip does not unpack" >&2
  exit 1
fi
[ -d "$unpacked.new/$name" ] || {
  echo "error: $zip does not hold the folder $name/" >&2
  exit 1
}
mv "$unpacked.new/$name" "$unpacked" && rmdir "$unpacked.new" || exit 1

expected=$(printf '%s\n' "$name/Yrrn.exe" "$name/guide-en.txt" "$name/guide-ja.txt" "$name/x64/Yrrn.exe")
got=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
[ "$got" = "$expected" ] || fail "the zip holds"$'\n'"$got"$'\n'"not"$'\n'"$expected"

# dll_imports <objdump> <exe>: one "DLL function" line per imported function.
dll_imports() {
  "$1" -p "$2" | awk '/^\tDLL Name: /{dll = toupper($3)} /^\t[0-9a-f]+\t +[0-9]+ +[^ ]+$/{print dll, $3}'
}

# check_program <exe> <bits> <built exe>
check_program() {
  local exe=$1 bits=$2 built=$3 objdump size
  case $bits in
    32) objdump=i686-w64-mingw32-objdump ;;
    64) objdump=x86_64-w64-mingw32-objdump ;;
  esac
  [ -f "$exe" ] || {
    fail "no ${exe#"$unpacked"/}"
    return
  }
  [ "$(yrrn_pe_bits "$exe")" = "$bits" ] || fail "${exe#"$unpacked"/} is not a $bits-bit program"
  cmp -s <("$objdump" -s -j .rsrc "$built" | tail -n +3) <("$objdump" -s -j .rsrc "$exe" | tail -n +3) ||
    fail "${exe#"$unpacked"/}'s resources differ from $built's"
  size=$(stat -c %s "$exe")
  yrrn_log "${exe#"$unpacked"/}: $size bytes ($((size / 1024)) KiB)"
  [ "$size" -le $((512 * 1024)) ] || echo "warning: ${exe#"$unpacked"/} is over 512 KiB" >&2
  local dlls
  dlls=$(dll_imports "$objdump" "$exe" | cut -d' ' -f1 | sort -u)
  if [ -z "$dlls" ]; then
    fail "${exe#"$unpacked"/} imports nothing?"
  elif grep -qv -e '^[A-Z0-9]*\.DLL$' <<<"$dlls" || grep -qi '^LIB' <<<"$dlls"; then
    fail "${exe#"$unpacked"/} needs DLLs beside it: $(tr '\n' ' ' <<<"$dlls")"
  fi
  "$scripts/check-manifest.sh" "$exe" || fail "${exe#"$unpacked"/}'s manifest"
}

check_program "$unpacked/Yrrn.exe" 32 "$built32"
check_program "$unpacked/x64/Yrrn.exe" 64 "$built64"

# Players may still run Windows XP.
known=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$scripts/xp-imports.txt" | tr '[:lower:]' '[:upper:]')
unknown=$(dll_imports i686-w64-mingw32-objdump "$unpacked/Yrrn.exe" | tr '[:lower:]' '[:upper:]' |
  grep -vxF -f <(echo "$known"))
if [ -n "$unknown" ]; then
  fail "Yrrn.exe imports functions not in scripts/xp-imports.txt (check that Windows XP" \
    "has them, or avoid them, then list them there):"$'\n'"$unknown"
fi

# The guides: docs/'s text, its byte order mark included, with a CR before
# every line end.
for language in ja en; do
  guide=$unpacked/guide-$language.txt
  [ "$(head -c 3 "$guide" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
    fail "guide-$language.txt has no UTF-8 byte order mark"
  cmp -s "$guide" <(sed 's/\r*$/\r/' "$YRRN_ROOT/docs/guide-$language.txt") ||
    fail "guide-$language.txt is not docs/guide-$language.txt with CRLF line ends"
done

[ "$failures" = 0 ] || exit 1
yrrn_log "package $zip checked, unpacked in $unpacked"
