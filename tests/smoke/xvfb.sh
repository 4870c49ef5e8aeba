# Sourced by the window tests: start_xvfb FIRST LAST starts a virtual X server on the first
# free display numbered FIRST..LAST and sets `display` and `xvfb_pid`; it returns once the
# server answers. The caller stops it (kill "$xvfb_pid").
start_xvfb() {
    display=""
    for n in $(seq "$1" "$2"); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            display=":$n"
            break
        fi
    done
    [ -n "$display" ] || { echo "no free X display"; return 1; }
    Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 && break
        sleep 0.1
    done
}
