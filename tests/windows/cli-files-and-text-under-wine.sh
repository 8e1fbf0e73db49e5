#!/bin/bash
# sigilano-cli.exe under wine, with the names and texts Windows users give
# it: names the system keeps for devices are refused as INPUT and as a
# password file and NUL takes OUTPUT as "> NUL" would; a path of 300
# characters is read and written; text mode reads INPUT
# and the password file as the window loads a file, so that what Notepad
# saves (8-bit, UTF-8 with its mark, UTF-16) works.
#
#   cli-files-and-text-under-wine.sh sigilano-cli.exe
# Variables set here are read inside the conditions evaluated from strings
# (check, until_ok), where shellcheck does not look.
# shellcheck disable=SC2034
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
    expected="Cannot open file \"$(win "$work")\\$name\". The name is reserved for the device "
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

# ---- A path of 300 characters --------------------------------------------------
long=$work/$(printf 'carpeta-de-un-nombre-largo-%02d/' $(seq 10))
mkdir -p "$long"
cp "$work/carta.txt" "$work/pw" "$long"
[[ ${#long} -ge 300 ]] || bad "the long folder is only ${#long} characters"
printf 'la de antes' > "$long/armada.txt"
tool encrypt --raw --password-file "$(win "$long")pw" "$(win "$long")carta.txt" "$(win "$long")armada.txt" 2>"$work/err"
status=$?
tool encrypt --raw --password-file pw carta.txt > "$work/expected"
check "a file at a path of ${#long} characters is read and replaced" '[[ $status == 0 ]] && cmp -s "$long/armada.txt" "$work/expected"'
tool decrypt --raw --password-file "$(win "$long")pw" "$(win "$long")armada.txt" "$(win "$long")vuelta.txt" 2>"$work/err"
status=$?
check "and decrypted into a new file there" '[[ $status == 0 ]] && cmp -s "$long/vuelta.txt" "$work/carta.txt"'
rm -rf "$work/carpeta-de-un-nombre-largo-01" "$work/expected"

# ---- What Notepad saves -------------------------------------------------------
# The armour of "canción" under the password "contraseña", both 8-bit.
printf 'contrase\xf1a\n' > "$work/pw-ansi"
printf 'canci\xf3n\r\n' > "$work/carta-ansi.txt"
tool encrypt --raw --password-file pw-ansi carta-ansi.txt > "$work/expected" 2>"$work/err"
printf 'canci\xc3\xb3n\n' > "$work/carta-utf8.txt"
for input in carta-ansi.txt carta-utf8.txt; do
    tool encrypt --password-file pw-ansi "$input" > "$work/out" 2>"$work/err"
    status=$?
    check "INPUT $input is read as the window loads it" '[[ $status == 0 ]] && cmp -s "$work/out" "$work/expected"'
done
printf '\xef\xbb\xbfcontrase\xc3\xb1a\r\n' > "$work/pw-utf8-bom"
printf '\xff\xfec\0o\0n\0t\0r\0a\0s\0e\0\xf1\0a\0\r\0\n\0' > "$work/pw-utf16"
for password in pw-ansi pw-utf8-bom pw-utf16; do
    tool encrypt --password-file "$password" carta-ansi.txt > "$work/out" 2>"$work/err"
    status=$?
    check "a password file saved as $password gives the password" '[[ $status == 0 ]] && cmp -s "$work/out" "$work/expected"'
done
# U+010D is the bytes 0D 01 in UTF-16: not a line end, but a character the
# 8-bit set lacks.
printf '\xff\xfeo\0k\0\x0d\x01\r\0\n\0' > "$work/pw-fuera"
tool encrypt --password-file pw-fuera carta-ansi.txt > "$work/out" 2>"$work/err"
status=$?
check "a UTF-16 password with a character outside the set is refused, whole" \
    '[[ $status == 1 && ! -s $work/out ]] && grep -q "El password del archivo tiene un car.cter que no existe" "$work/err"'

echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
