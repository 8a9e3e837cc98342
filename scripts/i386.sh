# Sourced by common.sh: 32-bit x86 code on a machine whose kernel runs none,
# through qemu-user and a binfmt_misc handler. Wine's 32-bit half is such
# code, and the 32-bit Yrrn.exe is the program players use.
# shellcheck shell=bash
# shellcheck disable=SC2034 # YRRN_I386 and YRRN_I386_WHY belong to common.sh

# Measured: with QEMU 7.2 every 32-bit Wine process took 75-90 s to start,
# with 10.0 about 0.4 s.
YRRN_QEMU_MIN_VERSION=1:10~
YRRN_QEMU=/usr/bin/qemu-i386-static
YRRN_BINFMT=/proc/sys/fs/binfmt_misc
YRRN_BINFMT_HANDLER=$YRRN_BINFMT/qemu-i386
# The QEMU file the handler was registered with. /run is emptied by a
# restart, as the handler is.
YRRN_QEMU_STAMP=/run/yrrn-qemu-i386.stamp
# Why 32-bit programs cannot run here; empty while nothing said otherwise.
YRRN_I386_WHY=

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
    YRRN_I386_DONE+=("added the apt source $list")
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
  YRRN_I386_DONE=()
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
    YRRN_I386_DONE+=("installed qemu-user-static $(yrrn_qemu_version)")
  fi
  if ! mountpoint -q "$YRRN_BINFMT"; then
    if ! mount -t binfmt_misc binfmt_misc "$YRRN_BINFMT" 2>/dev/null; then
      YRRN_I386_WHY="binfmt_misc cannot be mounted at $YRRN_BINFMT, so 32-bit programs cannot be handed to qemu-user"
      return 1
    fi
    YRRN_I386_DONE+=("mounted binfmt_misc")
  fi
  if ! yrrn_i386_handler_enabled || [ "$(cat "$YRRN_QEMU_STAMP" 2>/dev/null)" != "$(yrrn_qemu_stamp)" ] ||
    ! grep -qxF "interpreter $YRRN_QEMU" "$YRRN_BINFMT_HANDLER"; then
    if ! yrrn_register_i386; then
      YRRN_I386_WHY="registering the i386 handler in $YRRN_BINFMT failed"
      return 1
    fi
    YRRN_I386_DONE+=("registered the i386 binfmt_misc handler for $YRRN_QEMU (flag F; gone at restart)")
  fi
  YRRN_I386=
  if ! yrrn_runs_i386; then
    YRRN_I386_WHY="a 32-bit x86 program does not run even through $YRRN_QEMU"
    return 1
  fi
  if [ ${#YRRN_I386_DONE[@]} -gt 0 ]; then
    local IFS=';'
    yrrn_log "32-bit x86 code now runs through qemu-user:${YRRN_I386_DONE[*]/#/ }"
  fi
  return 0
}
