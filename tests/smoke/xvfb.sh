# Sourced by the window tests. start_xvfb FOLDER starts a virtual X server that picks a free
# display itself and writes its number to a pipe in FOLDER once it accepts connections, and
# sets `display` and `xvfb_pid`; the caller stops the server (kill "$xvfb_pid"). A sanitizer
# build on a busy machine may take a while, so the wait is bounded at a minute.
start_xvfb() {
    local folder=$1
    local number=""
    mkfifo "$folder/displayfd"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$folder/displayfd" >"$folder/xvfb.log" 2>&1 &
    xvfb_pid=$!
    read -r -t 60 number <"$folder/displayfd" || true
    if [ -z "$number" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "the virtual X server did not start"
        cat "$folder/xvfb.log"
        return 1
    fi
    display=":$number"
    DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 ||
        { echo "the virtual X server $display does not answer"; return 1; }
}
