# shellcheck shell=bash
# What the window tests under wine share, sourced by them: an X server and
# a window manager of their own, wine in a prefix of the caller's choice,
# and ways to wait for what the program shows instead of sleeping and
# hoping. Sourced after setting:
#
#   probe     window-probe.exe (tests/windows/window-probe.cpp)
#   texts     window-texts.exe (what a box says)
#
# and then `start_session [WIDTH HEIGHT]`. Everything it starts is ended on
# exit.
# probe and texts are the sourcing script's; variables set here are read
# inside the conditions until_true evaluates, where shellcheck does not look.
# shellcheck disable=SC2034,SC2154
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
run=$here/../../scripts/wine-run.sh
export WINEPREFIX=${WINEPREFIX:-$here/../../build/windows/wineprefix}
work=$(mktemp -d)
app='' wm='' xvfb=''
passed=0

fail() { echo "FAIL: $*" >&2; exit 1; }
ok() { passed=$((passed + 1)); echo "ok: $*"; }

end_session() {
    [[ -n $app ]] && kill "$app" 2>/dev/null
    [[ -n $wm ]] && kill "$wm" 2>/dev/null
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
    return 0
}
trap end_session EXIT

start_session() { # [WIDTH HEIGHT]
    screen_width=${1:-1280} screen_height=${2:-1024}
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 "${screen_width}x${screen_height}x24" -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    exec 3>&-
    until_true 10 '[[ -s $work/display ]]' || fail "Xvfb did not start"
    DISPLAY=:$(cat "$work/display")
    export DISPLAY SIGILANO_WINE_DISPLAY=$DISPLAY
    # A wine server left by a test before this one has a desktop without a
    # display, which the program would join: wait until it has gone.
    wineserver -w
    openbox --config-file "$here/openbox-rc.xml" >/dev/null 2>&1 &
    wm=$!
    # Wine reads the work area once, when it first connects to the display.
    until_true 30 'xprop -root _NET_WORKAREA 2>/dev/null | grep -q ", $((screen_height - 32))"' ||
        fail "the window manager did not start"
}

# Evaluates CONDITION every tenth of a second until it holds (status 0) or
# SECONDS have passed (status 1).
until_true() { # SECONDS CONDITION
    local end=$((SECONDS + $1))
    while ((SECONDS <= end)); do
        eval "$2" && return 0
        sleep 0.1
    done
    return 1
}

# The first visible X window whose name matches REGEX, once there is one
# (within SECONDS): polled, since a search that waits can trip over a window
# that vanishes meanwhile.
find_window() { # REGEX SECONDS
    local found='' name=$1
    until_true "$2" 'found=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -1); [[ -n $found ]]' ||
        return 1
    echo "$found"
}

wine_path() { echo "Z:${1//\//\\}"; } # a path of this machine as wine sees it

probe() { "$run" "$probe" "$@" 2>/dev/null | tr -d '\r'; }
focus_is() { [[ $(probe focus TForm1) == "$1 "* ]]; } # control id
visible() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
geometry() { xwininfo -id "$1" | awk -F: '/Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2}
    /Width/ {w=$2} /Height/ {h=$2} END {gsub(/ /, "", x); gsub(/ /, "", y); gsub(/ /, "", w); gsub(/ /, "", h); print x, y, w, h}'; }

# Starts the program (arguments after it) and waits until its main window
# shows and takes the keyboard: $window, $x, $y are then its X window and
# place.
start_program() { # PROGRAM [ARGUMENT...]
    "$run" "$@" &
    app=$!
    window=$(find_window "Encriptación de Texto Segura" 90) || fail "the main window did not appear"
    until_true 60 '[[ $(probe focus TForm1) != none && -n $(probe focus TForm1) ]]' ||
        fail "the main window never took the keyboard"
    read -r x y _ _ < <(geometry "$window")
}

# Waits for the program to end, after WHAT, and checks its status.
ends_with() { # STATUS WHAT
    local status=0
    until_true 30 '! kill -0 "$app" 2>/dev/null' || fail "the program did not end $2"
    wait "$app" || status=$?
    app=
    [[ $status == "$1" ]] || fail "the program ended $2 with status $status, not $1"
}

# Ends the program through its window's close, and checks its status.
close_program() {
    "$run" "$probe" close TForm1 >/dev/null 2>&1 || xdotool windowclose "$window" 2>/dev/null
    ends_with 0 "when asked to close"
}

click() { xdotool mousemove $((x + $1)) $((y + $2)) click 1; } # in the main window

# Where the windows' table places a window or control (place, centre).
# shellcheck source=../places.sh
source "$here/../places.sh"
click_control() { # NAME: a click in the middle of the main window's control
    local at
    at=$(centre Form1 "$1") || fail "no control $1 in the table"
    click ${at% *} ${at#* }
}

# A picture of WINDOW into FILE once it has drawn what it shows: two shots
# in a row alike.
settled_shot() { # WINDOW FILE
    local shot_of=$1
    import -window "$shot_of" "rgb:$work/shot"
    until_true 20 'mv "$work/shot" "$work/shot-before" && import -window "$shot_of" "rgb:$work/shot" &&
        cmp -s "$work/shot" "$work/shot-before"' || fail "the window's picture goes on changing"
    import -window "$shot_of" "$2"
}

# Waits for the program's box (caption "Sigilano"), keeps what it says (its
# text and its button's) in $work/box, checks that its button says
# "Aceptar", and closes it with Enter.
box_says() { # WHAT
    local box
    box=$(find_window "^Sigilano$" 30) || fail "no box appeared: $1"
    until_true 20 '"$run" "$texts" Sigilano > "$work/box" 2>/dev/null && [[ $(wc -l < "$work/box") -ge 2 ]]' ||
        fail "the box could not be read: $1"
    tr -d '\r' < "$work/box" > "$work/box.txt" && mv "$work/box.txt" "$work/box"
    # Every box's one button says "Aceptar", whatever wine's language.
    grep -qx "Aceptar" "$work/box" || fail "the box's button is not \"Aceptar\": $(tr '\n' '|' < "$work/box")"
    until_true 20 'xdotool windowactivate --sync "$box" >/dev/null 2>&1; xdotool key Return; sleep 0.3; ! visible "$box"' ||
        fail "Enter did not close the box: $1"
}
