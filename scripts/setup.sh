#!/usr/bin/env bash
# The machine set-up, the one step that changes the machine; the commands
# and the builds only use what it made. Installs every missing Debian
# package (never asking), lets dpkg install i386 packages (wine32:i386) and
# makes the locales ja_JP.UTF-8, en_US.UTF-8 and zh_CN.UTF-8. Where the
# kernel runs no 32-bit x86 code, as root, it makes it run through
# qemu-user: a new enough qemu-user-static (from the release's backports
# suite when its own is too old), binfmt_misc mounted, an i386 handler
# registered. Quick when all is there. Its last line says what it changed.
# Exit status 1 when a package or a locale could not be installed; 32-bit
# code that cannot be made to run is a note.
#
# Sourced (scripts/tests/debian_entry_test.sh), it only defines its functions.
# shellcheck disable=SC2034 # YRRN_I386 and YRRN_I386_WHY belong to common.sh
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Every Debian package a step uses, named even when another one pulls it in:
# a machine that already has them must not hide a missing install.
YRRN_PACKAGES=(
  cmake make g++ googletest                # native build and its tests
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 mingw-w64-tools  # Windows build, windres
  g++-mingw-w64-i686 binutils-mingw-w64-i686  # the 32-bit Windows build
  wine wine64                              # runs Yrrn.exe and its tests
  locales                                  # the tests' locales, for file names under Wine
  fonts-wine fonts-horai-umefont           # caption buttons; fonts of the template's metrics
  zip                                      # the release package
  xvfb x11-utils xdotool                   # a display of our own, xdpyinfo, window search
  imagemagick fonts-ipafont-gothic         # screenshots with Japanese glyphs
  clang-format                             # the format check
  clang libclang-rt-14-dev                 # the fuzzers: clang++ -fsanitize=fuzzer
  strace                                   # the benchmark's system calls per file
  git                                      # the format check lists the sources
  libc-bin                                 # iconv for code page 932 resources
  coreutils findutils grep sed             # the scripts themselves
)
# The locales Wine runs the tests in.
YRRN_LOCALES=(ja_JP.UTF-8 en_US.UTF-8 zh_CN.UTF-8)
# What this run changed, for its last line.
YRRN_CHANGED=()

# Measured: with QEMU 7.2 every 32-bit Wine process took 75-90 s to start,
# with 10.0 about 0.4 s.
YRRN_QEMU_MIN_VERSION=1:10~
YRRN_QEMU=/usr/bin/qemu-i386-static
YRRN_BINFMT=/proc/sys/fs/binfmt_misc
YRRN_BINFMT_HANDLER=$YRRN_BINFMT/qemu-i386
# The QEMU file the handler was registered with. /run is emptied by a
# restart, as the handler is.
YRRN_QEMU_STAMP=/run/yrrn-qemu-i386.stamp

yrrn_i386_handler_enabled() {
  [ -f "$YRRN_BINFMT_HANDLER" ] && [ "$(head -n 1 "$YRRN_BINFMT_HANDLER")" = enabled ]
}

yrrn_qemu_version() {
  dpkg-query -W -f='${db:Status-Status} ${Version}\n' qemu-user-static 2>/dev/null |
    sed -n 's/^installed //p'
}

yrrn_qemu_new_enough() {
  local version
  version=$(yrrn_qemu_version)
  [ -n "$version" ] && [ -x "$YRRN_QEMU" ] &&
    dpkg --compare-versions "$version" ge "$YRRN_QEMU_MIN_VERSION"
}

# What identifies the QEMU file: a replaced one differs.
yrrn_qemu_stamp() { stat -L -c '%d:%i:%Y:%s' "$YRRN_QEMU"; }

yrrn_apt() { env DEBIAN_FRONTEND=noninteractive apt-get -q "$@" </dev/null; }

# Prints the address and keyring of the machine's own Debian entry for
# <codename> ("<uri> <keyring>", the keyring may be empty), from a deb822
# .sources file or a one-line .list entry. YRRN_APT_ETC: apt's folder.
yrrn_debian_entry() {
  local codename=$1 file etc=${YRRN_APT_ETC:-/etc/apt}
  for file in "$etc"/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk -v suite="$codename" '
      BEGIN { RS = ""; FS = "\n" }
      {
        uri = ""; key = ""; hit = 0; deb = 0; off = 0
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^#/) continue
          split($i, kv, ":[ \t]*")
          name = tolower(kv[1]); value = substr($i, length(kv[1]) + 2)
          sub(/^[ \t]+/, "", value)
          if (name == "uris") { split(value, u, /[ \t]+/); uri = u[1] }
          else if (name == "signed-by") key = value
          else if (name == "types") deb = (" " value " ") ~ / deb /
          else if (name == "enabled") off = tolower(value) == "no"
          else if (name == "suites") hit = (" " value " ") ~ (" " suite " ")
        }
        if (hit && deb && !off && uri != "") { print uri, key; exit }
      }' "$file" | grep . && return 0
  done
  for file in "$etc"/sources.list "$etc"/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk -v suite="$codename" '
      $1 != "deb" { next }
      {
        key = ""; i = 2
        if ($2 ~ /^\[/) {
          for (; i <= NF; i++) {
            if ($i ~ /signed-by=/) { key = $i; sub(/.*signed-by=/, "", key); sub(/\]$/, "", key) }
            if ($i ~ /\]$/) { i++; break }
          }
        }
        if ($(i + 1) == suite) { print $i, key; exit }
      }' "$file" | grep . && return 0
  done
  return 1
}

