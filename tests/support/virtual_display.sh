# Shell helpers for tests that show the real window on a virtual X server; sourced by the
# test scripts.

# Starts Xvfb on the first free display from FIRST to LAST; sets display and xvfb_pid (the
# caller kills it) and waits until the server answers.
start_virtual_display() {
    local first=$1 last=$2 n
    display=""
    for n in $(seq "$first" "$last"); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            display=":$n"
            break
        fi
    done
    [ -n "$display" ] || { echo "no free X display"; return 1; }
    Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "the virtual X server on $display does not answer"
    return 1
}

# Waits up to TENTHS tenths of a second for a window titled "Tessarune" of the program
# running as PID; sets window. Fails when the program ends first or no window appears.
wait_for_window() {
    local pid=$1 tenths=$2
    window=""
    for _ in $(seq "$tenths"); do
        window=$(DISPLAY=$display xdotool search --name '^Tessarune$' 2>/dev/null | head -n 1) || true
        [ -n "$window" ] && return 0
        kill -0 "$pid" 2>/dev/null || { echo "the program ended before its window appeared"; return 1; }
        sleep 0.1
    done
    echo "no window titled Tessarune appeared"
    return 1
}
