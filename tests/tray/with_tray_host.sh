#!/bin/sh
# Runs a test program on a private X server with a real system tray host
# (trayer, an XEmbed tray), so that QSystemTrayIcon finds a tray and embeds
# its icon there. Without a session bus Qt takes the XEmbed path. The bus's
# address names a socket that is not there: with no address at all the D-Bus
# library would start one (dbus-launch along PATH) while the window is built,
# and the window would wait for it before its icon docks or a row is logged.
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

DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus" QT_QPA_PLATFORM=xcb "$@"
