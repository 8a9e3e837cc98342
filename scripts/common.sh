# Sourced by the commands in scripts/: where things are, the packages every
# step needs, and the two builds.
# shellcheck shell=bash

YRRN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# YRRN_BUILD_DIR picks the build root; a relative one lies in the repository.
YRRN_BUILD=${YRRN_BUILD_DIR:-build}
case $YRRN_BUILD in
  /*) ;;
  *) YRRN_BUILD=$YRRN_ROOT/$YRRN_BUILD ;;
esac
# shellcheck disable=SC2034 # used by the commands
YRRN_JOBS=2

# Every Debian package a step uses, named even when another one pulls it in:
# a machine that already has them must not hide a missing install.
YRRN_PACKAGES=(
  cmake make g++ googletest                # native build and its tests
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 mingw-w64-tools  # Windows build, windres
  g++-mingw-w64-i686 binutils-mingw-w64-i686  # the 32-bit Windows build
  wine wine64                              # runs Yrrn.exe and its tests
  locales                                  # ja_JP.UTF-8, for Japanese file names under Wine
  fonts-wine fonts-horai-umefont           # caption buttons; fonts of the template's metrics
  zip                                      # the release package
  xvfb x11-utils xdotool                   # a display of our own, xdpyinfo, window search
  imagemagick fonts-ipafont-gothic         # screenshots with Japanese glyphs
  clang-format                             # the format check
  clang libclang-rt-14-dev                 # the fuzzers: clang++ -fsanitize=fuzzer
  libc-bin                                 # iconv for code page 932 resources
  coreutils findutils grep sed             # the scripts themselves
)

yrrn_log() { printf '== %s\n' "$*"; }

# shellcheck source=scripts/i386.sh
source "$YRRN_ROOT/scripts/i386.sh"

# True when this machine runs 32-bit x86 Linux programs, tried once with a
# minimal one that only exits. Wine runs 32-bit Windows programs through
# such code (wine32:i386). Some kernels and hypervisors run none, and there
# an installed wine32 would not only fail: Debian's wine command would start
# every program, 64-bit ones too, through it.
yrrn_runs_i386() {
  if [ -z "${YRRN_I386:-}" ]; then
    YRRN_I386=no
    local probe
    mkdir -p "$YRRN_BUILD" && probe=$(mktemp "$YRRN_BUILD/i386-probe.XXXXXX") || return 1
    # ELF header, one loadable segment at 0x08048000, then at 0x08048054:
    # mov eax, 1 (exit); xor ebx, ebx (status 0); int 0x80.
    printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00%b%b%b' \
      '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00' \
      '\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08\x5d\x00\x00\x00\x5d\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00' \
      '\xb8\x01\x00\x00\x00\x31\xdb\xcd\x80' >"$probe"
    chmod +x "$probe"
    "$probe" 2>/dev/null && YRRN_I386=yes
    rm -f "$probe"
    if [ "$YRRN_I386" = no ] && [ -z "$YRRN_I386_WHY" ]; then
      YRRN_I386_WHY="this machine runs no 32-bit x86 code, so Wine cannot start 32-bit programs"
    fi
  fi
  [ "$YRRN_I386" = yes ]
}

# A name with an architecture (wine32:i386) must be installed for that one;
# a plain name for any.
yrrn_missing_packages() {
  local installed names
  installed=$(dpkg-query -W -f='${Package}:${Architecture} ${db:Status-Status}\n' \
    "${YRRN_PACKAGES[@]}" 2>/dev/null | sed -n 's/ installed$//p')
  names=$(sed 's/:[^:]*$//' <<<"$installed")
  local p
  for p in "${YRRN_PACKAGES[@]}"; do
    case $p in
      *:*) grep -qxF -- "$p" <<<"$installed" ;;
      *) grep -qxF -- "$p" <<<"$names" ;;
    esac || printf '%s\n' "$p"
  done
}

# yrrn_add_architectures <package...>: lets dpkg install the foreign
# architectures that the names ask for (i386 for wine32:i386). Uses the
# caller's as_root.
yrrn_add_architectures() {
  local p arch
  for p in "$@"; do
    [[ $p == *:* ]] || continue
    arch=${p##*:}
    [ "$arch" = "$(dpkg --print-architecture)" ] && continue
    dpkg --print-foreign-architectures | grep -qxF -- "$arch" && continue
    yrrn_log "adding the dpkg architecture $arch"
    "${as_root[@]}" dpkg --add-architecture "$arch" || return 1
  done
}

# Installs what is missing; quick when nothing is. Never asks a question.
# With YRRN_WANT_I386 set (the commands that run 32-bit programs), first
# makes 32-bit x86 code run where the kernel runs none (yrrn_enable_i386).
yrrn_install_deps() {
  if ! command -v dpkg-query >/dev/null; then
    echo "error: needs a Debian system (dpkg-query not found)" >&2
    return 1
  fi
  [ -z "${YRRN_WANT_I386:-}" ] || yrrn_enable_i386 || true
  # Wine's 32-bit half, for the 32-bit programs, where it can run.
  if yrrn_runs_i386 && [[ " ${YRRN_PACKAGES[*]} " != *" wine32:i386 "* ]]; then
    YRRN_PACKAGES+=(wine32:i386)
  fi
  local as_root=()
  if [ "$(id -u)" != 0 ] && command -v sudo >/dev/null; then
    as_root=(sudo)
  fi
  local missing
  missing=$(yrrn_missing_packages | tr '\n' ' ')
  if [ -n "$missing" ]; then
    if [ "$(id -u)" != 0 ] && [ ${#as_root[@]} -eq 0 ]; then
      echo "error: run as root to install: $missing" >&2
      return 1
    fi
    yrrn_log "installing $missing"
    # shellcheck disable=SC2086 # one word per package
    yrrn_add_architectures $missing &&
      "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q </dev/null &&
      "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
        --no-install-recommends -o Dpkg::Options::=--force-confdef \
        -o Dpkg::Options::=--force-confold $missing </dev/null || return 1
  fi
  # Wine turns Unix file names into Windows ones in the C library's locale:
  # without ja_JP.UTF-8 every Japanese character of a path is lost.
  if ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
    yrrn_log "making the locale ja_JP.UTF-8"
    "${as_root[@]}" localedef -i ja_JP -f UTF-8 ja_JP.UTF-8 || {
      echo "error: could not make the locale ja_JP.UTF-8 (run as root)" >&2
      return 1
    }
  fi
  if ! yrrn_runs_i386 && dpkg-query -W -f='${db:Status-Status}' wine32:i386 2>/dev/null | grep -qx installed; then
    echo "warning: wine32:i386 is installed, but $YRRN_I386_WHY." \
      "64-bit programs are started with wine64; run as root to make 32-bit code run" \
      "(see the README), or remove wine32:i386" >&2
  fi
  return 0
}

# The native build: the portable core with sanitizers, its tests, the tools.
yrrn_configure_native() {
  cmake -S "$YRRN_ROOT" -B "$YRRN_BUILD/native" -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=Debug -DYRRN_SANITIZE=ON
}

# The Windows builds: Yrrn.exe and the tests that ctest runs through Wine.
# The 32-bit one is the program that players get. Further arguments go to
# cmake.
yrrn_configure_win64() {
  cmake -S "$YRRN_ROOT" -B "$YRRN_BUILD/win64" -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$YRRN_ROOT/cmake/mingw-w64-x86_64.cmake" "$@"
}
yrrn_configure_win32() {
  cmake -S "$YRRN_ROOT" -B "$YRRN_BUILD/win32" -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$YRRN_ROOT/cmake/mingw-w64-i686.cmake" "$@"
}
