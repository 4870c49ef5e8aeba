#!/usr/bin/env bash
# Runs a command with a virtual X server of its own as its display (QT_QPA_PLATFORM=xcb), so
# windows are really shown, painted and given focus: under_xvfb.sh COMMAND [ARG...]
set -euo pipefail

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

source "$(cd "$(dirname "$0")" && pwd)/xvfb.sh"
start_xvfb "$work"
DISPLAY=$display QT_QPA_PLATFORM=xcb "$@"
