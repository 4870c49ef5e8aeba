#!/usr/bin/env bash
# Starts the real program under a virtual X server in a fresh folder holding the default set
# file, waits for its window "Tessarune", closes it with its "終了(&X)" button (Alt+X) and
# checks that it ended cleanly. An error box at start-up would keep the window from
# appearing, so this also fails when the start-up sequence reports an error.
set -euo pipefail
program=$(readlink -f "$1")
here=$(cd "$(dirname "$0")" && pwd)
setfile="$here/../../data/MSG.dll"
source "$here/../support/virtual_display.sh"

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    stop_virtual_display
    rm -rf "$work"
}
trap cleanup EXIT

start_virtual_display "$work"

# A copy of the program outside its build folder keeps its settings in the user's config
# folder, as an installed one does: run it with a home of its own so no real one is touched.
mkdir -p "$work/bin" "$work/run" "$work/home"
cp "$program" "$work/bin/tessarune"
cp "$setfile" "$work/run/MSG.dll"
cd "$work/run"
DISPLAY=$display QT_QPA_PLATFORM=xcb HOME="$work/home" XDG_CONFIG_HOME="" "$work/bin/tessarune" &
app_pid=$!

wait_for_window "$app_pid"
[ "$(cat "$work/home/.config/tessarune/tessarune.ini" | od -An -tx1 | tr -d ' \n')" = "4d53472e646c6c0d0a300d0a300d0a0d0a0d0a" ] \
    || { echo "the settings file is not the default one"; exit 1; }
[ ! -e "$work/bin/tessarune.ini" ] || { echo "the copy wrote its settings beside itself"; exit 1; }

DISPLAY=$display xdotool windowfocus --sync "$window" key --clearmodifiers alt+x
for _ in $(seq 600); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
        status=0
        wait "$app_pid" || status=$?
        app_pid=""
        [ "$status" -eq 0 ] || { echo "the program ended with status $status"; exit 1; }
        echo "window opened and closed"
        exit 0
    fi
    sleep 0.1
done
echo "the program did not close within a minute"
exit 1
