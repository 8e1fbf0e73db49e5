#!/bin/bash
# Builds the Debian package and checks it with lintian (no error allowed),
# installs it into this machine with apt-get, checks the manual pages are
# there compressed and the copyright file is in the machine-readable format,
# runs sigilano-cli from the PATH on a known vector, starts sigilano under
# Xvfb and waits for its window, then removes the package again. Needs root:
# without it the test is skipped (exit status 77).
#
#   debian-package.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
if [[ $(id -u) != 0 ]]; then
    echo "skipped: installing a package needs root"
    exit 77
fi
if dpkg-query -W -f='${Status}' sigilano 2>/dev/null | grep -q "install ok installed"; then
    echo "skipped: a sigilano package is installed already; this test would remove it"
    exit 77
fi
work=$(mktemp -d)
xvfb=
cleanup() {
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -q sigilano >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >cpack.log 2>&1) ||
    { cat "$work/cpack.log"; fail "cpack could not build the package"; }
package=$(ls "$work"/sigilano_1.0.0_*.deb 2>/dev/null | head -1)
[[ -n $package ]] || fail "no sigilano_1.0.0 package was made"
echo "built $(basename "$package")"
depends=$(dpkg-deb -f "$package" Depends)
[[ $depends == *libqt6widgets6* && $depends == *libc6* ]] || fail "dependencies not read off the binaries: '$depends'"
maintainer=$(dpkg-deb -f "$package" Maintainer)
echo "depends: $depends"
echo "maintainer: $maintainer"

# lintian, Debian's own check of a package, installed here if missing.
"$root/scripts/install-deps.sh" lintian >"$work/lintian-install.log" 2>&1 ||
    { cat "$work/lintian-install.log"; fail "lintian could not be installed"; }
lintian --tag-display-limit 0 "$package" >"$work/lintian.log" 2>&1
cat "$work/lintian.log"
if grep -q '^E: ' "$work/lintian.log"; then fail "lintian finds errors in the package"; fi
echo "lintian finds no error ($(grep -c '^W: ' "$work/lintian.log") warnings)"

DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$package" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get could not install the package"; }
[[ $(command -v sigilano-cli) == /usr/bin/sigilano-cli ]] || fail "sigilano-cli is not on the PATH"
vectors=$root/tests/data/vectors
sigilano-cli encrypt --raw --password-file "$vectors/four-lines.password" "$vectors/four-lines.text" \
    > "$work/armoured" || fail "the installed sigilano-cli failed"
cmp -s "$work/armoured" "$vectors/four-lines.armoured" || fail "the installed sigilano-cli gave another text"
echo "the installed sigilano-cli reproduces the four-line vector"
[[ -f /usr/share/applications/com.example.Sigilano.desktop ]] || fail "no desktop entry installed"
for page in sigilano sigilano-cli; do
    [[ -f /usr/share/man/man1/$page.1.gz && ! -e /usr/share/man/man1/$page.1 ]] ||
        fail "the manual page $page.1 is not installed compressed"
    MANWIDTH=80 man -P cat "$page" 2>/dev/null | grep -q "^NOMBRE" || fail "man $page shows no page"
done
copyright=/usr/share/doc/sigilano/copyright
[[ $(head -1 "$copyright" 2>/dev/null) == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
    fail "$copyright is missing or not in the machine-readable format"
echo "the manual pages are compressed and the copyright file is machine-readable"

for n in $(seq 141 190); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] || { display=:$n; break; }
done
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=$display QT_QPA_PLATFORM=xcb /usr/bin/sigilano >/dev/null 2>&1 &
app=$!
if DISPLAY=$display timeout 20 xdotool search --sync --onlyvisible --name "Encriptación de Texto Segura" >/dev/null; then
    echo "the installed sigilano shows its window"
else
    kill "$app" 2>/dev/null
    fail "the installed sigilano showed no window"
fi
kill "$app" 2>/dev/null
wait "$app" 2>/dev/null
echo "1 passed, 0 failed"