# Installs a qemu-user-static that starts Wine quickly: the release's own
# when it is new enough, else the one of its backports suite, which is
# added beside the machine's Debian entry (same address and keyring).
yrrn_install_qemu() {
  yrrn_apt update >/dev/null || {
    YRRN_I386_WHY="apt-get update failed"
    return 1
  }
  local candidate
  candidate=$(apt-cache policy qemu-user-static | sed -n 's/^ *Candidate: //p')
  if [ -n "$candidate" ] && [ "$candidate" != "(none)" ] &&
    dpkg --compare-versions "$candidate" ge "$YRRN_QEMU_MIN_VERSION"; then
    yrrn_apt install -y --no-install-recommends qemu-user-static >/dev/null || {
      YRRN_I386_WHY="installing qemu-user-static failed"
      return 1
    }
    return 0
  fi
  local codename
  codename=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release 2>/dev/null)
  if [ -z "$codename" ]; then
    YRRN_I386_WHY="this release's qemu-user-static ($candidate) is too slow for Wine, and the release has no code name for a backports suite"
    return 1
  fi
  local suite=$codename-backports
  if ! apt-cache policy | grep -q " $suite/main "; then
    local entry uri key list=/etc/apt/sources.list.d/yrrn-$suite.sources
    if ! entry=$(yrrn_debian_entry "$codename"); then
      YRRN_I386_WHY="this release's qemu-user-static ($candidate) is too slow for Wine, and no Debian entry for $codename was found to add $suite beside"
      return 1
    fi
    read -r uri key <<<"$entry"
    {
      echo "# Added by Yrrn's scripts for qemu-user-static (32-bit Wine through qemu-user)."
      echo "# Delete this file and run apt-get update to undo."
      echo "Types: deb"
      echo "URIs: $uri"
      echo "Suites: $suite"
      echo "Components: main"
      [ -z "$key" ] || echo "Signed-By: $key"
    } >"$list"
    YRRN_CHANGED+=("added the apt source $list")
    if ! yrrn_apt update >/dev/null; then
      YRRN_I386_WHY="apt-get update with $suite failed"
      return 1
    fi
  fi
  if ! yrrn_apt install -y --no-install-recommends -t "$suite" qemu-user-static >/dev/null; then
    YRRN_I386_WHY="installing qemu-user-static from $suite failed (is the suite reachable?)"
    return 1
  fi
}

# Registers the i386 handler anew (flag F: the kernel opens QEMU now, so a
# replaced QEMU file needs a new registration) and records which file.
yrrn_register_i386() {
  [ -e "$YRRN_BINFMT_HANDLER" ] && { echo -1 >"$YRRN_BINFMT_HANDLER" || return 1; }
  # The kernel decodes the \x escapes itself.
  printf '%s' ":qemu-i386:M::\\x7fELF\\x01\\x01\\x01\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x02\\x00\\x03\\x00:\\xff\\xff\\xff\\xff\\xff\\xfe\\xfe\\x00\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xfe\\xff\\xff\\xff:$YRRN_QEMU:F" \
    >"$YRRN_BINFMT/register" || return 1
  yrrn_qemu_stamp >"$YRRN_QEMU_STAMP"
}

