#!/bin/bash
# End to end: the Windows program under wine in an X server of its own.
# Starts sigilano.exe, checks its size, place and title, types a letter with
# accents, is refused an encryption without a password (the memo unchanged),
# types a password, encrypts the letter through the button, saves the armour
# through the system's save dialog and compares it byte for byte with the
# Linux tool's, opens the About window and closes it with Esc, drags the window by
# its title strip, presses the right and the middle button on it (with and
# without a window manager), ends the program through
# its close picture with status 0, and leaves screenshots. Started with a
# file, it loads a UTF-8 letter, and refuses one holding a character the
# 8-bit set lacks, naming its line and column; a file that is not there
# leaves the memo as it was. Then a crash in the running window must end it
# with no debugger started, and a copy without its resources must stop at
# start-up with the "Application Error" box and status 1. What a box says is
# read through the system by window-texts.exe, what the memo holds and where
# the focus is by window-probe.exe; each step waits for what it checks.
#
#   window-under-wine.sh sigilano.exe LINUX-sigilano-cli SCREENSHOT-PREFIX window-texts.exe crash.exe window-probe.exe
# Variables set here are read inside the conditions evaluated from strings
# (check, until_true) or by session.sh, where shellcheck does not look.
# shellcheck disable=SC2034
set -uo pipefail
program=$1 cli=$2 shots=$3 texts=$4 crash=$5 probe=$6
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"
width=1280 height=1024
[[ -x $cli ]] || fail "no Linux sigilano-cli at $cli to compare with: build the Linux tree first"
start_session $width $height
# The accented letters get keys of their own before wine reads the keyboard:
# typed through a key that xdotool maps for a moment, a busy wine can read
# the key after it is mapped back, and the letter is lost. Keys held until
# wine has read them do not repeat.
xmodmap -e "keycode 93 = ntilde Ntilde" -e "keycode 97 = eacute Eacute"
xset r off

memo() { probe gettext TForm1 121; }
# Waits until the memo holds TEXT (its line ends LF), within SECONDS.
memo_holds() { # TEXT SECONDS
    local want=$1
    until_true "$2" '[[ $(memo) == "$want" ]]'
}
# The name field of the system's file dialog (open or save) set to PATH and
# confirmed, once the dialog is there.
choose() { # WINDOWS-PATH
    local chosen=$1
    until_true 30 'probe choose "$chosen"' || fail "no file dialog to choose $chosen in"
}
save_as() { # Windows path: through the save dialog
    click_control BitBtn4 # Guardar Archivo Encriptado
    choose "$1"
}
saved() { # FILE: once the save dialog has written it
    local file=$1
    until_true 30 '[[ -e $file ]]' || fail "the save dialog wrote no $file"
}

start_program "$program"
expected="Sigilano                       Encriptación de Texto Segura - [Estandard AES - 256] Criptografía Simétrica"
read -r x y w h < <(geometry "$window")
read -r _ _ form_w form_h < <(place Form1) || fail "no Form1 in the windows' table"
[[ $w == "$form_w" && $h == "$form_h" ]] || fail "window is ${w}x${h}, not ${form_w}x${form_h}"
[[ $x == $(( (width - form_w) / 2 )) && $y == $(( (height - form_h) / 2 )) ]] || fail "window at $x,$y is not centred"
title=$(xdotool getwindowname "$window")
[[ $title == "$expected" ]] || fail "window title is '$title'"
echo "window ${w}x${h} at $x,$y, titled '$title'"

