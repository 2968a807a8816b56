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

. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb "$work"

trayer --edge bottom --align right --widthtype request --height 24 >"$work/trayer.log" 2>&1 &
trayer_pid=$!

env -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=xcb "$@"
