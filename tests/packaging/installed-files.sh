#!/bin/bash
# Installs the build into a scratch prefix and checks what a Linux desktop
# reads there: the desktop entry, the AppStream metainfo, the icons and the
# manual page.
#
#   installed-files.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
passed=0 failed=0
check() { # description command...
    local what=$1
    shift
    if "$@" >"$prefix/out" 2>&1; then
        passed=$((passed + 1)); echo "ok: $what"
    else
        failed=$((failed + 1)); echo "FAIL: $what"; cat "$prefix/out"
    fi
}

cmake --install "$build" --prefix "$prefix/usr" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
share=$prefix/usr/share
check "both programs are installed" test -x "$prefix/usr/bin/sigilano" -a -x "$prefix/usr/bin/sigilano-cli"
check "desktop-file-validate accepts the desktop entry" \
    desktop-file-validate "$share/applications/com.example.Sigilano.desktop"
check "the desktop entry is in Utility;Security;" \
    grep -q -x 'Categories=Utility;Security;' "$share/applications/com.example.Sigilano.desktop"
check "the desktop entry opens a text file given to it" \
    bash -c "grep -q -x 'Exec=sigilano %f' '$share/applications/com.example.Sigilano.desktop' &&
             grep -q -x 'MimeType=text/plain;' '$share/applications/com.example.Sigilano.desktop'"
check "appstreamcli accepts the metainfo" \
    appstreamcli validate --no-net "$share/metainfo/com.example.Sigilano.metainfo.xml"
for size in 16 24 32 48 64 128 256; do
    icon=$share/icons/hicolor/${size}x${size}/apps/com.example.Sigilano.png
    check "the ${size}px icon is a ${size} x ${size} PNG" \
        bash -c "file '$icon' | grep -q 'PNG image data, $size x $size'"
done
check "the tool's manual page renders" \
    bash -c "MANWIDTH=80 man -P cat -l '$share/man/man1/sigilano-cli.1.gz' | grep -q 'sigilano-cli encrypt'"
check "the window's manual page renders" \
    bash -c "MANWIDTH=80 man -P cat -l '$share/man/man1/sigilano.1.gz' | grep -q 'sigilano --help'"
echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
