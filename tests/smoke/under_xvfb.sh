#!/usr/bin/env bash
# Runs a command with a virtual X server of its own as its display (QT_QPA_PLATFORM=xcb), so
# windows are really shown, painted and given focus: under_xvfb.sh COMMAND [ARG...]
set -euo pipefail
source "$(cd "$(dirname "$0")" && pwd)/../support/virtual_display.sh"

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    stop_virtual_display
    rm -rf "$work"
}
trap cleanup EXIT

start_virtual_display "$work"
DISPLAY=$display QT_QPA_PLATFORM=xcb "$@"
