#!/bin/bash
# End to end: the real program in a real X server, with a window manager
# (openbox) or without one, with an empty home and configuration folder.
#
# Starts sigilano with a UTF-8 letter on its command line; checks the
# window's size, place and title; types the password, presses the encrypt
# button with Enter and saves through the real dialog, typing over the name
# it offers and pressing Enter while the name completer shows; compares the
# file with sigilano-cli's armour of the letter; then checks that no key or
# click is lost after a dialog, that the keyboard focus comes back after a
# cancelled dialog and its box, and that the box is centred; takes
# screenshots of the main window, a file dialog and the About window; drags
# the window by its title strip; closes it with its close picture (through
# the accessibility bus, after checking what a screen reader finds, when
# asked to) and checks the exit status 0 and that nothing was written to the
# home or configuration folder. Last, starts the program in /proc with the
# file dialogs' shared settings pointing there, and opens a dialog on /proc
# and on a folder holding a FIFO: each shows and answers at once.
#
#   window-in-xvfb.sh PATH/TO/sigilano PATH/TO/sigilano-cli OUTPUT-DIR [openbox] [accessibility]
#
# Every wait is for a condition, with a timeout.
# Variables set here are read inside the conditions evaluated from strings
# (check, until_ok), where shellcheck does not look.
# shellcheck disable=SC2034
set -euo pipefail
program=$1
cli=$2
out=$3
shift 3
window_manager=no accessibility=no
for option; do
    case $option in
    openbox) window_manager=yes ;;
    accessibility) accessibility=yes ;;
    *) echo "unknown option $option" >&2; exit 2 ;;
    esac
done
mkdir -p "$out"
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
# shellcheck source=../places.sh
source "$(dirname "$0")/../places.sh"
width=1280 height=1024
# The windows' sizes and the places of what is pressed, from the table.
read -r _ _ form1_width form1_height < <(place Form1) || fail "no Form1 in the windows' table"

# A display of our own: Xvfb picks a free number and says which.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 ${width}x${height}x24 -nolisten tcp 3>"$work/displayfd" >/dev/null 2>&1 &
pids+=($!)
read -r -t 20 number <"$work/displayfd" || fail "Xvfb did not start"
export DISPLAY=:$number
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

if [[ $window_manager == yes ]]; then
    mkdir "$work/wm-home"
    HOME=$work/wm-home openbox >/dev/null 2>&1 &
    pids+=($!)
    # A minute: with every core busy, the manager may take that long.
    until_ok 60 eval '[[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *"window id"* ]]' ||
        fail "openbox did not start"
fi
# A session bus of our own, as every desktop has one. (Without any, Qt's
# first call on it has libdbus start one and note it in ~/.dbus.)
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
[[ $accessibility == yes ]] && export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# The program's own home and configuration folder, empty: it must leave
# them so.
mkdir "$work/home" "$work/config"
own_env=(env HOME="$work/home" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb)

# The letter as a Linux editor saves it, and the same letter in the 8-bit
# set the program works in. Typed text stays ASCII, which every keyboard map
# has.
printf 'Nos vemos ma\xc3\xb1ana a las ocho en el caf\xc3\xa9 de la esquina.\nLleva el libro.\n' >"$work/carta.txt"
printf 'Nos vemos ma\xf1ana a las ocho en el caf\xe9 de la esquina.\r\nLleva el libro.\r\n' >"$work/carta-8bit.txt"
printf 'se reemplaza' >"$work/mensaje.txt" # so that the completer offers it
printf 'otra carta\r\n' >"$work/otra.txt"
password="clave secreta"
printf '%s\n' "$password" >"$work/password"

"${own_env[@]}" "$program" "$work/carta.txt" &
app=$!
pids+=("$app")
expected="Sigilano                       Encriptación de Texto Segura - [Estandard AES - 256] Criptografía Simétrica"
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app" | head -1) ||
    fail "the main window did not appear"
title=$(xdotool getwindowname "$window")
[[ $title == "$expected" ]] || fail "window title is '$title'"

