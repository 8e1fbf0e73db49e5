#!/bin/bash
# The Windows program's files as a Windows user names them, under wine in an
# X server of its own: a name the system keeps for a device is neither
# opened (the memo keeps its text) nor saved to, and the error box says why;
# while a file of 16 MiB loads through the open dialog, the window shows
# itself, not the dialog's picture; a file at a path of 300 characters given
# at start is loaded.
# The file dialogs are filled in and the memo read through window-probe.exe.
#
#   window-files-under-wine.sh Sigilano.exe window-probe.exe window-texts.exe
# Variables set here are read inside the conditions evaluated from strings
# (check, until_true) or by session.sh, where shellcheck does not look.
# shellcheck disable=SC2034
set -uo pipefail
program=$1 probe=$2 texts=$3
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"
start_session

# Through the open or the save button and its dialog, as a user does.
through_dialog() { # BUTTON PATH
    local chosen=$2
    click_control "$1"
    until_true 30 'probe choose "$chosen"' || fail "no file dialog to choose $chosen in"
}
open_file() { through_dialog BitBtn3 "$1"; }
save_file() { through_dialog BitBtn4 "$1"; }
memo() { probe gettext TForm1 121; }

start_program "$program"
probe settext TForm1 121 "la carta de antes" || fail "the memo took no text"
folder=$(wine_path "$work")

# ---- Names kept for devices --------------------------------------------------
# The name typed, the name the dialog gives (with its default extension),
# the device.
for row in "aux.txt aux.txt aux" "nul.txt nul.txt nul" "NUL NUL.txt NUL" "COM1.log COM1.log COM1"; do
    read -r name given device <<< "$row"
    open_file "$folder\\$name"
    box_says "opening $name"
    grep -qxF "Cannot open file \"$folder\\$given\". The name is reserved for the device $device." "$work/box" ||
        fail "opening $name says: $(cat "$work/box")"
    [[ $(memo) == "la carta de antes" ]] || fail "opening $name changed the memo to '$(memo)'"
done
ok "aux.txt, nul.txt, NUL and COM1.log are not opened, the box says why, the memo keeps its text"
save_file "$folder\\nul.txt"
box_says "saving to nul.txt"
grep -qxF "Cannot create file \"$folder\\nul.txt\". The name is reserved for the device nul." "$work/box" ||
    fail "saving to nul.txt says: $(cat "$work/box")"
[[ -z $(find "$work" -mindepth 1 -maxdepth 1 ! -name box ! -name display) ]] || fail "saving to nul.txt left $(ls "$work")"
ok "saving to nul.txt says the name is reserved"

close_program

# ---- A large file through the open dialog -------------------------------------
# While a letter of 16 MiB loads (seconds under wine), the window shows
# itself as it was, under the wait cursor: not the picture of the open
# dialog that has just closed over it. The memo's part of the screen is
# compared with a picture of it before the dialog opened; the focus is in
# the password field both times, the pointer on the title strip.
start_program "$program"
probe settext TForm1 121 "la carta de antes" || fail "the memo took no text"
yes $'Una l\xednea de la carta larga, que se repite hasta llenar diecis\xe9is MiB.\r' |
    head -c $((16 << 20)) > "$work/larga.txt"
read -r mx my mw mh < <(/usr/bin/python3 -c 'import json, sys
print(*json.load(open(sys.argv[1]))["Form1"]["controls"]["Texto"]["place"])' "$SIGILANO_LAYOUT")
memo_shot() { import -window root -crop "${mw}x${mh}+$((x + mx))+$((y + my))" "rgb:$1"; }
click 700 50
until_true 20 'focus_is 120' || fail "a click in the password field did not give it the keyboard"
xdotool mousemove $((x + 400)) $((y + 10))
until_true 20 'memo_shot "$work/before" && memo_shot "$work/again" && cmp -s "$work/before" "$work/again"' ||
    fail "the memo's picture goes on changing"
click_control BitBtn3 # Abrir Archivo Encriptado
xdotool mousemove $((x + 400)) $((y + 10))
until_true 30 'probe choose "$folder\\larga.txt"' || fail "no open dialog to choose larga.txt in"
until_true 30 '! probe texts "#32770" >/dev/null' || fail "the open dialog did not close"
until_true 10 'memo_shot "$work/during" && cmp -s "$work/before" "$work/during"' ||
    fail "while the large file loads, the memo's part of the window shows something else"
until_true 120 '[[ $(probe gettext TForm1 121 | head -c 9) == "Una l"* ]]' || fail "the large file was not loaded"
ok "while a file of 16 MiB loads, the window shows itself, not the dialog closed over it"
close_program

# ---- A path of 300 characters ---------------------------------------------------
# Given at start, as "Open with" gives it. (Wine's own file dialogs take no
# name of MAX_PATH characters or more; a save there is tested at the file
# layer, in message_test.)
long=$work/$(printf 'carpeta-de-un-nombre-largo-%02d/' $(seq 10))
mkdir -p "$long"
printf 'desde lejos\r\n' > "$long/carta.txt"
start_program "$program" "$(wine_path "$long")carta.txt"
until_true 30 '[[ $(memo) == "desde lejos"* ]]' || fail "the file at ${#long}+ characters was not loaded: '$(memo)'"
ok "a file at a path of $((${#long} + 9)) characters given at start is loaded"
close_program
echo "$passed passed, 0 failed"
