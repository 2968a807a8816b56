#!/bin/sh
# Runs a test program on a private X server with a real system tray host
# (trayer, an XEmbed tray), so that QSystemTrayIcon finds a tray and embeds
# its icon there. Without a session bus Qt takes the XEmbed path.
set -eu
work=$(mktemp -d)
xvfb_pid=
trayer_pid=
cleanup() {
    if [ -n "$trayer_pid" ]; then kill "$trayer_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# -displayfd: the server picks a free display and names it, so parallel runs
# never collide.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
tries=0
until grep -q '[0-9]' "$work/display" 2>/dev/null; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.1
done
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY

trayer --edge bottom --align right --widthtype request --height 24 >"$work/trayer.log" 2>&1 &
trayer_pid=$!

env -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=xcb "$@"
