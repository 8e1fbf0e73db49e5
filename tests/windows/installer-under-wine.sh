#!/bin/bash
# The installer under wine, silently (/S): both programs in Program Files,
# the Start-menu entry and the uninstaller; the installed tool on a
# known-answer vector; then the silent uninstall takes it all away again.
#
#   installer-under-wine.sh sigilano-1.0.0-setup.exe
# Variables set here are read inside the conditions evaluated from strings
# (check, until_ok), where shellcheck does not look.
# shellcheck disable=SC2034
set -uo pipefail
setup=$1
here=$(cd "$(dirname "$0")" && pwd)
run=$here/../../scripts/wine-run.sh
vectors=$here/../data/vectors
export WINEPREFIX=${WINEPREFIX:-$here/../../build/windows/wineprefix}
passed=0 failed=0
check() { # description condition
    if eval "$2"; then passed=$((passed + 1)); echo "ok: $1"; else failed=$((failed + 1)); echo "FAIL: $1"; fi
}

dir="$WINEPREFIX/drive_c/Program Files/Sigilano"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Sigilano"
rm -rf "$dir" "$menu"

"$run" "$setup" /S
status=$?
check "the silent install ends with status 0" '[[ $status == 0 ]]'
check "both programs and the uninstaller are in Program Files\\Sigilano" \
    '[[ -f $dir/Sigilano.exe && -f $dir/sigilano-cli.exe && -f $dir/desinstalar.exe ]]'
check "the Start menu has Sigilano and its uninstaller" \
    '[[ -f $menu/Sigilano.lnk && -f "$menu/Desinstalar Sigilano.lnk" ]]'
"$run" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sigilano' /v DisplayName > "$WINEPREFIX.reg.txt" 2>/dev/null
check "Windows lists it among the installed programs" 'grep -q "Sigilano" "$WINEPREFIX.reg.txt"'
rm -f "$WINEPREFIX.reg.txt"

"$run" 'C:\Program Files\Sigilano\sigilano-cli.exe' encrypt --raw \
    --password-file "$vectors/accents-crlf.password" "$vectors/accents-crlf.text" > "$WINEPREFIX.out"
check "the installed tool gives the openssl armour of a vector" 'cmp -s "$WINEPREFIX.out" "$vectors/accents-crlf.armoured"'
rm -f "$WINEPREFIX.out"

# In place (_?=); it may still hand over to a copy of itself, so the check
# waits a while for it.
"$run" 'C:\Program Files\Sigilano\desinstalar.exe' /S '_?=C:\Program Files\Sigilano'
for _ in $(seq 200); do
    [[ ! -e $dir/Sigilano.exe && ! -e $dir/sigilano-cli.exe && ! -e $menu ]] && break
    sleep 0.1
done
check "the silent uninstall removes both programs and the Start-menu entry" \
    '[[ ! -e $dir/Sigilano.exe && ! -e $dir/sigilano-cli.exe && ! -e $menu ]]'
rm -rf "$dir"

echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
