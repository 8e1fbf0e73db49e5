#!/bin/bash
# The Windows program on displays of other scales, under wine in an X server
# of its own: at 96 dots per inch (the layout as designed), at 144 (1.5) and
# at 192 (2). Scaled, the main window is 1.5 or 2 times as large (1197 x 984
# at 144), every control stands and measures in proportion, the fonts (the
# memo's lines, the password field's characters) grow in proportion, the
# About window too, and past 1.5 the buttons show the glyphs drawn at twice
# their size. The scaled runs use a wine prefix of their own (the test
# prefix's name with "-dpi" after it), whose display setting (LogPixels)
# they set.
# Leaves screenshots.
#
#   scaling-under-wine.sh Sigilano.exe window-probe.exe window-texts.exe SCREENSHOT-PREFIX
# Variables set here are read inside the conditions evaluated from strings
# (check, until_true) or by session.sh, where shellcheck does not look.
# shellcheck disable=SC2034
set -uo pipefail
program=$1 probe=$2 texts=$3 shots=$4
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"
resources=$here/../../resources
normal_prefix=$WINEPREFIX
scaled_prefix=$WINEPREFIX-dpi
start_session 1800 1440

# What the window shows at DPI dots per inch, into $work/<DPI>.*
measure() { # DPI
    local dpi=$1
    if [[ $dpi == 96 ]]; then export WINEPREFIX=$normal_prefix; else
        export WINEPREFIX=$scaled_prefix
        "$run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 ||
            fail "the display setting could not be made $dpi"
        wineserver -w
    fi
    start_program "$program"
    read -r _ _ w h < <(geometry "$window")
    echo "$w $h" > "$work/$dpi.size"
    [[ "$w $h" == "$(scaled "$dpi" "$form_w") $(scaled "$dpi" "$form_h")" ]] ||
        fail "at $dpi dots per inch the window is ${w}x$h, not $(scaled "$dpi" "$form_w")x$(scaled "$dpi" "$form_h")"
    probe controls TForm1 > "$work/$dpi.controls"
    # Two lines in the memo, three characters in the password field.
    probe settext TForm1 121 $'a\r\nb'
    probe settext TForm1 120 "abc"
    { probe charpos TForm1 121 3; probe charpos TForm1 120 2; } > "$work/$dpi.text"
    probe settext TForm1 121 ""
    probe settext TForm1 120 ""
    xdotool mousemove 0 0
    settled_shot "$window" "$work/$dpi.png"
    local at
    at=$(centre Form1 BitBtn5) || fail "no control BitBtn5 in the table"
    click "$(scaled "$dpi" ${at% *})" "$(scaled "$dpi" ${at#* })" # Información del Programa
    local about
    about=$(find_window "^Acerca del programa$" 30) || fail "no About window at $dpi dots per inch"
    read -r _ _ w h < <(geometry "$about")
    echo "$w $h" > "$work/$dpi.about"
    "$run" "$probe" close TForm2 >/dev/null 2>&1
    until_true 20 '! visible "$about"' || fail "the About window did not close at $dpi"
    close_program
}
scaled() { echo $(( ($2 * $1 + 48) / 96 )); } # DPI PIXELS: as the program rounds

# Whether every number of file A but the first of each line (a control id) is
# within 1 of SCALE times its place in B.
in_proportion() { # SCALE A B
    paste -d' ' "$2" "$3" | awk -v s="$1" '{
        n = NF / 2
        for (i = 2; i <= n; i++) if ($i ~ /^-?[0-9]+$/ && $(i + n) ~ /^-?[0-9]+$/) {
            want = $(i + n) * s; if ($i < want - 1 || $i > want + 1) { print "   " $0; bad = 1 }
        }
    } END { exit bad }'
}

# The windows' sizes at 96 dots per inch, from the table.
read -r _ _ form_w form_h < <(place Form1) || fail "no Form1 in the windows' table"
read -r _ _ about_w about_h < <(place Form2) || fail "no Form2 in the windows' table"
measure 96
[[ $(cat "$work/96.size") == "$form_w $form_h" ]] || fail "at 96 dots per inch the window is $(cat "$work/96.size")"
for dpi in 144 192; do
    measure $dpi
    scale=$(awk -v d=$dpi 'BEGIN { print d / 96 }')
    want="$(scaled $dpi "$form_w") $(scaled $dpi "$form_h")"
    [[ $(cat "$work/$dpi.size") == "$want" ]] || fail "at $dpi dots per inch the window is $(cat "$work/$dpi.size"), not $want"
    in_proportion "$scale" "$work/$dpi.controls" "$work/96.controls" ||
        fail "at $dpi dots per inch the controls are not $scale times their places at 96"
    [[ $(cat "$work/$dpi.about") == "$(scaled $dpi "$about_w") $(scaled $dpi "$about_h")" ]] ||
        fail "at $dpi dots per inch the About window is $(cat "$work/$dpi.about")"
    # The memo's second line lies one line lower, the third starred
    # character two characters along: both grow with the fonts.
    read -r _ line advance _ < <(tr '\n' ' ' < "$work/$dpi.text")
    read -r _ line96 advance96 _ < <(tr '\n' ' ' < "$work/96.text")
    awk -v a="$line" -v b="$line96" -v c="$advance" -v d="$advance96" -v s="$scale" \
        'BEGIN { exit !(a >= b * s * 0.85 && a <= b * s * 1.15 && c >= d * s * 0.8 && c <= d * s * 1.2) }' ||
        fail "at $dpi dots per inch a memo line is $line pixels ($line96 at 96) and two password characters $advance ($advance96)"
    ok "at $dpi dots per inch the window is $want, the About window and every control $scale times as large, the fonts too (a memo line $line96 -> $line pixels)"
done
cp "$work/144.png" "$shots-144dpi.png"
cp "$work/192.png" "$shots-192dpi.png"

# Past 1.5, the glyphs drawn at twice their size: the encrypt button's,
# exactly, in the window at 192 dots per inch (the glyph of its own size
# scaled up lies 0.08 to 0.09 from it, smoothed or not).
read -r _ _ left top width height < <(grep '^101 ' "$work/192.controls")
convert "$work/192.png" -crop "${width}x${height}+${left}+${top}" +repage "$work/button.png"
convert "$resources/encriptar@2x.bmp" "$work/glyph.png"
found=$(compare -metric RMSE -subimage-search "$work/button.png" "$work/glyph.png" null: 2>&1 | sed 's/.*(\([0-9.e-]*\)).*/\1/')
awk -v f="$found" 'BEGIN { exit !(f < 0.02) }' ||
    fail "the encrypt button at 192 dots per inch does not show the glyph drawn at twice its size (distance $found)"
ok "at 192 dots per inch the buttons show the glyphs drawn at twice their size"

echo "$passed passed, 0 failed"
