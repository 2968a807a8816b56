#!/bin/sh
# Runs a test program on a private X server with a real notification daemon
# (dunst) on the session bus, which the caller makes private:
#
#   dbus-run-session --config-file=tests/support/private_session_bus.conf \
#       -- sh with_notification_daemon.sh TEST [ARGS...]
#
# Every notice that dunst shows becomes one line in $CELLORA_NOTICE_LOG:
# application name, summary, body and icon path, separated by tabs.
set -eu
work=$(mktemp -d)
xvfb_pid=
dunst_pid=
cleanup() {
    if [ -n "$dunst_pid" ]; then kill "$dunst_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || {
    echo "no session bus: run this under dbus-run-session" >&2
    exit 1
}
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb "$work"

CELLORA_NOTICE_LOG="$work/notices"
export CELLORA_NOTICE_LOG
: >"$CELLORA_NOTICE_LOG"
cat >"$work/record" <<SCRIPT
#!/bin/sh
printf '%s\t%s\t%s\t%s\n' "\$DUNST_APP_NAME" "\$DUNST_SUMMARY" "\$DUNST_BODY" "\$DUNST_ICON_PATH" >>"$CELLORA_NOTICE_LOG"
SCRIPT
chmod +x "$work/record"
cat >"$work/dunstrc" <<CONFIG
[global]
    font = WenQuanYi Micro Hei 11
    origin = top-right
    offset = 16x16
[record]
    summary = "*"
    script = $work/record
CONFIG
dunst -config "$work/dunstrc" >"$work/dunst.log" 2>&1 &
dunst_pid=$!

# The test starts once dunst holds the service's name: a notice sent before
# that would have the bus start a second daemon, without our recorder.
tries=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null |
    grep -q 'boolean true'; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$dunst_pid" 2>/dev/null; then
        echo "dunst did not take the notification service" >&2
        cat "$work/dunst.log" >&2
        exit 1
    fi
    sleep 0.1
done

"$@"
