#!/bin/bash
# Runs a Windows program under wine in the build's own wine prefix
# ($WINEPREFIX, or build/windows/wineprefix), which it makes on first use.
# Without a display unless the caller gives one. Exits with the program's
# status.
#
#   wine-run.sh PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-${BUILD_DIR:-$root/build}/windows/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono, no Gecko: nothing here needs them, and asking for them would stop
# the first start with a download prompt.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEARCH=win64
[[ -n ${SIGILANO_WINE_DISPLAY:-} ]] && export DISPLAY=$SIGILANO_WINE_DISPLAY || unset DISPLAY

# Wine's own fonts (fonts-wine: Tahoma, MS Sans Serif, ...) stand in for
# Windows' in the prefix's font folder, from which wine loads every font:
# Debian's wine does not find them where they are installed, and would draw
# "Tahoma" in another face.
fonts=/usr/share/wine/fonts
if [[ ! -f $WINEPREFIX/system.reg || ! -f $WINEPREFIX/drive_c/windows/Fonts/tahoma.ttf ]]; then
    mkdir -p "$WINEPREFIX"
    # Several tests may start at once; one makes the prefix, the others wait.
    (
        flock 9
        [[ -f $WINEPREFIX/system.reg ]] || { wineboot -i >/dev/null 2>&1; wineserver -w; }
        [[ -f $WINEPREFIX/drive_c/windows/Fonts/tahoma.ttf ]] ||
            cp "$fonts"/*.ttf "$fonts"/*.fon "$WINEPREFIX/drive_c/windows/Fonts/"
    ) 9>"$WINEPREFIX.lock"
fi
exec wine "$@"
