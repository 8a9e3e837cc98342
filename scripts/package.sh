#!/usr/bin/env bash
# The release command: builds both Windows programs for release (the
# presets release-win32 and release-win64) and puts them with the players'
# guides into build/package/Yrrn-<version>/ and build/package/Yrrn-<version>.zip:
#
#   Yrrn.exe       the 32-bit program, the one players use: it runs on every
#                  Windows from XP on, 32- or 64-bit
#   x64/Yrrn.exe   the same program for 64-bit Windows (in a folder of its
#                  own: message boxes are captioned with the file's name)
#   guide-ja.txt   the players' guide in Japanese and in English (UTF-8 with
#   guide-en.txt   a byte order mark and CRLF line ends, for Notepad)
#
# --check: then also unpacks the zip, starts each packaged program under
# Wine on an Xvfb of its own in a fresh demo game folder (the 32-bit one
# copied into it, which the guide allows for a game outside Program Files),
# saves a screenshot of each, closes it with Esc and expects exit status 0
# and the save files unchanged. The 32-bit one is started wherever 32-bit
# x86 code runs (see scripts/setup.sh); elsewhere a note says why not.
# --check 32|64: only the program of that width, on the display and in the
# Wine prefix of the environment: the ctest set-up package_check of the
# Windows builds, on their fixtures.
set -euo pipefail
scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/common.sh
source "$scripts/common.sh"
# shellcheck source=scripts/wine-env.sh
source "$scripts/wine-env.sh"
# The tools' output is read in English (the tests' locale is Japanese);
# Wine's programs get theirs from yrrn_wine.
export LC_ALL=C

check='' widths=(32 64)
case ${1:-}:${2:-} in
  :) ;;
  --check:) check=1 ;;
  --check:32 | --check:64) check=1 widths=("$2") ;;
  *)
    echo "usage: $0 [--check [32|64]]" >&2
    exit 2
    ;;
esac

die() {
  echo "error: $*" >&2
  exit 1
}

yrrn_trap_cleanup

# Yrrn.exe alone, with the win32 thread model, whose run time needs nothing
# that Windows XP lacks (see the toolchain files). The tests run on the
# posix-thread builds of the same sources.
mkdir -p "$YRRN_BUILD/release"
for arch in win32 win64; do
  yrrn_log "building the $arch release in $YRRN_BUILD/release/$arch"
  (cd "$YRRN_ROOT" && cmake --workflow --preset "release-$arch") >"$YRRN_BUILD/release/$arch.log" 2>&1 ||
    die "the $arch release build failed, see $YRRN_BUILD/release/$arch.log"
done
exe32=$YRRN_BUILD/release/win32/ui/Yrrn.exe
exe64=$YRRN_BUILD/release/win64/ui/Yrrn.exe

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$YRRN_BUILD/release/win32/CMakeCache.txt")
[ -n "$version" ] || die "no project version in the release build's cache"
name=Yrrn-$version

# dll_imports <objdump> <exe>: one "DLL function" line per imported function.
dll_imports() {
  "$1" -p "$2" | awk '/^\tDLL Name: /{dll = toupper($3)} /^\t[0-9a-f]+\t +[0-9]+ +[^ ]+$/{print dll, $3}'
}

# check_program <objdump> <exe> <file format>: the right machine, and no
# import from a MinGW run-time DLL, which players do not have.
check_program() {
  local format
  format=$("$1" -f "$2" | sed -n 's/.*file format //p')
  [ "$format" = "$3" ] || die "$2 is $format, not $3"
  local dlls
  dlls=$(dll_imports "$1" "$2" | cut -d' ' -f1 | sort -u)
  [ -n "$dlls" ] || die "$2 imports nothing?"
  if grep -qv -e '^[A-Z0-9]*\.DLL$' <<<"$dlls" || grep -qi '^LIB' <<<"$dlls"; then
    die "$2 needs DLLs beside it: $(tr '\n' ' ' <<<"$dlls")"
  fi
}

check_program i686-w64-mingw32-objdump "$exe32" pei-i386
check_program x86_64-w64-mingw32-objdump "$exe64" pei-x86-64

# No execution level in the 32-bit program's manifest: it would turn off
# the VirtualStore redirection that shows the program the game's saves.
"$scripts/check-manifest.sh" "$exe32" || exit 1

