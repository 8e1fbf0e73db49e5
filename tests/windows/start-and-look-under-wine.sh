#!/bin/bash
# The Windows program as it starts and looks, under wine in an X server of
# its own: its boxes are titled "Sigilano" after the file Sigilano.exe; the
# buttons' captions are bold; the file dialog's filter is called "Archivo de
# Texto" (pattern *.txt); and the start request a shortcut makes is obeyed:
# maximised maximises, minimised without activation minimises, anything else
# shows the window as it is. What the program shows is asked of the system
# through window-probe.exe.
#
#   start-and-look-under-wine.sh Sigilano.exe window-probe.exe window-texts.exe
# Variables set here are read inside the conditions evaluated from strings
# (check, until_true) or by session.sh, where shellcheck does not look.
# shellcheck disable=SC2034
set -uo pipefail
program=$1 probe=$2 texts=$3
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"
start_session

start_program "$program"

# The box's caption is the title the program takes from its file's name.
click_control BitBtn1 # Encriptar Mensaje, with no password
box_says "encrypting without a password"
[[ $(head -1 "$work/box") == Sigilano ]] || fail "the box is titled '$(head -1 "$work/box")'"
ok "a box is titled 'Sigilano', after the program file Sigilano.exe"

# Bold strokes are two pixels wide where regular ones are one: in each
# caption, dark pixels come in horizontal runs of two or more on average.
import -window "$window" "$work/window.png"
while read -r id _ left top width height; do
    [[ $id -ge 101 && $id -le 105 ]] || continue
    # The caption's band, below the glyph and inside the frame.
    stroke=$(convert "$work/window.png" -crop "$((width - 8))x$((height - 59))+$((left + 4))+$((top + 56))" \
        -colorspace gray -depth 8 txt:- | awk -F'[,:()]' 'NR > 1 {
            dark = $4 + 0 < 128
            if ($2 != row) { row = $2; was = 0 }
            pixels += dark; runs += dark && !was; was = dark
        } END { printf "%.2f", runs ? pixels / runs : 0 }')
    awk -v r="$stroke" 'BEGIN { exit !(r >= 1.8) }' ||
        fail "button $id's caption has strokes $stroke pixels wide on average: not bold"
    echo "button $id: strokes $stroke pixels wide"
done < <(probe controls TForm1)
ok "the buttons' captions are bold"

# The open dialog's filter.
click_control BitBtn3 # Abrir Archivo Encriptado
until_true 30 'probe texts "#32770" > "$work/dialog" && grep -q "^choice " "$work/dialog"' ||
    fail "the open dialog did not appear"
grep -qx "choice Archivo de Texto" "$work/dialog" && ! grep -q "(\*.txt)" "$work/dialog" ||
    fail "the dialog's filters: $(grep '^choice Archivo' "$work/dialog")"
ok "the file dialog's filter is 'Archivo de Texto'"
until_true 20 'xdotool key Escape; sleep 0.5; ! probe texts "#32770" | grep -q "^choice Archivo"' ||
    fail "Esc did not cancel the dialog"
box_says "cancelling the dialog"
close_program

# The start request of a shortcut (SW_ numbers): 3 maximised, 7 minimised
# without activation, 2 minimised (with activation) and 1 normal.
for row in "3 maximised" "7 minimised" "2 normal" "1 normal"; do
    read -r show state <<< "$row"
    "$run" "$probe" start "$show" "$(wine_path "$program")" || fail "could not start the program ($show)"
    until_true 60 '[[ $(probe state TForm1) == "$state "* ]] && sleep 1 && [[ $(probe state TForm1) == "$state "* ]]' ||
        fail "asked to show with $show, the window is $(probe state TForm1), not $state"
    echo "show $show: $(probe state TForm1)"
    "$run" "$probe" close TForm1
    until_true 30 '! probe state TForm1 >/dev/null' || fail "the program did not end ($show)"
done
ok "maximised maximises, only minimised without activation minimises"

echo "$passed passed, 0 failed"
