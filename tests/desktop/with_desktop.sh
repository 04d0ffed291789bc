#!/bin/sh
# Runs a test on a desktop of its own: an X server (Xvfb), a D-Bus session that starts nothing by
# itself, and the dunst notification server on both. The test finds the bus's configuration in
# VIGIL_TEST_BUS_CONFIG, to start buses of its own without a server.
# Usage: with_desktop.sh TEST [ARGS...]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
home=$(mktemp -d)
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$home"
}
trap cleanup EXIT
export HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/.config" \
    XDG_DATA_HOME="$home/.local/share" VIGIL_TEST_BUS_CONFIG="$here/bus.conf"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

# A free display number, told by the server itself once it listens.
# Nothing of it holds the test's output open, or the test's runner waits for it.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$home/display" >/dev/null 2>"$home/xvfb.log" </dev/null &
xvfb=$!
i=0
while [ ! -s "$home/display" ]; do
    i=$((i + 1))
    [ $i -le 100 ] || { echo "with_desktop: Xvfb did not start"; cat "$home/xvfb.log"; exit 1; }
    sleep 0.1
done
export DISPLAY=":$(cat "$home/display")"

# Not exec'd: the X server goes when the test is over.
dbus-run-session --config-file="$here/bus.conf" -- sh -c '
    dunst -config "$0" >"$HOME/dunst.log" 2>&1 </dev/null &
    dunst=$!
    i=0
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null |
        grep -q "boolean true"; do
        i=$((i + 1))
        [ $i -le 100 ] || { echo "with_desktop: dunst did not start"; cat "$HOME/dunst.log"; exit 1; }
        sleep 0.1
    done
    "$@"
    status=$?
    kill "$dunst" 2>/dev/null
    exit $status' "$here/dunstrc" "$@"
