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
  wine wine64                              # runs Yrrn.exe and its tests
  xvfb x11-utils xdotool                   # a display of our own, xdpyinfo, window search
  imagemagick fonts-ipafont-gothic         # screenshots with Japanese glyphs
  clang-format                             # the format check
  clang libclang-rt-14-dev                 # the fuzzers: clang++ -fsanitize=fuzzer
  libc-bin                                 # iconv for code page 932 resources
  coreutils findutils grep sed             # the scripts themselves
)

yrrn_log() { printf '== %s\n' "$*"; }

yrrn_missing_packages() {
  local installed
  installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${YRRN_PACKAGES[@]}" 2>/dev/null |
    sed -n 's/ installed$//p')
  local p
  for p in "${YRRN_PACKAGES[@]}"; do
    grep -qxF -- "$p" <<<"$installed" || printf '%s\n' "$p"
  done
}

# Installs what is missing; quick when nothing is. Never asks a question.
yrrn_install_deps() {
  if ! command -v dpkg-query >/dev/null; then
    echo "error: needs a Debian system (dpkg-query not found)" >&2
    return 1
  fi
  local missing
  missing=$(yrrn_missing_packages | tr '\n' ' ')
  [ -z "$missing" ] && return 0
  local as_root=()
  if [ "$(id -u)" != 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "error: run as root to install: $missing" >&2
      return 1
    fi
    as_root=(sudo)
  fi
  yrrn_log "installing $missing"
  # shellcheck disable=SC2086 # one word per package
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q </dev/null &&
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
      --no-install-recommends -o Dpkg::Options::=--force-confdef \
      -o Dpkg::Options::=--force-confold $missing </dev/null
}

# The native build: the portable core with sanitizers, its tests, the tools.
yrrn_configure_native() {
  cmake -S "$YRRN_ROOT" -B "$YRRN_BUILD/native" -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=Debug -DYRRN_SANITIZE=ON
}

# The Windows build: Yrrn.exe and the tests that ctest runs through Wine.
yrrn_configure_win64() {
  cmake -S "$YRRN_ROOT" -B "$YRRN_BUILD/win64" -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$YRRN_ROOT/cmake/mingw-w64-x86_64.cmake"
}
