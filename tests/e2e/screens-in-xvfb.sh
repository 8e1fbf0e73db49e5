#!/bin/bash
# End to end on small, scaled and several screens, each an X server of its
# own without a window manager: where the main window first appears, and
# which pictures it shows.
#
# - 1024 x 600, too low for the window: at the top, centred across, the
#   title strip on the screen;
# - 1280 x 1024 at QT_SCALE_FACTOR=2, too low and too narrow: at the top and
#   at the right, so that the title strip's close and minimise pictures and
#   the buttons are on the screen, drawn from the twice-as-large pictures
#   (resources/*@2x.*) pixel for pixel.
# (Several screens cannot be had from Xvfb: its Xinerama heads all stand at
# 0,0 and it takes no monitors of RandR's.)
#
#   screens-in-xvfb.sh PATH/TO/sigilano RESOURCES-DIR
set -euo pipefail
program=$1
resources=$2
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
# shellcheck source=../places.sh
source "$(dirname "$0")/../places.sh"
# The window's size and its strip's pictures, from the windows' table.
read -r _ _ form_w form_h < <(place Form1) || fail "no Form1 in the windows' table"
read -r close_x close_y _ _ < <(place Form1 Cerrar) || fail "no Cerrar in the windows' table"
read -r minimise_x minimise_y _ _ < <(place Form1 Minimizar) || fail "no Minimizar in the windows' table"
mkdir -m 700 "$work/runtime" "$work/home"
export XDG_RUNTIME_DIR=$work/runtime

geometry() { # WINDOW: x y width height of its client area
    xwininfo -id "$1" | awk -F: '/Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2}
        /Width/ {w=$2} /Height/ {h=$2} END {print x+0, y+0, w+0, h+0}'
}

# start_x SCREEN-ARGS...: an X server of our own; sets DISPLAY.
start_x() {
    rm -f "$work/displayfd"
    mkfifo "$work/displayfd"
    Xvfb -displayfd 3 "$@" -nolisten tcp 3>"$work/displayfd" >/dev/null 2>&1 &
    xvfb=$!
    pids+=("$xvfb")
    read -r -t 20 number <"$work/displayfd" || fail "Xvfb did not start"
    export DISPLAY=:$number
}

# start_program ENV...: the program on that server; sets app, window, and
# x y w h of its window.
start_program() {
    env HOME="$work/home" QT_QPA_PLATFORM=xcb "$@" "$program" &
    app=$!
    pids+=("$app")
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app" | head -1) ||
        fail "the main window did not appear ($*)"
    settled() { local before; before=$(geometry "$window"); sleep 0.3; [[ $(geometry "$window") == "$before" ]]; }
    until_ok 10 settled || fail "the main window goes on moving"
    read -r x y w h < <(geometry "$window")
}

stop_program() {
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
}

# shows PICTURE X Y: the screen shows PICTURE at X,Y, pixel for pixel.
shows() {
    local size
    size=$(identify -format '%wx%h' "$1")
    import -window root -crop "$size+$2+$3" +repage "$work/shot.png"
    [[ $(compare -metric AE "$work/shot.png" "$1" null: 2>&1) == 0 ]]
}

start_x -screen 0 1024x600x24
start_program
[[ $w == "$form_w" && $h == "$form_h" && $x == $(((1024 - form_w) / 2)) && $y == 0 ]] ||
    fail "on 1024x600 the window is ${w}x${h} at $x,$y, not ${form_w}x${form_h} at $(((1024 - form_w) / 2)),0"
shows "$resources/cerrar.bmp" $((x + close_x)) $((y + close_y)) || fail "on 1024x600 the close picture does not show"
echo "1024x600: the window at the top, centred across, its title strip on the screen"
stop_program

start_x -screen 0 1280x1024x24
start_program QT_SCALE_FACTOR=2
[[ $w == $((2 * form_w)) && $h == $((2 * form_h)) && $x == $((1280 - 2 * form_w)) && $y == 0 ]] ||
    fail "at scale 2 the window is ${w}x${h} at $x,$y, not $((2 * form_w))x$((2 * form_h)) at $((1280 - 2 * form_w)),0"
shows "$resources/cerrar@2x.bmp" $((x + 2 * close_x)) $((y + 2 * close_y)) ||
    fail "at scale 2 the close picture is not the one drawn twice as large"
shows "$resources/minimizar@2x.bmp" $((x + 2 * minimise_x)) $((y + 2 * minimise_y)) ||
    fail "at scale 2 the minimise picture is not the one drawn twice as large"
echo "scale 2 on 1280x1024: the window at the top right, its close and minimise pictures on the screen, drawn twice as large"
stop_program

echo "1 passed, 0 failed"
