# Shell helpers for tests that show the real window on a virtual X server; sourced by the
# test scripts. Every wait is bounded at a minute and polls, as a sanitizer build on a busy
# machine may take a while.

# Starts Xvfb on a free display it picks itself; sets display and xvfb_pid (the caller kills
# it). WORK is a folder of the caller's for the server's pipe and log.
start_virtual_display() {
    local work=$1 number=""
    mkfifo "$work/displayfd"
    # Xvfb writes its display number to the pipe once it accepts connections. -noreset: without
    # it the server starts over each time its last client leaves (the check below is one), and
    # a program that connects during that moment is refused ("could not connect to display").
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    read -r -t 60 number <"$work/displayfd" || true
    if [ -z "$number" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "the virtual X server did not start"
        cat "$work/xvfb.log"
        return 1
    fi
    display=":$number"
    DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 \
        || { echo "the virtual X server $display does not answer"; return 1; }
}

# Waits up to a minute for a window titled "Tessarune" of the program running as PID to be
# shown (mapped: focusing a window not yet mapped fails with BadMatch); sets window. Fails when
# the program ends first or no window appears.
wait_for_window() {
    local pid=$1
    window=""
    for _ in $(seq 600); do
        window=$(DISPLAY=$display xdotool search --onlyvisible --name '^Tessarune$' 2>/dev/null | head -n 1) || true
        [ -n "$window" ] && return 0
        kill -0 "$pid" 2>/dev/null || { echo "the program ended before its window appeared"; return 1; }
        sleep 0.1
    done
    echo "no window titled Tessarune appeared within a minute"
    return 1
}

# Stops the server started above and waits until it is gone, so that its display number and
# socket are free again before the next test's server may take the same number.
stop_virtual_display() {
    if [ -n "${xvfb_pid:-}" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    fi
}
