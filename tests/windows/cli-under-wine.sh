#!/bin/bash
# sigilano-cli.exe under wine: the known-answer vectors made with openssl,
# text mode, the password's sources (the console among them), names outside
# every 8-bit code page, files that are replaced whole or not at all (a full
# disk among them), and files taken a piece at a time.
#
#   cli-under-wine.sh sigilano-cli.exe
set -uo pipefail
cli=$1
here=$(cd "$(dirname "$0")" && pwd)
run=$here/../../scripts/wine-run.sh
vectors=$here/../data/vectors
work=$(mktemp -d)
trap 'umount "$work/lleno" 2>/dev/null; rm -rf "$work"' EXIT
passed=0 failed=0
ok() { passed=$((passed + 1)); echo "ok: $1"; }
bad() { failed=$((failed + 1)); echo "FAIL: $1"; }
# A failure shows the last status and standard error, if any.
check() { if eval "$2"; then ok "$1"; else bad "$1 (last status ${status:-none})"; [[ -s $work/err ]] && sed "s/^/    /" "$work/err"; fi; } # description condition
tool() { "$run" "$cli" "$@"; } # status, stdout and stderr as the tool left them

for name in empty one-byte sixteen seventeen accents-crlf long-password exact-32 space four-lines; do
    tool encrypt --raw --password-file "$vectors/$name.password" "$vectors/$name.text" > "$work/out" 2>"$work/err"
    status=$?
    check "vector $name encrypts to the openssl armour" '[[ $status == 0 ]] && cmp -s "$work/out" "$vectors/$name.armoured"'
    tool decrypt --raw --password-file "$vectors/$name.password" < "$vectors/$name.armoured" > "$work/out" 2>"$work/err"
    status=$?
    check "vector $name decrypts from standard input" '[[ $status == 0 ]] && cmp -s "$work/out" "$vectors/$name.text"'
done

# Text mode: UTF-8 in, Windows-1252 with CR LF encrypted; back as UTF-8 with LF.
printf 'clave\r\n' > "$work/pw"
printf 'Se\xc3\xb1or\nma\xc3\xb1ana\n' | tool encrypt --password-file "$work/pw" > "$work/text.armoured"
printf 'Se\xf1or\r\nma\xf1ana\r\n' > "$work/ansi"
printf 'clave\n' > "$work/pw-lf"
tool encrypt --raw --password-file "$work/pw-lf" "$work/ansi" > "$work/ansi.armoured"
check "text mode encrypts the 8-bit letter with CR LF (password line ends in CR LF)" 'cmp -s "$work/text.armoured" "$work/ansi.armoured"'
tool decrypt --password-file "$work/pw" "$work/text.armoured" > "$work/back"
check "text mode decrypts to UTF-8 with LF" '[[ $(od -An -tx1 "$work/back" | tr -d " \n") == 5365c3b16f720a6d61c3b1616e610a ]]'
printf 'ok \xe4\xb8\xad' | tool encrypt --password-file "$work/pw" > "$work/out" 2>"$work/err"
status=$?
check "a character outside the set is refused, naming it" '[[ $status == 1 && ! -s $work/out ]] && grep -q "U+4E2D" "$work/err"'

# The password.
printf '\n' > "$work/empty"
tool encrypt --raw --password-file "$work/empty" "$work/ansi" > "$work/out" 2>"$work/err"
status=$?
check "an empty password is refused" '[[ $status == 1 && ! -s $work/out ]] && grep -q "Se requiere de un password para continuar" "$work/err"'
tool encrypt --password clave "$work/ansi" > "$work/out" 2>"$work/err"
status=$?
check "a password as an argument is a usage error" '[[ $status == 2 && ! -s $work/out ]]'
tool encrypt --raw "$work/ansi" < /dev/null > "$work/out" 2>"$work/err"
status=$?
check "without a console to ask on, the tool says so" '[[ $status == 1 && ! -s $work/out ]] && grep -qx "sigilano-cli: no hay terminal donde pedir el password; use --password-file ARCHIVO" <(tr -d "\r" < "$work/err")'
# Typed at the console, the password ends where the line does: the CR of
# the Enter key is no part of it. Encrypting asks for it twice (the line is
# typed again until the command ends).
"$here/type-at-console.py" $'clave\r' "$run" "$cli" encrypt --raw "$work/ansi" "$work/typed.armoured" > "$work/err" 2>&1
status=$?
check "a password typed at the console has no CR" '[[ $status == 0 ]] && cmp -s "$work/typed.armoured" "$work/ansi.armoured"'
# Encrypting asks twice, and writes nothing when the two differ.
"$here/type-at-console.py" --then $'calve\r' $'clave\r' "$run" "$cli" encrypt --raw "$work/ansi" "$work/typo.armoured" > "$work/err" 2>&1
status=$?
check "two passwords typed that differ are refused and nothing is written" \
    '[[ $status == 1 && ! -e $work/typo.armoured ]]'