# Makes 32-bit x86 programs run where the kernel runs none, as root:
# installs a new enough QEMU, mounts binfmt_misc, registers the handler and
# probes again; says in one line what it did. Where the kernel runs them
# itself nothing changes. Returns non-zero, with YRRN_I386_WHY, where it
# cannot be done.
yrrn_enable_i386() {
  # Our handler, or one of the machine's: it may run an old QEMU.
  if ! yrrn_i386_handler_enabled; then
    yrrn_runs_i386 && return 0
  fi
  if [ "$(id -u)" != 0 ]; then
    yrrn_runs_i386 && return 0
    YRRN_I386_WHY="this machine runs no 32-bit x86 code, and making it run them through qemu-user needs root"
    return 1
  fi
  if ! yrrn_qemu_new_enough; then
    yrrn_install_qemu || return 1
    if ! yrrn_qemu_new_enough; then
      YRRN_I386_WHY="qemu-user-static $(yrrn_qemu_version) is older than $YRRN_QEMU_MIN_VERSION, too slow for Wine"
      return 1
    fi
    YRRN_CHANGED+=("installed qemu-user-static $(yrrn_qemu_version)")
  fi
  if ! mountpoint -q "$YRRN_BINFMT"; then
    if ! mount -t binfmt_misc binfmt_misc "$YRRN_BINFMT" 2>/dev/null; then
      YRRN_I386_WHY="binfmt_misc cannot be mounted at $YRRN_BINFMT, so 32-bit programs cannot be handed to qemu-user"
      return 1
    fi
    YRRN_CHANGED+=("mounted binfmt_misc")
  fi
  if ! yrrn_i386_handler_enabled || [ "$(cat "$YRRN_QEMU_STAMP" 2>/dev/null)" != "$(yrrn_qemu_stamp)" ] ||
    ! grep -qxF "interpreter $YRRN_QEMU" "$YRRN_BINFMT_HANDLER"; then
    if ! yrrn_register_i386; then
      YRRN_I386_WHY="registering the i386 handler in $YRRN_BINFMT failed"
      return 1
    fi
    YRRN_CHANGED+=("registered the i386 binfmt_misc handler for $YRRN_QEMU (flag F; gone at restart)")
  fi
  YRRN_I386=
  if ! yrrn_runs_i386; then
    YRRN_I386_WHY="a 32-bit x86 program does not run even through $YRRN_QEMU"
    return 1
  fi
  return 0
}

# A name with an architecture (wine32:i386) must be installed for that one;
# a plain name for any.
yrrn_missing_packages() {
  local installed names
  installed=$(dpkg-query -W -f='${Package}:${Architecture} ${db:Status-Status}\n' \
    "${YRRN_PACKAGES[@]}" 2>/dev/null | sed -n 's/ installed$//p')
  # shellcheck disable=SC2001 # one name a line: ${//} would not go line by line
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
# architectures that the names ask for (i386 for wine32:i386).
yrrn_add_architectures() {
  local p arch
  for p in "$@"; do
    [[ $p == *:* ]] || continue
    arch=${p##*:}
    [ "$arch" = "$(dpkg --print-architecture)" ] && continue
    dpkg --print-foreign-architectures | grep -qxF -- "$arch" && continue
    "${as_root[@]}" dpkg --add-architecture "$arch" || return 1
    YRRN_CHANGED+=("added the dpkg architecture $arch")
  done
}

yrrn_setup() {
  if ! command -v dpkg-query >/dev/null; then
    echo "error: needs a Debian system (dpkg-query not found)" >&2
    return 1
  fi
  # First 32-bit code, where it can be made to run: then Wine's 32-bit
  # half, for the 32-bit programs, is installed too.
  yrrn_enable_i386 || echo "note: 32-bit Windows programs will not run: $YRRN_I386_WHY"
  yrrn_runs_i386 && YRRN_PACKAGES+=(wine32:i386)
  as_root=()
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
    YRRN_CHANGED+=("installed $missing")
  fi
  # Wine turns Unix file names into Windows ones in the C library's locale:
  # without a UTF-8 locale every Japanese character of a path is lost. The
  # tests run in Japanese, as on the game's own systems, and in two others
  # whose code pages (1252, 936) read Shift-JIS bytes as other characters.
  local name
  for name in "${YRRN_LOCALES[@]}"; do
    locale -a 2>/dev/null | grep -qix "${name%.*}\.utf-\?8" && continue
    "${as_root[@]}" localedef -i "${name%.*}" -f UTF-8 "$name" || {
      echo "error: could not make the locale $name (run as root)" >&2
      return 1
    }
    YRRN_CHANGED+=("made the locale $name")
  done
  if ! yrrn_runs_i386 && dpkg-query -W -f='${db:Status-Status}' wine32:i386 2>/dev/null | grep -qx installed; then
    echo "warning: wine32:i386 is installed, but $YRRN_I386_WHY." \
      "64-bit programs are started with wine64; run this as root to make 32-bit code run" \
      "(see the README), or remove wine32:i386" >&2
  fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -uo pipefail
  yrrn_setup || exit 1
  if [ ${#YRRN_CHANGED[@]} -eq 0 ]; then
    yrrn_log "set-up: the machine was ready, nothing changed"
  else
    (IFS=';' && yrrn_log "set-up changed:${YRRN_CHANGED[*]/#/ }")
  fi
fi