# The password, then the letter: typed as a user types them, accents and a
# line break included. Each piece is typed once the one before has arrived;
# an accented letter's key is held until its letter has (wine reads the
# key's state, and a key released at once is now and then missed).
accent() { # KEY TEXT-BEFORE LETTER
    xdotool keydown "$1"
    memo_holds "$2$3" 20
    local arrived=$?
    xdotool keyup "$1"
    return $arrived
}
type_letter() {
    click 300 300
    until_true 20 'focus_is 121' || fail "a click in the memo did not give it the keyboard"
    xdotool key ctrl+a Delete
    memo_holds "" 20 || return 1
    xdotool type --delay 40 "Nos vemos ma"
    memo_holds "Nos vemos ma" 20 || return 1
    accent ntilde "Nos vemos ma" "ñ" || return 1
    xdotool type --delay 40 "ana en el caf"
    memo_holds "Nos vemos mañana en el caf" 20 || return 1
    accent eacute "Nos vemos mañana en el caf" "é" || return 1
    xdotool type --delay 40 "."
    xdotool key Return
    xdotool type --delay 40 "Lleva el libro."
    memo_holds $'Nos vemos mañana en el café.\nLleva el libro.' 20
}
# Should a synthetic key still be lost on its way into wine on a busy
# machine, the letter is typed again (at most five times). What the window
# then holds and encrypts is checked byte for byte below.
printf 'Nos vemos ma\xf1ana en el caf\xe9.\r\nLleva el libro.' > "$work/carta.txt"
for attempt in 1 2 3 4 5; do
    type_letter && break
    echo "attempt $attempt: the typed letter arrived as '$(memo | tr '\n' '|')'"
    [[ $attempt == 5 ]] && fail "the letter could not be typed in five attempts"
done
save_as "$(wine_path "$work")\\escrita.txt"
saved "$work/escrita.txt"
until_true 10 'cmp -s "$work/escrita.txt" "$work/carta.txt"' ||
    fail "the typed letter was saved as '$(iconv -f cp1252 -t utf-8 < "$work/escrita.txt" | tr '\r\n' '||')'"
echo "the typed letter is in the memo as 8-bit text with CR LF (attempt $attempt)"

# Without a password the encryption is refused, and the memo keeps the letter.
click_control BitBtn1 # Encriptar Mensaje
box_says "encrypting without a password"
grep -qx "Se requiere de un password para continuar" "$work/box" ||
    fail "the refusal of an empty password says: $(cat "$work/box")"
rm -f "$work/escrita.txt"
save_as "$(wine_path "$work")\\escrita.txt"
saved "$work/escrita.txt"
until_true 10 'cmp -s "$work/escrita.txt" "$work/carta.txt"' || fail "refusing an empty password changed the memo"
echo "an empty password is refused and the memo keeps its text"
click 700 50
until_true 20 'focus_is 120' || fail "a click in the password field did not give it the keyboard"
xdotool type --delay 40 "clave secreta"
until_true 20 '[[ $(probe gettext TForm1 120) == "clave secreta" ]]' || fail "the password did not arrive whole"
click 300 300
until_true 20 'focus_is 121' || fail "a click in the memo did not give it the keyboard back"
# Esc in the memo neither closes the window nor types anything: the key
# typed after it arrives after it, alone.
letter=$'Nos vemos mañana en el café.\nLleva el libro.'
xdotool key ctrl+End Escape x
memo_holds "${letter}x" 20 || fail "after Esc in the memo, the memo holds '$(memo | tr '\n' '|')'"
kill -0 "$app" 2>/dev/null && visible "$window" || fail "Esc in the memo closed the window"
xdotool key BackSpace
memo_holds "$letter" 20 || fail "BackSpace did not take the x back out"
# The pointer off the memo, so that its tooltip is not in the pictures.
xdotool mousemove $((x + 700)) $((y + 560))
settled_shot "$window" "$shots-message.png"
click_control BitBtn1 # Encriptar Mensaje
until_true 30 '[[ $(memo) != "$letter" && -n $(memo) ]]' || fail "the letter was not encrypted in the memo"
settled_shot "$window" "$shots.png"
echo "screenshots: $shots-message.png $shots.png"

# The armour, saved through the system's dialog, is the Linux tool's for the
# same 8-bit letter and password.
save_as "$(wine_path "$work")\\mensaje"
until_true 30 '[[ -s $work/mensaje.txt ]]' || fail "the save dialog wrote no file"
printf 'clave secreta\n' > "$work/password"
"$cli" encrypt --raw --password-file "$work/password" "$work/carta.txt" > "$work/linux.txt"
until_true 10 'cmp -s "$work/mensaje.txt" "$work/linux.txt"' ||
    { cmp "$work/mensaje.txt" "$work/linux.txt"; fail "the window's armour differs from the Linux tool's"; }
echo "the window's armour equals the Linux tool's ($(wc -c < "$work/linux.txt") bytes)"

