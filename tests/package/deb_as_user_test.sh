#!/bin/sh
# The Debian package as a user gets it: unpacked into a temporary root that
# the user cannot write, its program runs as an unprivileged user (nobody,
# when the tests run as root, since root may write anywhere). The window
# finds its logo in share/cellora, and the window and the console monitor
# keep their log and settings in that user's data folder.
#   deb_as_user_test.sh PACKAGE.deb
set -eu
deb=$1
work=$(mktemp -d)
chmod 755 "$work"
xvfb_pid=
app=
cleanup() {
    if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    chmod -R u+w "$work"
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
# Polls a condition for up to 20 s: the program reacts within a few.
wait_for() {
    tries=0
    until eval "$1"; do
        tries=$((tries + 1))
        [ "$tries" -le 200 ] || return 1
        sleep 0.1
    done
}
rows() {
    if [ -f "$1" ]; then echo $(($(wc -l <"$1") - 1)); else echo 0; fi
}

dpkg-deb -x "$deb" "$work/root"
chmod -R a-w "$work/root"
find "$work/root" | LC_ALL=C sort >"$work/tree.before"
mkdir "$work/home"
as_user=
if [ "$(id -u)" -eq 0 ]; then
    chown nobody:nogroup "$work/home"
    as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups"
fi
exe="$work/root/usr/bin/cellora"
data="$work/home/.local/share/cellora"
log="$data/battery_log.csv"
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb "$work"

# The window: its icon comes from the logo, so the window manager gets one.
env -i PATH=/usr/bin:/bin HOME="$work/home" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb \
    CELLORA_BATTERY=sim $as_user "$exe" >"$work/window.out" 2>&1 &
app=$!
wait_for '[ -n "$(xdotool search --onlyvisible --pid "$app" 2>/dev/null)" ]' ||
    fail "no window appeared: $(cat "$work/window.out")"
window=$(xdotool search --onlyvisible --pid "$app" | head -n 1)
# The property starts with the width and height of the 256-pixel logo.
xprop -id "$window" -len 16 -f _NET_WM_ICON 32c _NET_WM_ICON | grep -q "= 256, 256$" ||
    fail "the window has no icon: the logo was not found in usr/share/cellora"
wait_for '[ "$(rows "$log")" -ge 2 ] && [ -f "$data/config.json" ]' ||
    fail "no log and settings in $data: $(ls -la "$data" 2>&1)"
kill "$app"
wait "$app" 2>/dev/null || true
app=

# The console monitor appends to the same log, with no second header.
before=$(rows "$log")
env -i PATH=/usr/bin:/bin HOME="$work/home" CELLORA_BATTERY=sim \
    $as_user "$exe" --cli >"$work/cli.out" 2>&1 &
app=$!
wait_for '[ "$(rows "$log")" -gt "$before" ]' || fail "the console monitor logged no row"
kill -INT "$app"
wait "$app" || fail "the console monitor ended with status $?"
app=
grep -q "日志文件: battery_log.csv" "$work/cli.out" || fail "$(cat "$work/cli.out")"
[ "$(grep -c '^timestamp' "$log")" -eq 1 ] || fail "the log has a second header"

# Nothing was written beside the program.
find "$work/root" | LC_ALL=C sort >"$work/tree.after"
diff -u "$work/tree.before" "$work/tree.after" || fail "files written in the package's tree"