# Text typed at the console ends at a line that begins with Ctrl+Z (byte
# 26), which the console may hand on as it is: the lines before are the
# text, the Ctrl+Z line is no part of it.
printf 'clave\n' > "$work/clave"
"$here/type-at-console.py" --after "Ctrl+Z" $'uno\rdos\r\x1a\r' "$run" "$cli" encrypt --raw --password-file "$work/clave" - "$work/typed-text.armoured" > "$work/err" 2>&1
status=$?
tool decrypt --raw --password-file "$work/clave" "$work/typed-text.armoured" > "$work/out" 2>/dev/null
check "text typed at the console ends at a line that begins with Ctrl+Z" \
    '[[ $status == 0 ]] && cmp -s "$work/out" <(printf "uno\r\ndos\r\n")'

# Names and files: UTF-8 arguments reach the file through the wide API.
name=$'carta \xe4\xb8\xad \xd0\x96.txt'
cp "$work/ansi" "$work/$name"
tool encrypt --raw --password-file "$work/pw-lf" "$work/$name" "$work/$name.armoured" 2>"$work/err"
status=$?
check "a name outside every 8-bit code page is read and written" '[[ $status == 0 ]] && cmp -s "$work/$name.armoured" "$work/ansi.armoured"'
printf 'la salida de antes' > "$work/kept"
tool decrypt --raw --password-file "$work/pw-lf" "$work/missing" "$work/kept" 2>"$work/err"
status=$?
check "a failure writes nothing and keeps the old output" '[[ $status == 1 && $(cat "$work/kept") == "la salida de antes" ]] && grep -q "Cannot open file" "$work/err"'
tool encrypt --raw --password-file "$work/pw-lf" "$work/ansi" "$work/kept" 2>"$work/err"
check "the output file is replaced whole, nothing left beside it" 'cmp -s "$work/kept" "$work/ansi.armoured" && [[ $(ls "$work" | grep -c "^kept") == 1 ]]'

# A save onto a full disk fails once its temporary exists: the old file
# stays as it was and no temporary is left beside it. On a 64 KiB file
# system of its own, where this may mount one (as root).
mkdir "$work/lleno"
if mount -t tmpfs -o size=64k tmpfs "$work/lleno" 2>/dev/null; then
    printf 'la carta de antes' > "$work/lleno/carta.txt"
    head -c 200000 /dev/zero | tr '\0' x > "$work/grande"
    tool encrypt --raw --password-file "$work/pw-lf" "$work/grande" "$work/lleno/carta.txt" 2>"$work/err"
    status=$?
    check "a save onto a full disk fails, keeps the old file and leaves no temporary" '[[ $status == 1 && $(cat "$work/lleno/carta.txt") == "la carta de antes" && $(ls -A "$work/lleno") == carta.txt ]] && grep -q "Stream write error" "$work/err"'
    umount "$work/lleno"
else
    echo "skip: a save onto a full disk (cannot mount a small tmpfs here)"
fi

# From a file into a file the tool goes a piece at a time (3 MiB of message,
# 4 MiB of armour): the same bytes as the whole text through standard input
# and output, and a fault found only in the last piece still leaves the old
# output whole and nothing beside it.
head -c $((7 * 1048576 + 5)) /dev/urandom > "$work/big"
tool encrypt --raw --password-file "$work/pw-lf" - < "$work/big" > "$work/big.whole" 2>"$work/err"
tool encrypt --raw --password-file "$work/pw-lf" "$work/big" "$work/big.armoured" 2>"$work/err"
status=$?
check "file to file in pieces encrypts as the whole text does" '[[ $status == 0 ]] && cmp -s "$work/big.armoured" "$work/big.whole"'
tool decrypt --raw --password-file "$work/pw-lf" "$work/big.armoured" "$work/big.back" 2>"$work/err"
status=$?
check "file to file in pieces decrypts back" '[[ $status == 0 ]] && cmp -s "$work/big.back" "$work/big"'
# A character that is no base64 digit in the armour's last line: no whole
# armour is left to be found in it.
sed '$ s/^\(.\)/#/' "$work/big.armoured" > "$work/big.damaged"
printf 'la salida de antes' > "$work/kept"
tool decrypt --raw --password-file "$work/pw-lf" "$work/big.damaged" "$work/kept" 2>"$work/err"
status=$?
check "a fault in the last piece keeps the old output, nothing beside it" '[[ $status == 1 && $(cat "$work/kept") == "la salida de antes" && $(ls "$work" | grep -c "^kept") == 1 ]] && grep -q "Stream read error" "$work/err"'
seq 400000 | sed 's/^/l\xc3\xadnea /' > "$work/lines" # 5 MiB of UTF-8 lines
tool encrypt --password-file "$work/pw" "$work/lines" "$work/lines.armoured" 2>"$work/err" &&
    tool decrypt --password-file "$work/pw" "$work/lines.armoured" "$work/lines.back" 2>"$work/err"
status=$?
check "text mode file to file in pieces comes back as it was" '[[ $status == 0 ]] && cmp -s "$work/lines.back" "$work/lines"'

tool encrypt --raw --password-file "$work/pw-lf" "$work/ansi" >&- 2>"$work/err"
status=$?
check "with its standard output closed, the tool reports a write error" '[[ $status == 1 ]] && grep -q "Stream write error" "$work/err"'

# A crash ending the program on the spot, with no post-mortem debugger, is
# checked on the running window (window-under-wine.sh): the tool takes the
# same first step, and its INPUT can no longer be the pipe crash.exe serves,
# since what is not a file on a disk is refused.

echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