geometry() { # WINDOW: x y width height of its client area
    xwininfo -id "$1" | awk -F: '/Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2}
        /Width/ {w=$2} /Height/ {h=$2} END {print x+0, y+0, w+0, h+0}'
}
windows() { xdotool search --onlyvisible --pid "$app" 2>/dev/null | sort; }
focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }
# Waits for the program to show one window besides the main one (and
# besides the one given second, which is on its way out), and for it to
# have the keyboard; prints its id.
other_window() {
    local id=
    for _ in $(seq 200); do
        id=$(windows | grep -vx -e "$window" -e "${2:-$window}" | head -1) || true
        [[ -n $id ]] && focused "$id" && { echo "$id"; return 0; }
        sleep 0.05
    done
    fail "${1:-a dialog} did not appear with the keyboard focus"
}
# Waits until the main window is the only one and has the keyboard again.
back_to_main() {
    until_ok 10 eval '[[ $(windows) == "$window" ]] && focused "$window"' ||
        fail "after ${1:-the dialog}, the main window is not alone with the keyboard focus ($(windows | wc -l) windows)"
}

read -r x y w h < <(geometry "$window")
[[ $w == "$form1_width" && $h == "$form1_height" ]] || fail "window is ${w}x${h}, not ${form1_width}x${form1_height}"
if [[ $window_manager == no ]]; then
    [[ $x == $(((width - form1_width) / 2)) && $y == $(((height - form1_height) / 2)) ]] || fail "window at $x,$y is not centred"
fi
echo "window ${w}x${h} at $x,$y (window manager: $window_manager)"
# The window takes the keyboard as it starts, with a window manager or
# without one: nobody has to click it first.
until_ok 10 focused "$window" || fail "the main window did not take the keyboard as it started"

