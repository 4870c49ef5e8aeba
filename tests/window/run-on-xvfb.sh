#!/usr/bin/env bash
# Runs a command on a fresh virtual X server with the xcb platform, and ends the server
# afterwards. The command's status is returned.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/virtual_display.sh"
work=$(mktemp -d)
trap 'stop_virtual_display; rm -rf "$work"' EXIT
start_virtual_display "$work" || exit 1
DISPLAY=$display QT_QPA_PLATFORM=xcb "$@"
