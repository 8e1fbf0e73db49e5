#!/bin/bash
# End to end: the Windows program under wine in an X server of its own.
# Starts sigilano.exe, checks its size, place and title, types a letter with
# accents, is refused an encryption without a password (the memo unchanged),
# types a password, encrypts the letter through the button, saves the armour
# through the system's save dialog and compares it byte for byte with the
# Linux tool's, opens the About window and closes it, drags the window by
# its title strip, ends the program through
# its close picture with status 0, and leaves screenshots. Started with a
# file, it loads a UTF-8 letter, and refuses one holding a character the
# 8-bit set lacks, naming its line and column; a file that is not there
# leaves the memo as it was. Then a crash in the running window must end it
# with no debugger started, and a copy without its resources must stop at
# start-up with the "Application Error" box and status 1. What a box says is
# read through the system by window-texts.exe.
#
#   window-under-wine.sh sigilano.exe LINUX-sigilano-cli SCREENSHOT-PREFIX window-texts.exe crash.exe
set -euo pipefail
program=$1
cli=$2
shots=$3
texts=$4
crash=$5
here=$(cd "$(dirname "$0")" && pwd)
run=$here/../../scripts/wine-run.sh
export WINEPREFIX=${WINEPREFIX:-$here/../../build/windows/wineprefix}
work=$(mktemp -d)
width=1280 height=1024

