# Sourced by the test wrappers: a private X server for this run.
# start_xvfb WORK_DIR starts Xvfb, exports DISPLAY and sets xvfb_pid; the
# caller stops it. -displayfd: the server picks a free display and names it,
# so parallel runs never collide.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$1/display" 2>"$1/xvfb.log" &
    xvfb_pid=$!
    _tries=0
    until grep -q '[0-9]' "$1/display" 2>/dev/null; do
        _tries=$((_tries + 1))
        if [ "$_tries" -gt 100 ]; then
            cat "$1/xvfb.log" >&2
            return 1
        fi
        sleep 0.1
    done
    DISPLAY=":$(head -n 1 "$1/display")"
    export DISPLAY
}
