# Sourced after common.sh: a Wine prefix of our own, in a locale and at a
# display resolution, and the programs run in it. The ctest fixtures of the
# Windows builds use it too (scripts/wine-fixture.sh).
# shellcheck shell=bash

# Set once a prefix's server runs; yrrn_cleanup (cleanup.sh) stops it.
YRRN_WINE_STARTED=

# The locale of Wine's programs. Wine takes the code page for non-Unicode
# programs from its name (ja_JP 932, en_US 1252, zh_CN 936) and turns Unix
# file names into Windows ones in it (scripts/setup.sh makes each locale of
# the tests). Japanese unless a variant prefix says otherwise; it goes only
# to Wine's processes.
YRRN_WINE_LANG=${YRRN_WINE_LANG:-ja_JP.UTF-8}
yrrn_wine_locale() { env LANG="$YRRN_WINE_LANG" LC_ALL="$YRRN_WINE_LANG" "$@"; }

# yrrn_code_page <locale>: the code page Wine gives non-Unicode programs.
yrrn_code_page() {
  case ${1%%.*} in
    ja_JP) echo 932 ;;
    zh_CN) echo 936 ;;
    ko_KR) echo 949 ;;
    *) echo 1252 ;;
  esac
}

# The loaders, one for each width. 64-bit programs start with wine64
# itself: Debian's wine command runs the 32-bit loader first (emulated where
# the kernel runs no 32-bit code: 0.74 s instead of 0.1 s), and where wine32
# is installed but 32-bit code does not run, it fails for them too.
YRRN_WINE64=/usr/lib/wine/wine64
YRRN_WINE32=/usr/lib/wine/wine

# yrrn_pe_bits <exe>: 32 or 64, from the program's PE header.
yrrn_pe_bits() {
  local offset machine
  offset=$(od -An -j 60 -N 4 -t u4 "$1" 2>/dev/null | tr -d ' ')
  [ -n "$offset" ] || return 1
  machine=$(od -An -j $((offset + 4)) -N 2 -t x2 "$1" 2>/dev/null | tr -d ' ')
  case $machine in
    8664) echo 64 ;;
    014c) echo 32 ;;
    *) return 1 ;;
  esac
}

# yrrn_pe_dlls <exe>: the DLLs the program imports, one a line, read by the
# MinGW objdump of its width.
yrrn_pe_dlls() {
  local objdump=i686-w64-mingw32-objdump bits
  bits=$(yrrn_pe_bits "$1") || return 1
  [ "$bits" = 64 ] && objdump=x86_64-w64-mingw32-objdump
  "$objdump" -p "$1" | sed -n 's/^\tDLL Name: //p'
}

# yrrn_wine_check <32|64>: whether Wine can start programs of that width
# here; says what is missing when not.
yrrn_wine_check() {
  if [ ! -x "$YRRN_WINE64" ]; then
    echo "error: $YRRN_WINE64 is missing: install wine64" >&2
    return 1
  fi
  [ "$1" = 64 ] && return 0
  if ! yrrn_runs_i386; then
    echo "error: 32-bit programs cannot run: $YRRN_I386_WHY" >&2
    return 1
  fi
  if [ ! -x "$YRRN_WINE32" ]; then
    echo "error: $YRRN_WINE32 is missing: install wine32:i386" >&2
    return 1
  fi
}

# yrrn_wine_loader <32|64>
yrrn_wine_loader() { if [ "$1" = 32 ]; then echo "$YRRN_WINE32"; else echo "$YRRN_WINE64"; fi; }

# yrrn_wine <exe> [arguments...]: runs a Windows program with the loader of
# its width, in the code page of YRRN_WINE_LANG.
yrrn_wine() {
  local bits
  if ! bits=$(yrrn_pe_bits "$1"); then
    echo "error: $1 is not an x86 Windows program" >&2
    return 1
  fi
  yrrn_wine_check "$bits" || return 1
  yrrn_wine_locale "$(yrrn_wine_loader "$bits")" "$@"
}

# yrrn_wine_tool <name> [arguments...]: one of Wine's own programs (reg,
# regedit, winepath, wineboot), 64-bit.
yrrn_wine_tool() {
  yrrn_wine_check 64 || return 1
  yrrn_wine_locale "$YRRN_WINE64" "$@"
}

