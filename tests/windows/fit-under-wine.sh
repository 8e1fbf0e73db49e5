#!/bin/bash
# The Windows program at 192 dots per inch on a screen of WIDTH x HEIGHT,
# under wine in an X server of its own whose window manager keeps 32 pixels
# free along the bottom: the window takes the largest of the system's
# scales at which it fits that work area whole, and is then WANT_WIDTH x
# WANT_HEIGHT. Run on screens where it fits at 144 dots per inch (1197 x
# 984) exactly, and a pixel short of that, where it takes 120 (998 x 820).
# Uses the wine prefix of the scaled runs (the test prefix's name with
# "-dpi" after it).
#
#   fit-under-wine.sh Sigilano.exe window-probe.exe window-texts.exe WIDTH HEIGHT WANT_WIDTH WANT_HEIGHT
set -uo pipefail
# shellcheck disable=SC2034 # probe and texts are read by session.sh
program=$1 probe=$2 texts=$3 want_width=$6 want_height=$7
source "$(dirname "$0")/session.sh"
start_session "$4" "$5"
export WINEPREFIX=$WINEPREFIX-dpi
"$run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1 ||
    fail "the display setting could not be made 192"
wineserver -w

start_program "$program"
read -r _ _ w h < <(geometry "$window")
[[ "$w $h" == "$want_width $want_height" ]] ||
    fail "on a ${screen_width}x$screen_height screen (work area ${screen_width}x$((screen_height - 32))) the window is ${w}x$h, not ${want_width}x$want_height"
(( x >= 0 && y >= 0 && x + w <= screen_width && y + h <= screen_height - 32 )) ||
    fail "the window at $x,$y (${w}x$h) is not inside the work area"
close_program
ok "on a ${screen_width}x$screen_height screen the window is ${w}x$h, inside the work area at $x,$y"
echo "$passed passed, 0 failed"
