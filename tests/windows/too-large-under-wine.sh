#!/bin/bash
# The Windows program at 192 dots per inch on a 1280 x 1024 screen, under
# wine in an X server of its own with a window manager: at twice its size
# (1596 x 1312) the window would be larger than the screen, and the window
# manager would cut it to the screen with its close picture and half its
# buttons out of reach. It takes the largest of the system's scales at
# which it fits above the taskbar (144 dots per inch: 1197 x 984), its
# title strip, close and minimise pictures and buttons on the screen;
# dragged by the strip it follows the pointer; its close picture, where it
# is then, ends the program. Uses the wine prefix of the scaled runs (the
# test prefix's name with "-dpi" after it).
#
#   too-large-under-wine.sh Sigilano.exe window-probe.exe window-texts.exe
# Variables set here are read inside the conditions evaluated from strings
# (check, until_true) or by session.sh, where shellcheck does not look.
# shellcheck disable=SC2034
set -uo pipefail
program=$1 probe=$2 texts=$3
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"
start_session 1280 1024
export WINEPREFIX=$WINEPREFIX-dpi
"$run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1 ||
    fail "the display setting could not be made 192"
wineserver -w
S() { echo $(( ($1 * 144 + 48) / 96 )); } # PIXELS at 96 dots per inch, at 144

start_program "$program"
read -r _ _ w h < <(geometry "$window")
[[ "$w $h" == "$(S 798) $(S 656)" ]] || fail "the window is ${w}x$h, not $(S 798)x$(S 656)"
# What must be reachable, as the window places them: the minimise and close
# pictures, the five buttons; and the strip, across the window's top.
probe controls TForm1 > "$work/controls"
for id in 110 111 101 102 103 104 105; do
    read -r _ _ left top width height < <(grep "^$id " "$work/controls") || fail "no control $id"
    (( x + left >= 0 && y + top >= 0 && x + left + width <= screen_width &&
        y + top + height <= screen_height - 32 )) ||
        fail "control $id at $left,$top (${width}x$height) of the window at $x,$y is off the ${screen_width}x$screen_height screen"
done
(( x >= 0 && y >= 0 && x + w <= screen_width )) || fail "the title strip of the window at $x,$y (${w}x$h) is off the screen"
ok "the window ${w}x$h stands at $x,$y: its title strip, close and minimise pictures and buttons are on the screen"

# Dragged by the strip, 30 to the left (the window nearly fills the
# screen: a move that took an edge past the screen's would meet the window
# manager's resistance there).
sx=$((x + $(S 300))) sy=$((y + $(S 10)))
xdotool mousemove "$sx" "$sy" mousedown 1
for step in 1 2 3; do
    xdotool mousemove $((sx - step * 10)) "$sy"
    sleep 0.1 # the pointer's pace, not a wait
done
until_true 30 '[[ $(geometry "$window") == "$((x - 30)) $y "* ]] ||
    { xdotool mousemove $((sx - 29)) "$sy" mousemove $((sx - 30)) "$sy"; false; }' ||
    fail "the window at $x,$y dragged by -30,0 stands at $(geometry "$window")"
xdotool mouseup 1
x=$((x - 30))
ok "dragged by its strip, the window follows the pointer to $x,$y"

xdotool mousemove $((x + $(S 777) + 8)) $((y + $(S 2) + 7)) click 1 # Cerrar
ends_with 0 "when its close picture was clicked"
ok "its close picture ends the program"
echo "$passed passed, 0 failed"