# The About window: centred, modal, closed by its own close picture.
click_control BitBtn5 # Información del Programa
about=$(find_window "^Acerca del programa$" 30) || fail "the About window did not appear"
read -r _ _ about_w about_h < <(place Form2) || fail "no Form2 in the windows' table"
centred="$(( (width - about_w) / 2 )) $(( (height - about_h) / 2 )) $about_w $about_h"
until_true 20 '[[ $(geometry "$about") == "$centred" ]]' ||
    fail "About window at $(geometry "$about"), not centred at ${about_w}x${about_h}"
read -r ax ay aw ah < <(geometry "$about")
settled_shot "$about" "$shots-about.png"
# The About text takes no typing; Enter leaves the window open. The window
# then dragged by its strip moves once the keys before have been read (one
# thread reads both in order): it is still open, its texts as they were.
# Esc then closes it.
about_texts=$(probe texts TForm2)
xdotool mousemove $((ax + 200)) $((ay + 200)) click 1
xdotool type --delay 40 "abc"
xdotool key Return
xdotool mousemove $((ax + 200)) $((ay + 10)) mousedown 1 mousemove $((ax + 210)) $((ay + 10)) \
    mousemove $((ax + 220)) $((ay + 10))
until_true 30 '[[ $(geometry "$about") == "$((ax + 20)) $ay "* ]] ||
    { xdotool mousemove $((ax + 219)) $((ay + 10)) mousemove $((ax + 220)) $((ay + 10)); false; }' ||
    fail "the About window at $(geometry "$about" 2>/dev/null || echo "none") did not follow its strip after Enter"
xdotool mouseup 1
visible "$about" || fail "Enter closed the About window"
[[ $(probe texts TForm2) == "$about_texts" ]] || fail "the About window took the typing: $(probe texts TForm2)"
xdotool key Escape
until_true 20 '! visible "$about"' || fail "Esc left the About window open"
until_true 20 'focus_is 105' || fail "after the About window, the focus is not on its button: $(probe focus TForm1)"
echo "About window ${aw}x${ah} centred; Enter leaves it open, Esc closes it (the close picture: too-large-under-wine.sh)"

# Dragged by its title strip, the window follows the pointer: the button
# held until it has moved, then let go; it stays where it came to rest.
xdotool mousemove $((x + 300)) $((y + 10)) mousedown 1
for step in 1 2 3 4 5; do
    xdotool mousemove $((x + 300 + step * 10)) $((y + 10 + step * 6))
    sleep 0.1 # the pointer's pace, not a wait
done
until_true 30 '[[ $(geometry "$window") != "$x $y "* ]] ||
    { xdotool mousemove $((x + 349)) $((y + 40)) mousemove $((x + 350)) $((y + 40)); false; }'
xdotool mouseup 1
stable() { read -r nx ny _ _ < <(geometry "$window"); sleep 0.2; [[ $(geometry "$window") == "$nx $ny "* ]]; }
until_true 30 stable || fail "the window goes on moving after the button is let go"
[[ $nx != "$x" || $ny != "$y" ]] || fail "dragging the title strip did not move the window"
echo "dragged to $nx,$ny"
x=$nx y=$ny

# A press of the right or the middle button on the strip ends with that
# button's release: the pointer is no longer held, and moved afterwards,
# over the strip and off the window, it leaves the window where it stands.
# (The system's move, which such a press used to start, ends only on a
# left-button release.)
grabbed() { /usr/bin/python3 "$here/../e2e/pointer-grabbed.py"; }
other_buttons_leave_it() { # WHERE: with or without a window manager
    local pressed wx wy
    for pressed in 3 2; do
        xdotool mousemove $((x + 300)) $((y + 10)) mousedown "$pressed"
        xdotool mouseup "$pressed"
        until_true 10 '! grabbed' || fail "$1, after a press of button $pressed on the strip the pointer stays held"
        for step in $(seq 10); do
            xdotool mousemove $((x + 300 + step * 5)) $((y + 10 + step * 5))
        done
        xdotool mousemove $((x + 900)) $((y + 700))
        until_true 30 'read -r wx wy _ _ < <(geometry "$window"); sleep 0.2; [[ $(geometry "$window") == "$wx $wy "* ]]' ||
            fail "$1, the window goes on moving after button $pressed is let go"
        [[ $wx == "$x" && $wy == "$y" ]] ||
            fail "$1, after a press of button $pressed on the strip the window at $x,$y followed the pointer to $wx,$wy"
    done
    ok "$1, a right or middle press on the strip ends with its release: the window stays at $x,$y"
}
other_buttons_leave_it "with a window manager"

