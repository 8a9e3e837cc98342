# Sourced after common.sh: an X display and a Wine prefix of our own, and the
# cleanup that stops both however the script ends. The ctest fixtures of the
# Windows builds use them too (scripts/wine-fixture.sh).
# shellcheck shell=bash

YRRN_XVFB_PID=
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
# its width, in code page 932.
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

# yrrn_wine_prefix <dir> [Y|N] [dpi]: exports the Wine environment for the
# prefix, creates the prefix on first use, keeps its server up until cleanup
# and checks the programs it runs: 64-bit ones, and 32-bit ones too where
# this machine runs 32-bit x86 code (yrrn_runs_i386), each in the code page
# of YRRN_WINE_LANG. Managed=N (the default) is for a display without a
# window manager: there every window that closes would wait about two
# seconds. The display's resolution is 96 DPI (100 %) unless given.
yrrn_wine_prefix() {
  export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # No WINEARCH: a prefix made without it once wine32 is installed runs both
  # builds, while one made with WINEARCH=win64 cannot load a 32-bit program.
  # The mark names the kind; a prefix of another kind, or one made before
  # marks named it, is made anew.
  unset WINEARCH
  local managed=${2:-N} dpi=${3:-96} kind=win64
  yrrn_runs_i386 && kind=wow64
  local mark=$WINEPREFIX/.yrrn-ready-$kind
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
  if yrrn_runs_i386; then
    yrrn_wine_probe 32 64
  else
    yrrn_wine_probe 64
  fi
}

# yrrn_variant_dir <base prefix> <locale> <dpi>: where the variant lives.
yrrn_variant_dir() { echo "$1-${2%%.*}-$3"; }

# yrrn_wine_variant <base prefix> <locale> <dpi>: the prefix for another
# locale or display resolution, beside the base prefix, which must be
# ready: as yrrn_wine_prefix, in that locale. It is made from the base in a
# second or two (its files hard links, its registry files copies of its
# own) rather than in half a minute by wineboot: Wine sets what depends on
# the locale anew when a program starts. Made anew when the base is newer.
yrrn_wine_variant() {
  local base=$1 locale=$2 dpi=$3 dir kind=win64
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
  yrrn_wine_prefix "$dir" N "$dpi"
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

# yrrn_wine_probe <32|64>...: runs a small console program of each width in
# the prefix: each must start and report the ANSI code page of the locale,
# which the tests of that locale rely on.
yrrn_wine_probe() {
  local dir=$YRRN_BUILD/wine/probe
  mkdir -p "$dir" || return 1
  local source=$dir/probe.c
  cat >"$source.new" <<'C'
#include <stdio.h>
#include <windows.h>
int main(void) {
  printf("%u-bit code page %u\n", (unsigned)(8 * sizeof(void*)), (unsigned)GetACP());
  return 0;
}
C
  cmp -s "$source.new" "$source" || mv "$source.new" "$source"
  rm -f "$source.new"
  local bits compiler exe got code_page
  code_page=$(yrrn_code_page "$YRRN_WINE_LANG")
  for bits in "$@"; do
    case $bits in
      32) compiler=i686-w64-mingw32-gcc ;;
      64) compiler=x86_64-w64-mingw32-gcc ;;
    esac
    exe=$dir/probe$bits.exe
    if [ ! -f "$exe" ] || [ "$source" -nt "$exe" ]; then
      "$compiler" -Wall -Werror -static -o "$exe" "$source" || return 1
    fi
    # Wine's own notes on a prefix's first start go to the error output.
    got=$(yrrn_wine "$exe" 2>"$exe.err" | tr -d '\r')
    if [ "$got" != "$bits-bit code page $code_page" ]; then
      echo "error: in $WINEPREFIX a $bits-bit program gave '$got'," \
        "not '$bits-bit code page $code_page' ($YRRN_WINE_LANG)" >&2
      cat "$exe.err" >&2
      return 1
    fi
    yrrn_log "Wine runs $got"
  done
}

# The main window's caption begins with this.
YRRN_TITLE='ゆらりん'

# Prints the id of the visible window whose caption begins with YRRN_TITLE.
# Found by _NET_WM_NAME: Wine writes WM_NAME, which "search --name" matches,
# in the C library's locale, and without a ja_JP locale installed that
# turns every Japanese character into "?".
yrrn_find_window() {
  local id
  for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    # The caption goes on with the version.
    if [[ $(xdotool getwindowname "$id" 2>/dev/null) == "$YRRN_TITLE"* ]]; then
      echo "$id"
      return
    fi
  done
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

# yrrn_show_window <exe> <folder> <screenshot>: on our own display, starts
# <exe> under Wine with <folder> as its current folder, waits for its
# window, saves a screenshot, closes the window with Esc and returns the
# program's exit status (1, with a message, when that fails earlier).
yrrn_show_window() {
  local exe=$1 folder=$2 screenshot=$3
  (cd "$folder" && yrrn_wine "$exe") &
  local program=$! window='' i status=0
  for ((i = 0; i < 300; i++)); do
    window=$(yrrn_find_window)
    [ -n "$window" ] && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    if kill -0 "$program" 2>/dev/null; then
      echo "error: no window titled $YRRN_TITLE... appeared within 30 s" >&2
      return 1
    fi
    wait "$program" || status=$?
    echo "error: $exe ended with status $status before its window appeared" >&2
    return 1
  fi
  yrrn_screenshot "$screenshot" || return 1
  # Esc ends the dialog, as the close box does.
  xdotool windowfocus --sync "$window" key Escape 2>/dev/null || true
  for ((i = 0; i < 50; i++)); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$program" 2>/dev/null; then
    echo "error: $exe did not close on Escape" >&2
    return 1
  fi
  wait "$program" || status=$?
  yrrn_log "$exe ended with status $status"
  return "$status"
}

# Stops what this script started: the prefix's server and every Wine program
# in it, then our Xvfb. Safe to call twice.
yrrn_cleanup() {
  if [ -n "$YRRN_WINE_STARTED" ]; then
    wineserver -k >/dev/null 2>&1
    YRRN_WINE_STARTED=
  fi
  if [ -n "$YRRN_XVFB_PID" ]; then
    kill "$YRRN_XVFB_PID" 2>/dev/null
    wait "$YRRN_XVFB_PID" 2>/dev/null
    YRRN_XVFB_PID=
  fi
  return 0
}

yrrn_trap_cleanup() {
  trap yrrn_cleanup EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
}
