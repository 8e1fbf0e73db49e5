#!/bin/bash
# The installer over a running copy of the program, under wine in an X
# server of its own: silently it fails with status 2 and leaves the running
# program's files as they were; interactively it asks, in Spanish with
# Spanish buttons, to close the program, stays until it is closed, and then
# installs, offering the folder of the first install. The uninstaller over
# the running program does the same: silently status 2 and nothing removed,
# interactively the same page; the quiet uninstall command as registered
# does the same, and with the program closed removes the programs, the
# shortcuts and the entry before it ends with status 0, and its own file and
# the folder once it has ended. The uninstall entry names the publisher and
# the size; the pages show the program's own pictures. The installer's pages are read and
# pressed through window-probe.exe.
#
#   installer-running-under-wine.sh setup.exe window-probe.exe window-texts.exe SCREENSHOT-PREFIX
# Variables set here are read inside the conditions evaluated from strings
# (check, until_true) or by session.sh, where shellcheck does not look.
# shellcheck disable=SC2034
set -uo pipefail
setup=$1 probe=$2 texts=$3 shots=$4
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"
resources=$here/../../resources
start_session

dir="$WINEPREFIX/drive_c/Program Files/Sigilano"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sigilano'
installed='C:\Program Files\Sigilano\Sigilano.exe'
installer_says() { probe texts "#32770" > "$work/page" && grep -qF "$1" "$work/page"; }
press() { # CAPTION: once the installer's page shows a button so captioned
    local caption=$1
    until_true 60 'probe press "#32770" "$caption"' || fail "no button '$caption' on the page: $(cat "$work/page")"
}

"$run" "$setup" /S || fail "the first silent install failed"
"$run" reg query "$key" > "$work/entry" 2>/dev/null
grep -q 'Publisher.*REG_SZ.*Equipo de desarrollo de Sigilano' "$work/entry" ||
    fail "the uninstall entry names no publisher: $(tr -d '\r' < "$work/entry")"
size=$(tr -d '\r' < "$work/entry" | awk '/EstimatedSize/ {print $3}')
bytes=$(du -sb "$dir" | cut -f1)
[[ -n $size ]] && (( size * 1024 * 10 >= bytes * 9 && size * 1024 <= bytes )) ||
    fail "the uninstall entry's size is '$size' KiB for $(du -sb "$dir" | cut -f1) bytes"
ok "the uninstall entry names the publisher and the size ($((size)) KiB)"

# Silently over the running program: status 2, its files untouched.
start_program "$installed"
cp "$dir/Sigilano.exe" "$work/before.exe"
touch -d '2001-01-01' "$dir/sigilano-cli.exe"
"$run" "$setup" /S
status=$?
[[ $status == 2 ]] || fail "the silent install over the running program ended with status $status, not 2"
[[ $(stat -c %Y "$dir/sigilano-cli.exe") == $(date -d 2001-01-01 +%s) ]] && cmp -s "$dir/Sigilano.exe" "$work/before.exe" ||
    fail "the silent install over the running program changed its files"
kill -0 "$app" 2>/dev/null || fail "the running program ended"
ok "silently over the running program the install fails with status 2 and writes nothing"

# Interactively: the page that asks to close it, in Spanish, with the
# program's pictures; it stays until the program is closed.
"$run" "$setup" &
installer=$!
until_true 60 'installer_says "Bienvenido al Asistente de Instalación de Sigilano"' || fail "no welcome page"
# The pictures the pages show, as the installer unpacked them for itself
# (the newest, should an earlier run have left some).
newest() { find "$WINEPREFIX/drive_c/users" -path '*/Temp/ns*.tmp/*' -name "$1" -printf '%T@ %p\n' 2>/dev/null | sort -n | tail -1 | cut -d' ' -f2-; }
cmp -s "$(newest modern-wizard.bmp)" "$resources/instalador-lateral.bmp" &&
    cmp -s "$(newest modern-header.bmp)" "$resources/instalador-cabecera.bmp" ||
    fail "the pages show other pictures than the program's: $(newest 'modern-*.bmp')"