# yrrn_windows_path <unix path>: the path on Wine's drive Z:.
yrrn_windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# yrrn_wine_prefix <dir> <Y|N> <dpi> <probe.exe>...: exports the Wine
# environment for the prefix, creates the prefix on first use, keeps its
# server up until cleanup and runs each probe in it (yrrn_wine_probe): the
# caller passes the code_page_probe.exe of each build whose programs it will
# run there. Managed=N (the default when empty) is for a display without a
# window manager: there every window that closes would wait about two
# seconds. The display's resolution is 96 DPI (100 %) when empty.
yrrn_wine_prefix() {
  if [ $# -lt 4 ]; then
    echo "error: yrrn_wine_prefix ${1:-}: no code-page probe given" >&2
    return 1
  fi
  export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # No WINEARCH: a prefix made without it once wine32 is installed runs both
  # builds, while one made with WINEARCH=win64 cannot load a 32-bit program.
  # The mark names the kind; a prefix of another kind, or one made before
  # marks named it, is made anew.
  unset WINEARCH
  local managed=${2:-N} dpi=${3:-96} kind=win64
  shift 3
  yrrn_runs_i386 && kind=wow64
  local mark=$WINEPREFIX/.yrrn-ready-$kind
  # shellcheck disable=SC2034 # read by yrrn_cleanup
  YRRN_WINE_STARTED=1
  # The mark is written last, so an interrupted creation starts over.
  if [ ! -f "$mark" ]; then
    yrrn_log "creating Wine prefix $WINEPREFIX ($kind)"
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")" || return 1
    if ! yrrn_wine_tool wineboot -i >"$WINEPREFIX.log" 2>&1 || ! wineserver -w; then
      echo "error: wineboot failed, see $WINEPREFIX.log" >&2
      return 1
    fi
    if [ "$kind" = wow64 ] && [ ! -d "$WINEPREFIX/drive_c/windows/syswow64" ]; then
      echo "error: $WINEPREFIX cannot run 32-bit programs (is wine32:i386 installed?)" >&2
      return 1
    fi
    touch "$mark"
  fi
  # One server for every program that follows, instead of one per test;
  # not on our output, which ctest reads to its end. A server left by an
  # interrupted run would keep the locale it started in, and -p does not
  # start beside it.
  wineserver -k >/dev/null 2>&1 || true
  if ! yrrn_wine_locale wineserver -p </dev/null >/dev/null 2>&1; then
    echo "error: the Wine server of $WINEPREFIX did not start" >&2
    return 1
  fi
  yrrn_wine_settings "$managed" "$dpi" || return 1
  yrrn_wine_probe "$@"
}

# yrrn_variant_dir <base prefix> <locale> <dpi>: where the variant lives.
yrrn_variant_dir() { echo "$1-${2%%.*}-$3"; }

# yrrn_wine_variant <base prefix> <locale> <dpi> <probe.exe>...: the prefix
# for another locale or display resolution, beside the base prefix, which
# must be ready: as yrrn_wine_prefix, in that locale. It is made from the
# base in a second or two (its files hard links, its registry files copies
# of its own) rather than in half a minute by wineboot: Wine sets what
# depends on the locale anew when a program starts. Made anew when the base
# is newer.
yrrn_wine_variant() {
  if [ $# -lt 4 ]; then
    echo "error: yrrn_wine_variant ${1:-}: no code-page probe given" >&2
    return 1
  fi
  local base=$1 locale=$2 dpi=$3 dir kind=win64
  shift 3
  dir=$(yrrn_variant_dir "$base" "$locale" "$dpi")
  yrrn_runs_i386 && kind=wow64
  local ready=$base/.yrrn-ready-$kind mark=$dir/.yrrn-variant-$kind
  if [ ! -f "$ready" ]; then
    echo "error: the base prefix $base is not ready" >&2
    return 1
  fi
  if [ ! -f "$mark" ] || [ "$ready" -nt "$mark" ]; then
    yrrn_log "making Wine prefix $dir from $base"
    WINEPREFIX=$dir wineserver -k >/dev/null 2>&1 || true
    rm -rf "$dir" "$dir.new"
    if ! { cp -al "$base" "$dir.new" && rm -f "$dir.new"/*.reg && cp "$base"/*.reg "$dir.new/" &&
      mv "$dir.new" "$dir" && touch "$mark"; }; then
      echo "error: could not copy $base to $dir" >&2
      return 1
    fi
  fi
  YRRN_WINE_LANG=$locale
  yrrn_wine_prefix "$dir" N "$dpi" "$@"
}

# yrrn_wine_settings <Y|N> <dpi>: the prefix's window management, fonts and
# display resolution. The fonts are what the players' guide tells a player
# under Wine to set, no more: Wine has no "MS UI Gothic" (the templates'
# face) nor "MS Gothic" (the data fields'), and without a replacement it
# draws the template's Japanese as boxes in any locale but Japanese. The Ume
# fonts (fonts-horai-umefont) have the metrics the layout was made for: Latin
# letters of 7 pixels on average at 9 points, 1.75 pixels per horizontal
# dialog unit (the fontconfig default gives 1.5, which cuts labels). Marlett
# draws the caption buttons; Wine finds it only in the prefix.
yrrn_wine_settings() {
  local fonts=$WINEPREFIX/drive_c/windows/Fonts marlett=/usr/share/wine/fonts/marlett.ttf
  if [ -f "$marlett" ] && ! cmp -s "$marlett" "$fonts/marlett.ttf"; then
    mkdir -p "$fonts" && cp "$marlett" "$fonts/marlett.ttf" || return 1
  fi
  local reg=$WINEPREFIX/yrrn-settings.reg logpixels
  printf -v logpixels 'dword:%08x' "$2"
  # A variant's file may be a hard link to the base prefix's.
  rm -f "$reg"
  # regedit reads UTF-16 with a byte order mark whatever the code pages.
  # The replacements are made anew, so that an older prefix has no others.
  printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
    '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' "\"Managed\"=\"$1\"" '' \
    '[-HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' '' \
    '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
    '"MS UI Gothic"="Ume UI Gothic"' '"MS Gothic"="Ume Gothic"' '' \
    '[HKEY_CURRENT_USER\Control Panel\Desktop]' "\"LogPixels\"=$logpixels" '' \
    '[HKEY_LOCAL_MACHINE\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts]' \
    "\"LogPixels\"=$logpixels" '' |
    iconv -f UTF-8 -t UTF-16 >"$reg" || return 1
  if ! yrrn_wine_tool regedit /S "$(yrrn_windows_path "$reg")" >/dev/null 2>"$reg.err"; then
    echo "error: regedit could not import $reg:" >&2
    cat "$reg.err" >&2
    return 1
  fi
  local got
  got=$(yrrn_wine_tool reg query 'HKCU\Software\Wine\X11 Driver' /v Managed 2>/dev/null | tr -d '\r')
  if [[ $got != *"REG_SZ"*"$1" ]]; then
    echo "error: the settings did not reach $WINEPREFIX's registry" >&2
    return 1
  fi
}

# yrrn_wine_probe <probe.exe>...: runs each code_page_probe.exe (the target
# of win32/) in the prefix: each must start, end with status 0 and print
# exactly "<bits>-bit code page <code page>", its width from its own header
# and the code page of YRRN_WINE_LANG, which the tests of that locale rely
# on. yrrn_wine_prefix wants at least one: a prefix that nothing ran in is
# not known to work.
yrrn_wine_probe() {
  local exe bits want got status code_page err=$WINEPREFIX/yrrn-probe.err
  code_page=$(yrrn_code_page "$YRRN_WINE_LANG")
  for exe in "$@"; do
    if [ ! -f "$exe" ]; then
      echo "error: no code-page probe $exe (the target code_page_probe)" >&2
      return 1
    fi
    bits=$(yrrn_pe_bits "$exe") || {
      echo "error: $exe is not an x86 Windows program" >&2
      return 1
    }
    want="$bits-bit code page $code_page"
    # A variant's file may be a hard link to the base prefix's.
    rm -f "$err"
    # Wine's own notes on a prefix's first start go to the error output.
    status=0
    got=$(yrrn_wine "$exe" 2>"$err") || status=$?
    got=${got//$'\r'/}
    if [ "$status" != 0 ] || [ "$got" != "$want" ]; then
      echo "error: in $WINEPREFIX $exe gave '$got' (status $status)," \
        "not '$want' ($YRRN_WINE_LANG)" >&2
      cat "$err" >&2
      return 1
    fi
    yrrn_log "Wine runs $got"
  done
}