click_control Cerrar
ends_with 0 "when its close picture was clicked"
echo "closed with exit status 0"

# Started with a file, as "Open with" does: a UTF-8 letter is loaded as 8-bit
# text, and the save dialog offers its path; saving there replaces it with
# the 8-bit text, unasked.
printf 'Caf\xc3\xa9 con le\xc3\xb1a\n' > "$work/utf8.txt"
start_program "$program" "$(wine_path "$work")\\utf8.txt"
memo_holds "Café con leña" 30 || fail "the UTF-8 letter given at start is not in the memo: '$(memo)'"
click_control BitBtn4 # Guardar Archivo Encriptado
until_true 30 'probe texts "#32770" | grep -q "utf8"' || fail "the save dialog does not offer the letter's name"
until_true 20 'probe press "#32770" Save' || fail "the save dialog's Save button could not be pressed"
until_true 30 '[[ $(od -An -tx1 "$work/utf8.txt" | tr -d " \n") == 436166e920636f6e206c65f1610d0a ]]' ||
    fail "the UTF-8 letter given at start did not come back as 8-bit text: $(od -An -c "$work/utf8.txt")"
echo "a UTF-8 letter given at start is loaded, offered by the save dialog and saved as 8-bit text"
close_program

# A letter holding a character the 8-bit set lacks is refused, naming where
# it stands; then a file that is not there leaves the memo as it was.
printf 'uno\r\ndos \xe4\xb8\xad\r\n' > "$work/fuera.txt"
"$run" "$program" "$(wine_path "$work")\\fuera.txt" &
app=$!
box_says "a letter with a character outside the set"
grep -q "^El carácter «中» (U+4E2D) de la línea 2, columna 5 no existe en el juego de caracteres de 8 bits (Windows-1252).$" "$work/box" &&
    grep -qx "El archivo no se ha cargado." "$work/box" ||
    fail "the refusal of the letter says: $(cat "$work/box")"
window=$(find_window "Encriptación de Texto Segura" 60) || fail "the main window did not appear after the refusal"
until_true 30 '[[ $(probe focus TForm1) != none && -n $(probe focus TForm1) ]]' ||
    fail "after the refusal, the main window never took the keyboard"
read -r x y _ _ < <(geometry "$window")
click 300 300
until_true 20 'focus_is 121' || fail "a click in the memo did not give it the keyboard"
xdotool type --delay 40 "hola"
memo_holds hola 20 || fail "'hola' typed into the memo arrived as '$(memo)'"
click_control BitBtn3 # Abrir Archivo Encriptado
choose "$(wine_path "$work")\\no-existe.txt"
box_says "opening a file that is not there"
grep -q '^Cannot open file ".*no-existe.txt"\.' "$work/box" ||
    fail "the failed load says: $(cat "$work/box")"
save_as "$(wine_path "$work")\\queda.txt"
saved "$work/queda.txt"
until_true 10 '[[ $(cat "$work/queda.txt" 2>/dev/null) == hola ]]' ||
    fail "the failed load changed the memo: '$(cat "$work/queda.txt" 2>/dev/null)'"
echo "a character outside the set is refused with its line and column; a failed load keeps the memo"
close_program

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
box=$(find_window "^Application Error$" 30) || fail "no Application Error box"
until_true 20 'xdotool windowactivate --sync "$box" >/dev/null 2>&1; xdotool key Return; sleep 0.3; ! visible "$box"' ||
    fail "Enter did not close the Application Error box"
ends_with 1 "without its resources, after the Application Error box"
echo "a program without its resources stops at the Application Error box with status 1"

# The same without a window manager.
kill "$wm"
wait "$wm" 2>/dev/null
wm=
start_program "$program"
other_buttons_leave_it "without a window manager"
close_program
echo "1 passed, 0 failed"
