#!/bin/bash
# sigilano-cli.exe under wine, with the names and texts Windows users give
# it: names the system keeps for devices are refused as INPUT and as a
# password file and NUL takes OUTPUT as "> NUL" would.
#
#   cli-files-and-text-under-wine.sh sigilano-cli.exe
set -uo pipefail
cli=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
run=$here/../../scripts/wine-run.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
ok() { passed=$((passed + 1)); echo "ok: $1"; }
bad() { failed=$((failed + 1)); echo "FAIL: $1"; }
check() { if eval "$2"; then ok "$1"; else bad "$1"; [[ -s $work/err ]] && sed "s/^/    /" "$work/err"; fi; } # description condition
# The tool in $work, as a user in that folder runs it; never longer than a
# minute, so that a read that waits for good fails the check instead.
tool() { (cd "$work" && timeout 60 "$run" "$cli" "$@"); }
win() { echo "Z:${1//\//\\}"; } # a path of this machine as wine sees it

printf 'clave\n' > "$work/pw"
printf 'hola\r\n' > "$work/carta.txt"

# ---- Names kept for devices --------------------------------------------------
for name in aux.txt nul.txt NUL COM1; do
    tool encrypt --password-file pw "$name" salida.txt > "$work/out" 2>"$work/err"
    status=$?
    expected="sigilano-cli: Cannot open file \"$(win "$work")\\$name\". The name is reserved for the device "
    check "INPUT $name is refused, naming why, and nothing is written" \
        '[[ $status == 1 && ! -e $work/salida.txt ]] && grep -qF "$expected" "$work/err"'
done
tool encrypt --password-file aux carta.txt > "$work/out" 2>"$work/err"
status=$?
check "a password file named aux is refused" '[[ $status == 1 && ! -s $work/out ]] && grep -q "reserved for the device aux" "$work/err"'
for name in NUL nul.txt; do
    tool encrypt --password-file pw carta.txt "$name" > "$work/out" 2>"$work/err"
    status=$?
    check "OUTPUT $name takes the armour and discards it" '[[ $status == 0 && ! -s $work/out && ! -s $work/err ]] && [[ $(ls "$work") == "$(printf "carta.txt\nerr\nout\npw")" ]]'
done
tool encrypt --password-file pw no-existe.txt NUL > "$work/out" 2>"$work/err"
status=$?
check "with OUTPUT NUL an error is still an error" '[[ $status == 1 ]] && grep -q "Cannot open file" "$work/err"'
tool encrypt --password-file pw carta.txt con.txt > "$work/out" 2>"$work/err"
status=$?
check "OUTPUT con.txt is refused: the name is reserved" '[[ $status == 1 ]] && grep -q "Cannot create file \".*con.txt\". The name is reserved for the device con" "$work/err"'

echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
