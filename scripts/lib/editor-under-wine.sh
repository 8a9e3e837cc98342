# Sourced by the commands that start Yrrn.exe under Wine on a display
# (run-demo.sh, start-package.sh): common.sh and every library they use. A
# failed read of the window's title (window.sh) fails the source command.
# shellcheck shell=bash

yrrn_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/common.sh
source "$yrrn_lib/../common.sh"
# shellcheck source=scripts/lib/display.sh
source "$yrrn_lib/display.sh"
# shellcheck source=scripts/lib/wine.sh
source "$yrrn_lib/wine.sh"
# shellcheck source=scripts/lib/window.sh
source "$yrrn_lib/window.sh" || return 1
# shellcheck source=scripts/lib/cleanup.sh
source "$yrrn_lib/cleanup.sh"
