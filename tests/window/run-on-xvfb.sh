#!/usr/bin/env bash
# Runs a command on a fresh virtual X server (a free display number, 1024 x 768, 24 bits)
# with the xcb platform, and ends the server afterwards. The command's status is returned;
# TESSARUNE_XVFB_DISPLAY tells the command which display it has.
set -uo pipefail
display=""
for n in $(seq 150 250); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        display=":$n"
        break
    fi
done
[ -n "$display" ] || { echo "no free X display"; exit 1; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null' EXIT
for _ in $(seq 100); do
    DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 && break
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "the X server did not start"; exit 1; }
    sleep 0.1
done
DISPLAY=$display QT_QPA_PLATFORM=xcb TESSARUNE_XVFB_DISPLAY=$display "$@"
