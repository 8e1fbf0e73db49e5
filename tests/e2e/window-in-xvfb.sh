#!/bin/bash
# End to end: the real program in a real X server. Starts Xvfb on a free
# display, starts sigilano, finds its window, checks its size, place and
# title, loads, encrypts and saves a letter through the real dialogs and
# compares the file with sigilano-cli's output, takes screenshots, drags the
# window by its title strip, closes it with its close picture and checks that
# the program ended with status 0.
#
#   window-in-xvfb.sh PATH/TO/sigilano PATH/TO/sigilano-cli SCREENSHOT.png
set -euo pipefail
program=$1
cli=$2
screenshot=$3
work=$(mktemp -d)
width=1280 height=1024

fail() { echo "FAIL: $*" >&2; exit 1; }

for n in $(seq 90 140); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] || { display=:$n; break; }
done
[[ -n ${display:-} ]] || fail "no free X display"

Xvfb "$display" -screen 0 ${width}x${height}x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=
cleanup() {
    [[ -n $app ]] && kill "$app" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start on $display"

QT_QPA_PLATFORM=xcb "$program" &
app=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name "Encriptación de Texto Segura" | head -1) ||
    fail "the main window did not appear"

geometry() { xwininfo -id "$window" | awk -F: '/Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2}
    /Width/ {w=$2} /Height/ {h=$2} END {gsub(/ /, "", x); gsub(/ /, "", y); gsub(/ /, "", w); gsub(/ /, "", h); print x, y, w, h}'; }
read -r x y w h < <(geometry)
[[ $w == 798 && $h == 656 ]] || fail "window is ${w}x${h}, not 798x656"
[[ $x == $(( (width - 798) / 2 )) && $y == $(( (height - 656) / 2 )) ]] || fail "window at $x,$y is not centred"
title=$(xdotool getwindowname "$window")
expected="Sigilano                       Encriptación de Texto Segura - [Estandard AES - 256] Criptografía Simétrica"
[[ $title == "$expected" ]] || fail "window title is '$title'"
echo "window ${w}x${h} at $x,$y, titled '$title'"

# Load a letter with accents (8-bit, as the program keeps text), type the
# password, encrypt, save: as a user would. Typed text stays ASCII, which
# every keyboard map has: xdotool types other characters by remapping a key
# for a moment, and a slow program can read the key after it is mapped back.
printf 'Nos vemos ma\xf1ana a las ocho en el caf\xe9 de la esquina.\r\nLleva el libro.\r\n' > "$work/carta.txt"
choose_file() { # path: types it into the file dialog once it is up, and confirms
    timeout 20 xdotool search --sync --onlyvisible --name "." >/dev/null
    for _ in $(seq 50); do
        [[ $(xdotool getactivewindow getwindowname 2>/dev/null) != "$expected" ]] && break
        sleep 0.1
    done
    sleep 0.5
    xdotool type --delay 20 "$1"
    # Tab leaves the name field, which also closes its completion list; then
    # Return presses the dialog's default button.
    sleep 0.3
    xdotool key Tab
    sleep 0.3
    xdotool key Return
}
xdotool mousemove $((x + 700)) $((y + 21 + 3 + 16 + 10)) click 1
xdotool type --delay 20 "clave secreta"
button() { xdotool mousemove $((x + 602 + 7 + 90)) $((y + 21 + $1 + 38)) click 1; }  # by its top
button 215  # Abrir Archivo Encriptado
choose_file "$work/carta.txt"
sleep 1
import -window "$window" "${screenshot%.png}-message.png"
button 53   # Encriptar Mensaje
sleep 1
import -window "$window" "$screenshot"
echo "screenshots: ${screenshot%.png}-message.png $screenshot"

# Save the armoured text; it must be what the command-line tool makes of the
# same bytes and password.
button 297  # Guardar Archivo Encriptado
choose_file "$work/mensaje"
for _ in $(seq 100); do [[ -s $work/mensaje.txt ]] && break; sleep 0.1; done
[[ -s $work/mensaje.txt ]] || fail "the save dialog wrote no file"
printf 'clave secreta\n' > "$work/password"
"$cli" encrypt --raw --password-file "$work/password" "$work/carta.txt" > "$work/cli.txt"
cmp -s "$work/mensaje.txt" "$work/cli.txt" || fail "the window's armoured text differs from sigilano-cli's"
echo "saved armoured text equals sigilano-cli's ($(wc -c < "$work/cli.txt") bytes)"

# No window manager runs here, so the program moves the window itself.
xdotool mousemove $((x + 300)) $((y + 10)) mousedown 1
for step in 1 2 3 4 5; do xdotool mousemove $((x + 300 + step * 10)) $((y + 10 + step * 6)); sleep 0.05; done
xdotool mouseup 1
sleep 0.3
read -r nx ny _ _ < <(geometry)
[[ $nx != "$x" || $ny != "$y" ]] || fail "dragging the title strip did not move the window"
echo "dragged to $nx,$ny"

xdotool mousemove $((nx + 777 + 8)) $((ny + 2 + 7)) click 1
status=0
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the program did not end when its close picture was clicked"
wait "$app" || status=$?
app=
[[ $status == 0 ]] || fail "exit status $status"
echo "closed with exit status 0"
echo "1 passed, 0 failed"