import -window "$(find_window "^Instalación de Sigilano$" 10)" "$shots-welcome.png"
ok "the installer's pages show the program's own pictures"
press "Siguiente >"
until_true 60 'installer_says "Sigilano está abierto"' || fail "no page asks to close the program: $(cat "$work/page")"
grep -qx "Reintentar" <(tr -d '&' < "$work/page") && grep -qx "Cancelar" "$work/page" ||
    fail "the page's buttons are not Reintentar and Cancelar: $(cat "$work/page")"
import -window "$(find_window "^Instalación de Sigilano$" 10)" "$shots-running.png"
press "Reintentar"
until_true 30 'installer_says "Sigilano sigue abierto"' || fail "Reintentar went on with the program running"
ok "interactively the installer asks, in Spanish, to close the program, and waits"
"$run" "$probe" close TForm1
until_true 30 '! kill -0 "$app" 2>/dev/null' || fail "the program did not end"
wait "$app"
app=
press "Reintentar"
# A second install offers the folder of the first, as it was written.
until_true 60 'installer_says "C:\Program Files\Sigilano"' || fail "no page offers the folder: $(cat "$work/page")"
grep -qxF 'C:\Program Files\Sigilano' "$work/page" ||
    fail "the folder offered is not 'C:\Program Files\Sigilano': $(grep -F 'C:\' "$work/page")"
ok "the second install offers the first one's folder, with no backslash at its end"
press "Instalar"
until_true 120 'installer_says "Completando el Asistente de Instalación de Sigilano"' ||
    fail "the install did not finish: $(cat "$work/page")"
press "Terminar"
status=0
until_true 30 '! kill -0 "$installer" 2>/dev/null' || fail "the installer did not end"
wait "$installer" || status=$?
[[ $status == 0 ]] || fail "the interactive install ended with status $status"
[[ $(stat -c %Y "$dir/sigilano-cli.exe") != $(date -d 2001-01-01 +%s) ]] || fail "the files were not replaced"
ok "once the program is closed, Reintentar goes on and the install replaces it"

