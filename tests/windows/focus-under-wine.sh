#!/bin/bash
# The keyboard focus of the Windows program, under wine in an X server of
# its own with a window manager: the control that had it has it again after
# the window is restored from minimised, after a switch to another program
# and back, after the About window and after a file dialog, confirmed or
# cancelled; after a modal window, the control that opened it. Which control
# has the focus is asked of the system (window-probe.exe), and typed text is
# checked to arrive where the focus is.
#
#   focus-under-wine.sh Sigilano.exe window-probe.exe window-texts.exe
# Variables set here are read inside the conditions evaluated from strings
# (check, until_true) or by session.sh, where shellcheck does not look.
# shellcheck disable=SC2034
set -uo pipefail
program=$1 probe=$2 texts=$3
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"
start_session

# The focus is on control ID, now or within a few seconds.
has_focus() { # ID WHEN
    local want=$1
    until_true 20 'focus_is "$want"' || fail "$2, the focus is on '$(probe focus TForm1)', not control $want"
}

start_program "$program"
has_focus 120 "at start" # the password field
# The last button as it is drawn before it ever had the focus, for later.
button_picture() { # FILE: the About button's pixels in the window
    read -r _ _ bl bt bw bh < <(probe controls TForm1 | grep '^105 ')
    import -window "$window" "$work/window.png" && convert "$work/window.png" -crop "${bw}x${bh}+${bl}+${bt}" +repage "rgb:$1"
}
xdotool mousemove 0 0
until_true 20 'button_picture "$work/unfocused-before" && button_picture "$work/unfocused" && cmp -s "$work/unfocused" "$work/unfocused-before"' ||
    fail "the About button's picture goes on changing"
click_control Texto
has_focus 121 "after a click in the memo"

# Minimised through the window's own picture, restored as the taskbar does.
click_control Minimizar
until_true 20 '[[ $(probe state TForm1) == minimised* ]]' || fail "the window did not minimise"
until_true 20 'xdotool windowactivate "$window" 2>/dev/null; sleep 0.5; [[ $(probe state TForm1) == normal* ]]' ||
    fail "the window was not restored"
has_focus 121 "restored from minimised"
# Typed keys reach the memo.
xdotool type --delay 60 "abc"
until_true 20 '[[ $(probe gettext TForm1 121) == *abc* ]]' || fail "typed keys did not reach the memo"
ok "restored from minimised, the memo has the focus and takes what is typed"

# Another program takes the keyboard, then this one again.
click 700 50 # the password field
has_focus 120 "after a click in the password field"
xmessage -name otro -title "otro programa" "otro programa" &
other=$!
other_window=$(find_window "^otro programa$" 20) || fail "the other program did not appear"
until_true 20 'xdotool windowactivate "$other_window" 2>/dev/null; sleep 0.3; [[ $(probe focus TForm1) == none ]]' ||
    fail "the other program did not take the keyboard: $(probe focus TForm1)"
until_true 20 'xdotool windowactivate "$window" 2>/dev/null; sleep 0.3; focus_is 120' ||
    fail "back from the other program, the focus is on '$(probe focus TForm1)'"
kill "$other" 2>/dev/null
ok "back from another program, the password field has the focus"

# The About window, opened by its button and closed by its close picture.
click_control BitBtn5 # Información del Programa
about=$(find_window "^Acerca del programa$" 30) || fail "the About window did not appear"
read -r ax ay _ _ < <(geometry "$about")
until_true 20 'xdotool mousemove $((ax + 449 + 8)) $((ay + 2 + 7)) click 1; sleep 0.5; ! visible "$about"' ||
    fail "the About window did not close"
has_focus 105 "after the About window"
ok "after the About window, the button that opened it has the focus"

# A file dialog cancelled (and the box that says so), then one confirmed.
click_control BitBtn3 # Abrir Archivo Encriptado
until_true 30 'probe texts "#32770" | grep -q "^choice "' || fail "the open dialog did not appear"
until_true 20 'xdotool key Escape; sleep 0.5; ! probe texts "#32770" | grep -q "^choice "' ||
    fail "Esc did not cancel the dialog"
box_says "cancelling the open dialog"
has_focus 103 "after a cancelled open dialog"
click_control BitBtn4 # Guardar Archivo Encriptado
until_true 30 'probe choose "$(wine_path "$work")\\guardada.txt"' || fail "no save dialog"
until_true 20 '[[ -e $work/guardada.txt ]]' || fail "the save dialog saved nothing"
has_focus 104 "after a confirmed save dialog"
ok "after a file dialog, cancelled or confirmed, the button that opened it has the focus"

# Reached by Tab from the empty password field, the encrypt button is
# pressed by Enter, the keypad's Enter and the space bar alike: each says a
# password is needed, and the focus goes to the password field.
probe settext TForm1 120 ""
click 700 50 # the password field
for key in Return KP_Enter space; do
    has_focus 120 "before $key"
    xdotool key Tab
    has_focus 101 "after Tab from the password field"
    xdotool key "$key"
    box_says "$key on the focused encrypt button"
    grep -qx "Se requiere de un password para continuar" "$work/box" ||
        fail "$key on the encrypt button: the box says $(cat "$work/box")"
done
has_focus 120 "after the last box"
ok "Enter, the keypad's Enter and space press the focused button"

# Tab through the buttons, then to the memo by Tab or by a click: the
# button that has the focus is drawn as the default one, and once the focus
# is in the memo none is, the last one drawn as it was before it had the
# focus.
for way in Tab click; do
    click 700 50 # the password field
    has_focus 120 "before Tab through the buttons"
    for id in 101 102 103 104 105; do
        xdotool key Tab
        has_focus "$id" "after Tab to button $id"
    done
    until_true 20 '[[ $(probe defaults TForm1) == 105 ]]' ||
        fail "the focused last button is not drawn as the default one: '$(probe defaults TForm1)'"
    if [[ $way == Tab ]]; then xdotool key Tab; else click 300 300; fi
    has_focus 121 "after $way from the last button"
    until_true 20 '[[ -z $(probe defaults TForm1) ]]' ||
        fail "with the focus in the memo after $way, button $(probe defaults TForm1) is still drawn as the default one"
    xdotool mousemove 0 0
    until_true 20 'button_picture "$work/after" && cmp -s "$work/after" "$work/unfocused"' ||
        fail "with the focus in the memo after $way, the About button is not drawn as it was before it had the focus"
done
ok "with the focus in the memo, no button keeps the default one's border"

# Alt with an access key presses its button and leaves the focus on it: from
# the memo, Alt+D decrypts a text that is no armour, the box says so, and
# once it is closed the decrypt button has the focus (as on Linux).
probe settext TForm1 120 "clave" || fail "the password field took no text"
probe settext TForm1 121 "hola" || fail "the memo took no text"
click 300 300
has_focus 121 "before Alt+D"
xdotool key alt+d
box_says "Alt+D on a text that is no armour"
has_focus 102 "after Alt+D and its box"
ok "Alt+D presses the decrypt button and leaves the focus on it"

close_program
echo "$passed passed, 0 failed"