# Every function that the 32-bit program imports must be one that Windows XP
# has: scripts/xp-imports.txt lists those checked so far.
known=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$scripts/xp-imports.txt" | tr '[:lower:]' '[:upper:]')
unknown=$(dll_imports i686-w64-mingw32-objdump "$exe32" | tr '[:lower:]' '[:upper:]' |
  grep -vxF -f <(echo "$known") || true)
if [ -n "$unknown" ]; then
  echo "$exe32 imports functions not in scripts/xp-imports.txt:" >&2
  echo "$unknown" >&2
  die "check that Windows XP has them (or avoid them), then list them there"
fi

# to_notepad <source> <target>: a guide as Notepad of every Windows version
# shows it: UTF-8 with a byte order mark (checked) and CRLF line ends.
to_notepad() {
  [ "$(head -c 3 "$1" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
    die "$1 must begin with a UTF-8 byte order mark"
  iconv -f UTF-8 -t UTF-8 "$1" >/dev/null || die "$1 is not UTF-8"
  sed 's/\r*$/\r/' "$1" >"$2"
}

package=$YRRN_BUILD/package
out=$package/$name
zipfile=$package/$name.zip
rm -rf "$out" "$zipfile"
mkdir -p "$out/x64"
# strip_to <strip> <objdump> <exe> <target>: the program without symbols,
# its resources (dialogs, icon, version) unchanged.
strip_to() {
  "$1" -o "$4" "$3" || die "stripping $3 failed"
  cmp -s <("$2" -s -j .rsrc "$3" | tail -n +3) <("$2" -s -j .rsrc "$4" | tail -n +3) ||
    die "stripping $3 changed its resources"
}
strip_to i686-w64-mingw32-strip i686-w64-mingw32-objdump "$exe32" "$out/Yrrn.exe"
strip_to x86_64-w64-mingw32-strip x86_64-w64-mingw32-objdump "$exe64" "$out/x64/Yrrn.exe"
# Goal: at most 512 KiB each.
for exe in "$out/Yrrn.exe" "$out/x64/Yrrn.exe"; do
  size=$(stat -c %s "$exe")
  yrrn_log "${exe#"$package"/}: $size bytes ($((size / 1024)) KiB)"
  [ "$size" -le $((512 * 1024)) ] || echo "warning: ${exe#"$package"/} is over 512 KiB" >&2
done
to_notepad "$YRRN_ROOT/docs/guide-ja.txt" "$out/guide-ja.txt"
to_notepad "$YRRN_ROOT/docs/guide-en.txt" "$out/guide-en.txt"
(cd "$package" && zip -q -r -X "$name.zip" "$name")
yrrn_log "package $out"
(cd "$package" && unzip -l "$name.zip")
echo "$zipfile"

[ -n "$check" ] || exit 0

# The check, from what players download: the zip.
checkdir=$package/check
rm -rf "$checkdir"
mkdir -p "$checkdir"
unzip -q "$zipfile" -d "$checkdir/unzipped"
diff -r "$out" "$checkdir/unzipped/$name" || die "the zip does not hold the package folder"
unpacked=$checkdir/unzipped/$name

yrrn_build native demo_saves \
  >"$checkdir/native.log" 2>&1 || die "building demo_saves failed, see $checkdir/native.log"
game=$checkdir/game
"$YRRN_BUILD/native/tools/demo_saves" "$game"
cp -r "$game/save" "$checkdir/save-before"

if [ ${#widths[@]} -eq 2 ]; then
  unset DISPLAY
  yrrn_start_xvfb
  yrrn_wine_prefix "$YRRN_BUILD/wine/test"
fi

status=0
for bits in "${widths[@]}"; do
  if [ "$bits" = 32 ]; then
    if ! yrrn_runs_i386; then
      echo "note: the packaged 32-bit Yrrn.exe was not started: $YRRN_I386_WHY"
      continue
    fi
    # As the guide allows: Yrrn.exe copied into the game folder and started there.
    cp "$unpacked/Yrrn.exe" "$game/Yrrn.exe"
    exe=$game/Yrrn.exe
  else
    # The 64-bit one from its folder, with the game folder as current folder.
    exe=$unpacked/x64/Yrrn.exe
  fi
  yrrn_show_window "$exe" "$game" "$checkdir/yrrn$bits.png" || status=$?
  [ "$status" = 0 ] || die "the packaged $bits-bit Yrrn.exe ended with status $status"
  echo "$checkdir/yrrn$bits.png"
done

diff -r "$checkdir/save-before" "$game/save" || die "opening and closing Yrrn.exe changed the saves"
yrrn_log "package check passed"
