#!/bin/bash
# End to end under Wayland: starts a headless weston of its own, starts
# sigilano on it natively (Qt's wayland platform), checks from a screenshot
# of the compositor's output that the window shows with its title strip,
# presses its close picture through the accessibility bus and checks the
# exit status 0.
#
#   window-in-weston.sh PATH/TO/sigilano SCREENSHOT.png
set -euo pipefail
program=$1
screenshot=$2
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

# weston keeps its socket in XDG_RUNTIME_DIR, which must be private.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
unset DISPLAY
socket=sigilano-$$
# Pixman renders the output (the default renders nothing); --debug lets
# weston-screenshooter take it.
weston --backend=headless-backend.so --use-pixman --socket="$socket" --width=1280 --height=1024 \
    --idle-time=0 --debug >"$work/weston.log" 2>&1 &
pids+=($!)
until_ok 20 test -S "$XDG_RUNTIME_DIR/$socket" || fail "weston did not start: $(tail -3 "$work/weston.log")"
export WAYLAND_DISPLAY=$socket

eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
mkdir "$work/home"
HOME=$work/home QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" &
app=$!
pids+=("$app")

# The title strip's dark red shows once the window is on the output.
shows() {
    (cd "$work" && rm -f wayland-screenshot*.png && weston-screenshooter >/dev/null 2>&1) || return 1
    local shot
    shot=$(ls "$work"/wayland-screenshot*.png 2>/dev/null | head -1)
    [[ -n $shot ]] || return 1
    cp "$shot" "$screenshot"
    # The strips' bright lines: four rows of 798 pixels, less what the
    # texts cover.
    local bright
    bright=$(convert "$shot" -format %c histogram:info:- | awk '/#9C0607/ {print $1 + 0}')
    ((${bright:-0} >= 1000))
}
until_ok 20 shows || fail "no window with the title strip shows on weston"
echo "the window shows on weston (screenshot $screenshot)"

/usr/bin/python3 "$(dirname "$0")/accessibility.py" "$app" close
until_ok 10 eval '! kill -0 "$app" 2>/dev/null' || fail "the program did not end when its close picture was pressed"
status=0
wait "$app" || status=$?
[[ $status == 0 ]] || fail "exit status $status"
echo "closed with exit status 0"
echo "1 passed, 0 failed"
