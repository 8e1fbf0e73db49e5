#!/bin/bash
# The Windows program at 192 dots per inch on a 1280 x 1024 screen, under
# wine in an X server of its own with a window manager: at twice its size
# (1596 x 1312) the window would be larger than the screen, and the window
# manager would cut it to the screen with its close picture and half its
# buttons out of reach. It takes the largest of the system's scales at
# which it fits above the taskbar (144 dots per inch: 1197 x 984), its
# title strip, close and minimise pictures and buttons on the screen;
# dragged by the strip it follows the pointer; its close picture, where it
# is then, ends the program. The About window takes the main window's
# scale, and shows every line of its texts. On a 1024 x 768 screen at 192
# dots per inch neither fits at any scale above 1: both windows show at 96
# dots per inch, at one size side by side, no line cut. Uses the wine
# prefix of the scaled runs (the test prefix's name with "-dpi" after it).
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
read -r _ _ form_w form_h < <(place Form1) || fail "no Form1 in the windows' table"
[[ "$w $h" == "$(S "$form_w") $(S "$form_h")" ]] || fail "the window is ${w}x$h, not $(S "$form_w")x$(S "$form_h")"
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

# The About window, opened by its button (where the scale PLACE, a function,
# puts it): the main window's scale, every line of its texts in sight.
about_at() { # PLACE
    local at about about_w about_h size
    read -r _ _ about_w about_h < <(place Form2) || fail "no Form2 in the windows' table"
    size="$($1 "$about_w") $($1 "$about_h")"
    at=$(centre Form1 BitBtn5) || fail "no control BitBtn5 in the table"
    xdotool mousemove $((x + $($1 ${at% *}))) $((y + $($1 ${at#* }))) click 1
    about=$(find_window "^Acerca del programa$" 30) || fail "the About window did not appear"
    until_true 20 '[[ $(geometry "$about") == *" $size" ]]' ||
        fail "the About window is $(geometry "$about" | cut -d" " -f3,4), not at the main window's scale ($size)"
    until_true 20 'probe unseen TForm2 > "$work/unseen" && [[ $(wc -l < "$work/unseen") == 2 ]]' ||
        fail "the About window's texts could not be read"
    ! grep -qv " 0$" "$work/unseen" ||
        fail "lines of the About window's texts are cut or out of sight (lines, unseen): $(tr '\n' ' ' < "$work/unseen")"
    read -r ax ay _ _ < <(geometry "$about")
    read -r close_x close_y _ _ < <(place Form2 Cerrar) || fail "no Cerrar of Form2 in the windows' table"
    xdotool mousemove $((ax + $($1 "$close_x") + $($1 8))) $((ay + $($1 "$close_y") + $($1 7))) click 1 # its Cerrar
    until_true 20 '! visible "$about"' || fail "the About window's close picture left it open"
    ok "the About window ${size/ /x} takes the main window's scale and shows every line"
}
about_at S

read -r close_x close_y _ _ < <(place Form1 Cerrar) || fail "no Cerrar in the windows' table"
xdotool mousemove $((x + $(S "$close_x") + 8)) $((y + $(S "$close_y") + 7)) click 1 # Cerrar
ends_with 0 "when its close picture was clicked"
ok "its close picture ends the program"

# On 1024 x 768, at 192 dots per inch: the main window fits at no scale
# above 1 (at 120 it would be 997 x 820), the About window would at 120;
# both show at 96.
kill "$wm" "$xvfb" 2>/dev/null
wait "$wm" "$xvfb" 2>/dev/null
start_session 1024 768 # in the same prefix, at 192 dots per inch
One() { echo "$1"; } # PIXELS at 96 dots per inch, as they stand
start_program "$program"
read -r _ _ w h < <(geometry "$window")
read -r _ _ form_w form_h < <(place Form1) || fail "no Form1 in the windows' table"
[[ "$w $h" == "$form_w $form_h" ]] || fail "on 1024 x 768 the window is ${w}x$h, not ${form_w}x$form_h"
about_at One
close_program
echo "$passed passed, 0 failed"
