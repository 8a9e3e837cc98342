# Sourced by the commands in scripts/: where things are, and whether this
# machine runs 32-bit x86 code. The builds are those of CMakePresets.json,
# in build/ (the presets name their folders).
# shellcheck shell=bash

YRRN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
YRRN_BUILD=$YRRN_ROOT/build

yrrn_log() { printf '== %s\n' "$*"; }
yrrn_die() {
  echo "error: $*" >&2
  exit 1
}

# yrrn_build <preset> <target>...: configures the preset's build, then
# builds the targets in it.
yrrn_build() { (cd "$YRRN_ROOT" && cmake --preset "$1" && cmake --build --preset "$1" --target "${@:2}"); }

# Why 32-bit programs cannot run here; empty while nothing said otherwise.
YRRN_I386_WHY=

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