fail() { echo "FAIL: $*" >&2; exit 1; }
[[ -x $cli ]] || fail "no Linux sigilano-cli at $cli to compare with: build the Linux tree first"
# A wine server still running for the tests before, which had no display,
# would give the window their desktop, which has none: wait until it is gone.
wineserver -w

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 ${width}x${height}x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
app= wm=
cleanup() {
    [[ -n $app ]] && kill "$app" 2>/dev/null || true
    kill "$wm" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display") SIGILANO_WINE_DISPLAY=:$(cat "$work/display")
# The accented letters get keys of their own before wine reads the keyboard:
# typed through a key that xdotool maps for a moment, a busy wine can read
# the key after it is mapped back, and the letter is lost.
xmodmap -e "keycode 93 = ntilde Ntilde" -e "keycode 97 = eacute Eacute"
# A window manager, as every Windows desktop has one: without it wine leaves
# the stacking of its windows to chance, and the About window can lie below
# the main window it belongs to.
openbox >/dev/null 2>&1 &
wm=$!

geometry() { xwininfo -id "$1" | awk -F: '/Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2}
    /Width/ {w=$2} /Height/ {h=$2} END {gsub(/ /, "", x); gsub(/ /, "", y); gsub(/ /, "", w); gsub(/ /, "", h); print x, y, w, h}'; }
visible() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# Waits for the program's box (its caption is the program's title), keeps
# what it says in $work/box and closes it with Enter.
box_says() {
    local box
    # Polled: a waiting search dies of the X error a window that vanishes
    # meanwhile (the file dialog on its way out) gives it.
    for _ in $(seq 300); do
        box=$(xdotool search --onlyvisible --name "^Sigilano$" 2>/dev/null | head -1) || true
        [[ -n $box ]] && break
        sleep 0.1
    done
    [[ -n $box ]] || fail "no box appeared: $1"
    sleep 0.5
    "$run" "$texts" Sigilano > "$work/box" || fail "the box could not be read: $1"
    xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
    xdotool key Return
    for _ in $(seq 50); do visible "$box" || break; sleep 0.1; done
    visible "$box" && fail "Enter did not close the box: $1"
    return 0
}

"$run" "$program" &
app=$!
expected="Sigilano                       Encriptación de Texto Segura - [Estandard AES - 256] Criptografía Simétrica"
window=$(timeout 60 xdotool search --sync --onlyvisible --name "Encriptación de Texto Segura" | head -1) ||
    fail "the main window did not appear"
sleep 1
read -r x y w h < <(geometry "$window")
[[ $w == 798 && $h == 656 ]] || fail "window is ${w}x${h}, not 798x656"
[[ $x == $(( (width - 798) / 2 )) && $y == $(( (height - 656) / 2 )) ]] || fail "window at $x,$y is not centred"
title=$(xdotool getwindowname "$window")
[[ $title == "$expected" ]] || fail "window title is '$title'"
echo "window ${w}x${h} at $x,$y, titled '$title'"

# The password, then the letter: typed as a user types them, accents and a
# line break included.
click() { xdotool mousemove $((x + $1)) $((y + $2)) click 1; sleep 0.3; }
# An accented letter's key, pressed alone and held a moment: wine reads the
# key's state, and a key released at once is now and then missed.
accent() { sleep 0.3; xdotool keydown "$1"; sleep 0.3; xdotool keyup "$1"; sleep 0.3; }
type_letter() {
    click 300 300
    xdotool key ctrl+a Delete
    xdotool type --delay 40 "Nos vemos ma"
    accent ntilde
    xdotool type --delay 40 "ana en el caf"
    accent eacute
    xdotool type --delay 40 "."
    xdotool key Return
    xdotool type --delay 40 "Lleva el libro."
}
# Waits until the system's file dialog shows (wine names it in English) and
# has the keyboard, rather than for a while that a busy machine outlasts.
dialog_up() {
    local dialog=
    for _ in $(seq 200); do
        dialog=$(xdotool search --onlyvisible --name '^(Open|Save As)$' 2>/dev/null | head -1) || true
        [[ -n $dialog ]] && break
        sleep 0.1
    done
    [[ -n $dialog ]] || fail "no file dialog appeared"
    xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 || true
    sleep 0.5
}
save_as() { # Windows path: through the save dialog
    click $((609 + 90)) $((21 + 297 + 38))  # Guardar Archivo Encriptado
    dialog_up
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    xdotool key Return
}
# Should a synthetic key still be lost on its way into wine on a busy
# machine, the letter as the window holds it is saved and, if a key went
# missing, typed again (at most five times). What the window then encrypts
# is checked byte for byte below.
printf 'Nos vemos ma\xf1ana en el caf\xe9.\r\nLleva el libro.' > "$work/carta.txt"
for attempt in 1 2 3 4 5; do
    type_letter
    rm -f "$work/escrita.txt"
    save_as "Z:${work//\//\\}\\escrita.txt"
    for _ in $(seq 100); do [[ -e $work/escrita.txt ]] && break; sleep 0.1; done
    cmp -s "$work/escrita.txt" "$work/carta.txt" && break
    echo "attempt $attempt: the typed letter arrived as '$(tr -d '\r' < "$work/escrita.txt" 2>/dev/null | iconv -f cp1252 -t utf-8 | tr '\n' '|')'"
    [[ $attempt == 5 ]] && fail "the letter could not be typed in five attempts"
done
echo "the typed letter is in the memo as 8-bit text with CR LF (attempt $attempt)"

# Without a password the encryption is refused, and the memo keeps the letter.
click $((609 + 90)) $((21 + 53 + 38))  # Encriptar Mensaje
box_says "encrypting without a password"
grep -qx "Se requiere de un password para continuar" "$work/box" ||
    fail "the refusal of an empty password says: $(cat "$work/box")"
rm -f "$work/escrita.txt"
save_as "Z:${work//\//\\}\\escrita.txt"
for _ in $(seq 100); do [[ -e $work/escrita.txt ]] && break; sleep 0.1; done
cmp -s "$work/escrita.txt" "$work/carta.txt" || fail "refusing an empty password changed the memo"
echo "an empty password is refused and the memo keeps its text"
click 700 50
xdotool type --delay 40 "clave secreta"
click 300 300
# Esc in the memo neither closes the window nor types anything.
xdotool key Escape
sleep 0.5
kill -0 "$app" 2>/dev/null && visible "$window" || fail "Esc in the memo closed the window"
# The pointer off the memo, so that its tooltip is not in the pictures.
xdotool mousemove $((x + 700)) $((y + 560))
sleep 0.5
import -window "$window" "$shots-message.png"
click $((609 + 90)) $((21 + 53 + 38))  # Encriptar Mensaje
sleep 1
import -window "$window" "$shots.png"
echo "screenshots: $shots-message.png $shots.png"

# The armour, saved through the system's dialog, is the Linux tool's for the
# same 8-bit letter and password.
save_as "Z:${work//\//\\}\\mensaje"
for _ in $(seq 100); do [[ -s $work/mensaje.txt ]] && break; sleep 0.1; done
[[ -s $work/mensaje.txt ]] || fail "the save dialog wrote no file"
printf 'clave secreta\n' > "$work/password"
"$cli" encrypt --raw --password-file "$work/password" "$work/carta.txt" > "$work/linux.txt"
cmp "$work/mensaje.txt" "$work/linux.txt" || fail "the window's armour differs from the Linux tool's"
echo "the window's armour equals the Linux tool's ($(wc -c < "$work/linux.txt") bytes)"

# The About window: centred, modal, closed by its own close picture.
click $((609 + 90)) $((21 + 378 + 38))  # Información del Programa
about=$(timeout 20 xdotool search --sync --onlyvisible --name "^Acerca del programa$" | head -1) ||
    fail "the About window did not appear"
sleep 0.5
read -r ax ay aw ah < <(geometry "$about")
[[ $aw == 468 && $ah == 544 ]] || fail "About window is ${aw}x${ah}, not 468x544"
[[ $ax == $(( (width - 468) / 2 )) && $ay == $(( (height - 544) / 2 )) ]] || fail "About window at $ax,$ay is not centred"
import -window "$about" "$shots-about.png"
# The About text takes no typing; Enter and Esc leave the window open.
xdotool mousemove $((ax + 200)) $((ay + 200)) click 1
sleep 0.3
xdotool type --delay 40 "abc"
xdotool key Escape Return
sleep 0.5
visible "$about" || fail "Enter or Esc closed the About window"
xdotool mousemove $((ax + 449 + 8)) $((ay + 2 + 7)) click 1
sleep 0.5
visible "$about" && fail "the About window's close picture left it open"
echo "About window ${aw}x${ah} at $ax,$ay; Enter and Esc leave it open, its close picture closes it"

# Dragged by its title strip, the window follows the pointer.
xdotool mousemove $((x + 300)) $((y + 10)) mousedown 1
for step in 1 2 3 4 5; do xdotool mousemove $((x + 300 + step * 10)) $((y + 10 + step * 6)); sleep 0.1; done
xdotool mouseup 1
sleep 0.5
read -r nx ny _ _ < <(geometry "$window")
[[ $nx != "$x" || $ny != "$y" ]] || fail "dragging the title strip did not move the window"
echo "dragged to $nx,$ny"
x=$nx y=$ny

click $((777 + 8)) $((2 + 7))  # Cerrar
status=0
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the program did not end when its close picture was clicked"
wait "$app" || status=$?
app=
[[ $status == 0 ]] || fail "exit status $status"
echo "closed with exit status 0"

# Started with a file, as "Open with" does: a UTF-8 letter is loaded as 8-bit
# text, and the save dialog offers its path; saving there replaces it with
# the 8-bit text, unasked.
printf 'Caf\xc3\xa9 con le\xc3\xb1a\n' > "$work/utf8.txt"
"$run" "$program" "Z:${work//\//\\}\\utf8.txt" &
app=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name "Encriptación de Texto Segura" | head -1) ||
    fail "the main window did not appear with a file"
sleep 1
read -r x y _ _ < <(geometry "$window")
click $((609 + 90)) $((21 + 297 + 38))  # Guardar Archivo Encriptado
sleep 2
xdotool key Return
for _ in $(seq 100); do [[ $(od -An -tx1 "$work/utf8.txt" | tr -d ' \n') == 436166e920636f6e206c65f1610d0a ]] && break; sleep 0.1; done
[[ $(od -An -tx1 "$work/utf8.txt" | tr -d ' \n') == 436166e920636f6e206c65f1610d0a ]] ||
    fail "the UTF-8 letter given at start did not come back as 8-bit text: $(od -An -c "$work/utf8.txt")"
echo "a UTF-8 letter given at start is loaded, offered by the save dialog and saved as 8-bit text"
click $((777 + 8)) $((2 + 7))  # Cerrar
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
wait "$app" || fail "exit status $? after a run with a file"
app=

# A letter holding a character the 8-bit set lacks is refused, naming where
# it stands; then a file that is not there leaves the memo as it was.
printf 'uno\r\ndos \xe4\xb8\xad\r\n' > "$work/fuera.txt"
"$run" "$program" "Z:${work//\//\\}\\fuera.txt" &
app=$!
box_says "a letter with a character outside the set"
grep -q "^El carácter «中» (U+4E2D) de la línea 2, columna 5 no existe en el juego de caracteres de 8 bits (Windows-1252).$" "$work/box" &&
    grep -qx "El archivo no se ha cargado." "$work/box" ||
    fail "the refusal of the letter says: $(cat "$work/box")"
window=$(timeout 60 xdotool search --sync --onlyvisible --name "Encriptación de Texto Segura" | head -1) ||
    fail "the main window did not appear after the refusal"
read -r x y _ _ < <(geometry "$window")
click 300 300
xdotool type --delay 40 "hola"
click $((609 + 90)) $((21 + 215 + 38))  # Abrir Archivo Encriptado
dialog_up
xdotool key ctrl+a
xdotool type --delay 20 "Z:${work//\//\\}\\no-existe.txt"
xdotool key Return
box_says "opening a file that is not there"
grep -q '^Cannot open file ".*no-existe.txt"\.' "$work/box" ||
    fail "the failed load says: $(cat "$work/box")"
save_as "Z:${work//\//\\}\\queda.txt"
for _ in $(seq 100); do [[ -e $work/queda.txt ]] && break; sleep 0.1; done
[[ $(cat "$work/queda.txt" 2>/dev/null) == hola ]] || fail "the failed load changed the memo: '$(cat "$work/queda.txt" 2>/dev/null)'"
echo "a character outside the set is refused with its line and column; a failed load keeps the memo"
click $((777 + 8)) $((2 + 7))  # Cerrar
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
wait "$app" || fail "exit status $? after the refusals"
app=

# A crash in the running window ends it on the spot: the system's
# post-mortem debugger (wine's own, which it starts as Windows starts Error
# Reporting) is never started to read its memory.
"$run" "$crash" "$program" >"$work/crash" 2>&1 || fail "the crashed window: $(cat "$work/crash")"
! grep -qi "debugger\|unhandled" "$work/crash" || fail "a debugger took the crashed window: $(cat "$work/crash")"
echo "a crash in the running window ends it at once, no debugger started"

# Without its resources the main window cannot be built.
x86_64-w64-mingw32-objcopy --remove-section=.rsrc "$program" "$work/sinrecursos.exe"
"$run" "$work/sinrecursos.exe" &
app=$!
box=$(timeout 30 xdotool search --sync --onlyvisible --name "^Application Error$" | head -1) ||
    fail "no Application Error box"
sleep 0.5
xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
xdotool key Return
status=0
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
wait "$app" || status=$?
app=
[[ $status == 1 ]] || fail "exit status $status after the Application Error box, not 1"
echo "a program without its resources stops at the Application Error box with status 1"
echo "1 passed, 0 failed"