click() { xdotool mousemove "$1" "$2" click 1; }
# A click in the middle of control NAME of a window standing at X,Y.
click_control() { # X Y WINDOW NAME
    local at
    at=$(centre "$3" "$4") || fail "no control $4 of $3 in the windows' table"
    click $(($1 + ${at% *})) $(($2 + ${at#* }))
}
button() { click_control "$x" "$y" Form1 "$1"; } # a control of the main window
# The letter named on the command line is in the memo once the main window
# can be typed into.
accessible() { /usr/bin/python3 "$(dirname "$0")/accessibility.py" "$app" "$@"; }
if [[ $accessibility == yes ]]; then
    printf 'Nos vemos ma\xc3\xb1ana a las ocho en el caf\xc3\xa9 de la esquina.\nLleva el libro.\n' >"$work/memo"
    accessible check "$work/memo"
    accessible places "$x" "$y"
fi
import -window "$window" "$out/main-window.png"

# Password by keys, into the field that has the focus from the start. With
# a window manager, Tab reaches the encrypt button and Enter presses it;
# without one, Alt+E presses it before anything was clicked (and must not
# type an "e" into the password, which the comparison below would show).
xdotool type --delay 10 "$password"
if [[ $window_manager == yes ]]; then
    xdotool key Tab Return
else
    xdotool key alt+e
fi

# Save: the dialog offers the letter's path, selected, so typing replaces it;
# Enter with the completer showing saves.
button BitBtn4 # Guardar Archivo Encriptado
dialog=$(other_window "the save dialog")
# Wide, and over the main window (their centres apart by no more than a
# title bar), once it has been placed: on a busy machine the window manager
# may show it first where it puts a new window, and Qt moves it over its
# parent after.
placed_over_main() {
    read -r dx dy dw dh < <(geometry "$dialog")
    ((dw >= 900 && dh >= 480 &&
        dx + dw / 2 - x - form1_width / 2 <= 30 && x + form1_width / 2 - dx - dw / 2 <= 30 &&
        dy + dh / 2 - y - form1_height / 2 <= 30 && y + form1_height / 2 - dy - dh / 2 <= 30))
}
until_ok 20 placed_over_main ||
    fail "the save dialog at $dx,$dy (${dw}x${dh}) is not over the main window at $x,$y, or narrower than 900x480"
# The picture once the folder's listing has filled in: two shots in a row
# alike.
shot() { import -window root -crop "${dw}x${dh}+$(geometry "$dialog" | awk '{print $1 "+" $2}')" "$1"; }
shot "rgb:$work/shot"
until_ok 20 eval 'mv "$work/shot" "$work/shot-before" && shot "rgb:$work/shot" && cmp -s "$work/shot" "$work/shot-before"' ||
    fail "the save dialog's picture goes on changing"
shot "$out/file-dialog.png"
xdotool type --delay 10 "$work/mensaje.txt"
until_ok 10 eval '[[ $(windows | wc -l) -ge 3 ]]' || fail "the name completer did not show"
xdotool key Return
back_to_main "the save dialog"
"$cli" encrypt --raw --password-file "$work/password" "$work/carta-8bit.txt" >"$work/cli.txt"
until_ok 10 cmp -s "$work/mensaje.txt" "$work/cli.txt" ||
    fail "the saved file is not sigilano-cli's armour of the letter"
echo "saved armoured text equals sigilano-cli's ($(wc -c <"$work/cli.txt") bytes)"

# The first click after a dialog counts: it opens the open dialog.
button BitBtn3 # Abrir Archivo Encriptado
other_window "the open dialog (first click after a dialog)" >/dev/null
xdotool type --delay 10 "$work/otra.txt"
until_ok 10 eval '[[ $(windows | wc -l) -ge 3 ]]' || fail "the name completer did not show"
xdotool key Return
back_to_main "the open dialog"
# The first key after a dialog counts: Space presses the focused open
# button again. Cancelled, the box says so; closed, it gives the keyboard
# back to that button, so Space opens the dialog once more.
xdotool key space
dialog=$(other_window "the open dialog (first key after a dialog)")
# With a file dialog or a box open over it, a screen reader still finds the
# main window and its controls where they show on the screen.
[[ $accessibility == yes ]] && accessible places "$x" "$y"
xdotool key Escape
box=$(other_window "the box after a cancelled dialog" "$dialog")
[[ $accessibility == yes ]] && accessible places "$x" "$y"
# Centred with the frame the window manager gives it (none without one).
read -r bx by bw bh < <(geometry "$box")
read -r fl fr ft fb < <(xprop -id "$box" _NET_FRAME_EXTENTS | awk -F'= ' 'NF == 2 {gsub(",", "", $2); print $2; next} {print 0, 0, 0, 0}')
((bx -= fl, by -= ft, bw += fl + fr, bh += ft + fb))
((2 * bx + bw - width <= 1 && width - 2 * bx - bw <= 1 &&
    2 * by + bh - height <= 1 && height - 2 * by - bh <= 1)) ||
    fail "the box's frame at $bx,$by (${bw}x${bh}) is not centred on the ${width}x${height} screen"
xdotool key Return
back_to_main "the box"
xdotool key space
dialog=$(other_window "the open dialog (focus after a box)")
xdotool key Escape
other_window "the second box" "$dialog" >/dev/null
xdotool key Return
back_to_main "the second box"
echo "no key or click lost after the dialogs; the focus came back after the boxes"

# Dragging a title strip moves its window with the pointer, exactly, through
# the window manager's move or the program's own: the window at X,Y pressed
# at START-X,START-Y of the screen, the pointer moved by +40,+30 in steps.
# The button is held until the window stands at X+40,Y+30 (a busy program or
# window manager takes the last steps late, and one that took the move over
# after the pointer had stopped hears of it at the next step: the pointer
# steps off and back each second), then let go. Prints where the window
# comes to rest: where it is read twice in a row a fifth of a second apart.
grabbed() { /usr/bin/python3 "$(dirname "$0")/pointer-grabbed.py" "$@"; }
drag() { # WINDOW X Y START-X START-Y
    local id=$1 tx=$(($2 + 40)) ty=$(($3 + 30)) sx=$4 sy=$5 step watcher
    # A window manager's move starts where the pointer is when the program's
    # request reaches it: the pointer stays put until the move holds it (a
    # slow program, under the sanitizers on a busy machine, asks late). The
    # press itself holds the pointer for the program; the move holds the
    # keyboard as well, which the window, having the focus, hears of. Only
    # heard: a grab of our own could meet the manager's, which then gives
    # the move up.
    if [[ $window_manager == yes ]]; then
        rm -f "$work/grab"
        grabbed --watch "$id" 10 >"$work/grab" &
        watcher=$!
        until_ok 10 eval '[[ -s $work/grab ]]' || fail "the watch on $id did not start"
    fi
    xdotool mousemove "$sx" "$sy" mousedown 1
    if [[ $window_manager == yes ]]; then wait "$watcher" || true; fi
    for step in $(seq 20); do
        xdotool mousemove $((sx + step * 2)) $((sy + step * 3 / 2))
        sleep 0.05 # the pointer's pace, not a wait
    done
    for _ in $(seq 60); do
        until_ok 1 eval '[[ $(geometry "$id") == "$tx $ty "* ]]' && break
        xdotool mousemove $((sx + 39)) $((sy + 30)) mousemove $((sx + 40)) $((sy + 30))
    done
    xdotool mouseup 1
    stable() { read -r nx ny _ _ < <(geometry "$id"); sleep 0.2; [[ $(geometry "$id") == "$nx $ny "* ]]; }
    until_ok 30 stable || fail "the window goes on moving after the button is let go"
    echo "$nx $ny"
}
# Whether a window dragged from X,Y by +40,+30 came to NX,NY. The fault this
# catches throws the window hundreds of pixels away.
followed() { # X Y NX NY
    [[ $3 == $(($1 + 40)) && $4 == $(($2 + 30)) ]]
}

# The About window, for its screenshot: where a screen reader finds it and
# the main window meanwhile; dragged by its strip the first time it shows;
# closed with its own close picture.
button BitBtn5 # Información del Programa
about=$(other_window "the About window")
import -window "$about" "$out/about-window.png"
read -r ax ay _ _ < <(geometry "$about")
[[ $accessibility == yes ]] && accessible about "$ax" "$ay" "$x" "$y"
read -r nx ny < <(drag "$about" "$ax" "$ay" $((ax + 200)) $((ay + 10)))
followed "$ax" "$ay" "$nx" "$ny" ||
    fail "the About window at $ax,$ay dragged by +40,+30 came to $nx,$ny"
ax=$nx ay=$ny
click_control "$ax" "$ay" Form2 Cerrar
back_to_main "the About window"

read -r nx ny < <(drag "$window" "$x" "$y" $((x + 300)) $((y + 10)))
followed "$x" "$y" "$nx" "$ny" ||
    fail "the main window at $x,$y dragged by +40,+30 came to $nx,$ny"
echo "dragged with the pointer: the About window to $ax,$ay, the main window to $nx,$ny"

# A press of the right or the middle button on the strip ends with that
# button's release: the pointer is no longer held (a window manager's move
# holds it until it ends), and moved afterwards, over the strip and off the
# window, it leaves the window where it stands.
for pressed in 3 2; do
    xdotool mousemove $((nx + 300)) $((ny + 10)) mousedown "$pressed"
    xdotool mouseup "$pressed"
    until_ok 10 eval '! grabbed' ||
        fail "after a press of button $pressed on the strip, the pointer stays held by a move"
    for step in $(seq 10); do
        xdotool mousemove $((nx + 300 + step * 5)) $((ny + 10 + step * 5))
    done
    xdotool mousemove $((nx + 900)) $((ny + 700))
    until_ok 30 eval 'read -r wx wy _ _ < <(geometry "$window"); sleep 0.2; [[ $(geometry "$window") == "$wx $wy "* ]]' ||
        fail "the window goes on moving after button $pressed is let go"
    # shellcheck disable=SC2154 # wx and wy are read by the condition above
    [[ $wx == "$nx" && $wy == "$ny" ]] ||
        fail "after a press of button $pressed on the strip, the window at $nx,$ny followed the pointer to $wx,$wy"
done
echo "a right or middle press on the strip ends with its release: the window stays at $nx,$ny"
[[ $accessibility == yes ]] && accessible places "$nx" "$ny"

if [[ $accessibility == yes ]]; then
    /usr/bin/python3 "$(dirname "$0")/accessibility.py" "$app" close
else
    click_control "$nx" "$ny" Form1 Cerrar
fi
until_ok 10 eval '! kill -0 "$app" 2>/dev/null' || fail "the program did not end when its close picture was pressed"
status=0
wait "$app" || status=$?
[[ $status == 0 ]] || fail "exit status $status"
echo "closed with exit status 0"
left=$(find "$work/home" "$work/config" -mindepth 1)
[[ -z $left ]] || fail "the program wrote: $left"
echo "nothing written to the home or configuration folder"

unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON # the listing of /proc on the bus is slow
# Started in /proc, with the dialogs' shared settings pointing there, and in
# a folder holding a FIFO: the open dialog lists the folder it starts in.
mkdir "$work/tubos"
mkfifo "$work/tubos/tubo.txt"
printf '[FileDialog]\nlastVisited=file:///proc\n' >"$work/config/QtProject.conf"
cp "$work/config/QtProject.conf" "$work/settings-before"
for folder in /proc "$work/tubos"; do
    (cd "$folder" && exec "${own_env[@]}" "$program") &
    app=$!
    pids+=("$app")
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app" | head -1) ||
        fail "started in $folder, the window did not appear"
    until_ok 10 focused "$window" || xdotool windowactivate --sync "$window" 2>/dev/null || true
    read -r x y _ _ < <(geometry "$window")
    button BitBtn3
    dialog=$(other_window "the open dialog on $folder")
    xdotool key Escape
    other_window "the box after the dialog on $folder" "$dialog" >/dev/null
    xdotool key Return
    back_to_main "the dialog on $folder"
    click_control "$x" "$y" Form1 Cerrar
    until_ok 10 eval '! kill -0 "$app" 2>/dev/null' || fail "started in $folder, the program did not end"
    status=0
    wait "$app" || status=$?
    [[ $status == 0 ]] || fail "started in $folder: exit status $status"
done
cmp -s "$work/config/QtProject.conf" "$work/settings-before" || fail "the shared dialog settings were rewritten"
echo "started in /proc and in a folder with a FIFO: the dialogs answered at once"

# Without a session bus (a bare X server, as under xvfb-run): the program
# starts none (no dbus-launch, no dbus-daemon left behind) and writes
# nothing into its home; accessibility then simply has no bus.
mkdir "$work/nobus-home"
env -u DBUS_SESSION_BUS_ADDRESS HOME="$work/nobus-home" XDG_CONFIG_HOME="$work/config" \
    QT_QPA_PLATFORM=xcb "$program" &
app=$!
pids+=("$app")
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app" | head -1) ||
    fail "without a session bus, the window did not appear"
until_ok 10 focused "$window" || fail "without a session bus, the window did not take the keyboard"
read -r x y _ _ < <(geometry "$window")
click_control "$x" "$y" Form1 Cerrar
until_ok 10 eval '! kill -0 "$app" 2>/dev/null' || fail "without a session bus, the program did not end"
status=0
wait "$app" || status=$?
[[ $status == 0 ]] || fail "without a session bus: exit status $status"
# Whatever the program started, a bus or what starts one, is a process by
# now: a child is there before its parent can end, and any process it
# starts inherits HOME.
started=$(grep -lsz "^HOME=$work/nobus-home\$" /proc/[0-9]*/environ | cut -d/ -f3 | xargs -r ps -o pid=,args= -p || true)
# shellcheck disable=SC2046 # one process id a word
[[ -z $started ]] || { kill $(awk '{print $1}' <<<"$started") 2>/dev/null; fail "without a session bus, the program left running: $started"; }
left=$(find "$work/nobus-home" -mindepth 1)
[[ -z $left ]] || fail "without a session bus, the program wrote: $left"
! xprop -root _DBUS_SESSION_BUS_ADDRESS 2>/dev/null | grep -q '=' ||
    fail "without a session bus, one was started for the display: $(xprop -root _DBUS_SESSION_BUS_ADDRESS)"
echo "without a session bus: none started, nothing written"
echo "1 passed, 0 failed"