# Uninstalling over the running program (in place, as the copy of itself
# the uninstaller starts does): silently, status 2 and nothing removed;
# interactively, the same page as the install's, and once the program is
# closed Reintentar goes on and everything goes.
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Sigilano"
uninstaller='C:\Program Files\Sigilano\desinstalar.exe'
in_place='_?=C:\Program Files\Sigilano'
all_there() {
    [[ -f $dir/Sigilano.exe && -f $dir/sigilano-cli.exe && -f $dir/desinstalar.exe &&
        -f $menu/Sigilano.lnk && -f "$menu/Desinstalar Sigilano.lnk" ]] &&
        "$run" reg query "$key" /v DisplayName >/dev/null 2>&1
}
all_there || fail "the install left out a file or the uninstall entry"
# The command a software manager runs to uninstall silently, exactly as it
# is registered: over the running program its status is 2 and nothing goes.
quiet=$("$run" reg query "$key" /v QuietUninstallString 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *QuietUninstallString *REG_SZ *//p')
[[ -n $quiet ]] || fail "the uninstall entry has no QuietUninstallString"
start_program "$installed"
status=0
"$run" "$probe" run "$quiet" || status=$?
[[ $status == 2 ]] || fail "the registered quiet uninstall ($quiet) over the running program ended with status $status, not 2"
all_there || fail "the registered quiet uninstall over the running program removed something"
ok "the registered quiet uninstall over the running program fails with status 2 and removes nothing"
status=0
"$run" "$probe" run "\"$uninstaller\" /S $in_place" || status=$?
[[ $status == 2 ]] || fail "the silent uninstall over the running program ended with status $status, not 2"
all_there || fail "the silent uninstall over the running program removed something"
kill -0 "$app" 2>/dev/null || fail "the running program ended"
ok "silently over the running program the uninstall fails with status 2 and removes nothing"
# The tool's file is held as the window's is: sigilano-cli.exe reading a pipe
# that this script keeps open (the window closed first, so that only the
# tool runs; what is started meanwhile does not inherit the pipe's end).
close_program
mkfifo "$work/cli-in"
printf 'clave\n' >"$work/cli-password"
exec 7<>"$work/cli-in"
"$run" 'C:\Program Files\Sigilano\sigilano-cli.exe' encrypt --raw --password-file "Z:$work/cli-password" \
    <"$work/cli-in" >"$work/cli-out" 2>&1 7>&- &
app=$! # so that a failure ends it, which would otherwise wait for the pipe's end
# Running once wine has mapped its file.
until_true 60 'grep -qs "Sigilano/sigilano-cli.exe" /proc/[0-9]*/maps' || fail "sigilano-cli.exe did not start"
status=0
"$run" "$probe" run "\"$uninstaller\" /S $in_place" 7>&- || status=$?
[[ $status == 2 ]] || fail "the silent uninstall over the running tool ended with status $status, not 2"
all_there || fail "the silent uninstall over the running tool removed something"
status=0
"$run" "$setup" /S 7>&- || status=$?
[[ $status == 2 ]] || fail "the silent install over the running tool ended with status $status, not 2"
exec 7>&- # the pipe's end: the tool encrypts the empty text and ends
status=0
until_true 30 '! kill -0 "$app" 2>/dev/null' || fail "the tool did not end"
wait "$app" || status=$?
app=
[[ $status == 0 ]] || fail "the tool ended with status $status: $(cat "$work/cli-out")"
ok "silently over the running tool alone the uninstall and the install fail with status 2"
start_program "$installed"
"$run" "$probe" run "\"$uninstaller\" $in_place" &
uninstall=$!
until_true 60 'installer_says "Sigilano está abierto"' || fail "no uninstall page asks to close the program: $(cat "$work/page")"
grep -q "desinstalación" "$work/page" && grep -qx "Reintentar" <(tr -d '&' < "$work/page") &&
    grep -qx "Cancelar" "$work/page" ||
    fail "the uninstall page is not in Spanish with Reintentar and Cancelar: $(cat "$work/page")"
press "Reintentar"
until_true 30 'installer_says "Sigilano sigue abierto"' || fail "Reintentar went on uninstalling with the program running"
all_there || fail "the uninstall page removed something with the program running"
"$run" "$probe" close TForm1
until_true 30 '! kill -0 "$app" 2>/dev/null' || fail "the program did not end"
wait "$app"
app=
press "Reintentar"
press "Desinstalar"
until_true 120 'installer_says "Desinstalación Completada"' || fail "the uninstall did not finish: $(cat "$work/page")"
press "Cerrar"
status=0
until_true 30 '! kill -0 "$uninstall" 2>/dev/null' || fail "the uninstaller did not end"
wait "$uninstall" || status=$?
[[ $status == 0 ]] || fail "the interactive uninstall ended with status $status"
[[ ! -e $dir/Sigilano.exe && ! -e $dir/sigilano-cli.exe && ! -e $menu ]] &&
    ! "$run" reg query "$key" /v DisplayName >/dev/null 2>&1 ||
    fail "the uninstall left: $(ls "$dir" "$menu" 2>&1 | tr '\n' ' ')"
ok "interactively the uninstaller asks, in Spanish, to close the program, waits, then removes it"
rm -rf "$dir"

# With the program closed, the registered quiet command removes everything,
# the uninstaller and the folder too, before it ends with status 0.
"$run" "$setup" /S || fail "the silent install after the uninstall failed"
all_there || fail "the silent install left out a file or the uninstall entry"
status=0
"$run" "$probe" run "$quiet" || status=$?
[[ $status == 0 ]] || fail "the registered quiet uninstall ended with status $status"
[[ ! -e $dir/Sigilano.exe && ! -e $dir/sigilano-cli.exe && ! -e $menu ]] &&
    ! "$run" reg query "$key" /v DisplayName >/dev/null 2>&1 ||
    fail "the registered quiet uninstall ended with status 0 and left: $(ls "$dir" "$menu" 2>&1 | tr '\n' ' ')"
# The uninstaller's own file, which cannot go while it runs, goes with the
# folder once it has ended.
until_true 60 '[[ ! -e $dir ]]' || fail "the registered quiet uninstall left: $(ls "$dir" 2>&1 | tr '\n' ' ')"
ok "the registered quiet uninstall removes the programs, the shortcuts and the entry before it ends with status 0, its own file and the folder after"
echo "$passed passed, 0 failed"
