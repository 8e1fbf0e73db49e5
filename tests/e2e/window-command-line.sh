#!/bin/bash
# The window's command line: --help and --version print and end with status
# 0 before any display is needed; a second file, or an option it does not
# know, is refused on standard error with the usage and status 2, and no
# window opens. Where there is no display, or the one named does not open,
# the program says so in one Spanish line naming it, with status 1.
#
#   window-command-line.sh PATH/TO/sigilano
# Variables set here are read inside the conditions evaluated from strings
# (check, until_ok), where shellcheck does not look.
# shellcheck disable=SC2034
set -uo pipefail
program=$1
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

passed=0 failed=0
check() { # description command...
    local what=$1
    shift
    if "$@"; then
        passed=$((passed + 1)); echo "ok: $what"
    else
        failed=$((failed + 1)); echo "FAIL: $what"
        echo "  status $status; stdout: $(head -c 300 "$work/out")"
        echo "  stderr: $(head -c 300 "$work/err")"
    fi
}
# run ENV... -- ARGS...: the program under `timeout`, so a window that opens
# ends as status 124 instead of hanging the test.
run() {
    local env=()
    while [[ $1 != -- ]]; do env+=("$1"); shift; done
    shift
    status=0
    (cd "$work" && env "${env[@]}" timeout 20 "$program" "$@" >"$work/out" 2>"$work/err") || status=$?
}
usage_first_line="Uso: sigilano [ARCHIVO]"

# No display of any kind: a program that built its application first would
# stop there.
no_display=(-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
for option in --help -h; do
    run "${no_display[@]}" -- "$option"
    check "$option prints the usage on standard output, status 0, with no display" \
        eval '[[ $status == 0 && $(head -1 "$work/out") == "$usage_first_line" && ! -s $work/err ]]'
done
run "${no_display[@]}" -- a.txt --help
check "--help after a file prints the usage too" eval '[[ $status == 0 && -s $work/out ]]'
run "${no_display[@]}" -- --version
check "--version prints the version, status 0, with no display" \
    eval '[[ $status == 0 && $(cat "$work/out") == "sigilano $SIGILANO_VERSION" && ! -s $work/err ]]'

printf 'uno' >"$work/a.txt"
printf 'dos' >"$work/b.txt"
mkdir -m 700 "$work/runtime"
offscreen=(-u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen HOME="$work" XDG_RUNTIME_DIR="$work/runtime")
run "${offscreen[@]}" -- a.txt b.txt
check "a second file is refused: usage on standard error, status 2, no window" \
    eval '[[ $status == 2 && ! -s $work/out && $(head -1 "$work/err") == "sigilano: "*"b.txt"* &&
            $(grep -cxF "$usage_first_line" "$work/err") == 1 ]]'
run "${offscreen[@]}" -- --frobnicate
check "an unknown option is refused the same way" \
    eval '[[ $status == 2 && $(head -1 "$work/err") == "sigilano: "*"--frobnicate"* ]]'
# The same refusals with no display at all: they come before Qt looks for
# one. Each case: the arguments, and what the first line of standard error
# names. A Qt option's value is not a file; a Qt option that needs a value
# and has none is refused too.
while IFS='|' read -r arguments named; do
    read -ra words <<<"$arguments"
    run "${no_display[@]}" -- "${words[@]}"
    check "with no display, '$arguments' is refused: usage on standard error, status 2" \
        eval '[[ $status == 2 && ! -s $work/out && $(head -1 "$work/err") == "sigilano: "*"$named"* &&
                $(grep -cxF "$usage_first_line" "$work/err") == 1 ]]'
done <<'CASES'
--bogus|--bogus
a.txt b.txt|b.txt
-platform|-platform
a.txt -platform|-platform
-platform offscreen a.txt b.txt|b.txt
--platform offscreen -reverse --bogus|--bogus
CASES
# No display to show the windows on: one line naming the display, status 1
# (not Qt's English lines and an abort). A display number no X server has.
absent=:$(( 5000 + RANDOM % 1000 ))
while [[ -e /tmp/.X11-unix/X${absent#:} ]]; do absent=:$(( ${absent#:} + 1 )); done
while IFS='|' read -r environment arguments line; do
    read -ra settings <<<"${environment//ABSENT/$absent}"
    read -ra words <<<"${arguments//ABSENT/$absent}"
    line=${line//ABSENT/$absent}
    run "${settings[@]}" -- "${words[@]}"
    check "with '$environment' and '$arguments', one line naming the display, status 1" \
        eval '[[ $status == 1 && ! -s $work/out && $(cat "$work/err") == "sigilano: $line" ]]'
done <<'CASES'
-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM||no hay pantalla (ni DISPLAY ni WAYLAND_DISPLAY): las ventanas no se pueden crear
-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM|a.txt|no hay pantalla (ni DISPLAY ni WAYLAND_DISPLAY): las ventanas no se pueden crear
-u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=ABSENT||no se puede abrir la pantalla «ABSENT»: las ventanas no se pueden crear
-u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=ABSENT|a.txt|no se puede abrir la pantalla «ABSENT»: las ventanas no se pueden crear
-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM|-display ABSENT a.txt|no se puede abrir la pantalla «ABSENT»: las ventanas no se pueden crear
CASES
echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
