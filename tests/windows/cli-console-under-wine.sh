#!/bin/bash
# sigilano-cli.exe under wine on a console: the usage, the messages and the
# decrypted text show their accented letters as letters, whatever the
# console's code page; written to a file or a pipe they stay the UTF-8 bytes
# they were. The console is wine's, on a terminal of its own (script's), in
# a UTF-8 locale.
#
#   cli-console-under-wine.sh sigilano-cli.exe
set -uo pipefail
cli=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
run=$here/../../scripts/wine-run.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
check() { # description condition
    if eval "$2"; then passed=$((passed + 1)); echo "ok: $1"
    else failed=$((failed + 1)); echo "FAIL: $1"; sed 's/^/    /' "$work/shown"; fi
}

# What the terminal shows of the tool's output: wine's console draws each
# character between cursor controls and moves over a space; those are taken
# out, the spaces put back.
on_console() { # ARGUMENTS...
    (cd "$work" && LANG=C.UTF-8 timeout 60 script -qec "$(printf '%q ' "$run" "$cli" "$@")" /dev/null < /dev/null) |
        perl -pe 's/\e\[(\d*)C/" " x ($1 || 1)/ge; s/\e\[[0-9;?]*[A-Za-z]//g; s/\r//g' > "$work/shown"
}

printf 'clave\n' > "$work/pw"
printf 'canci\xf3n\r\n' > "$work/carta.txt"
"$run" "$cli" encrypt --raw --password-file "$work/pw" "$work/carta.txt" > "$work/carta.armada"
printf 'ok \xe4\xb8\xad\n' > "$work/fuera.txt"

on_console --help
check "the usage shows its accents on a console" \
    'grep -q "también" "$work/shown" && grep -q "conversión de caracteres" "$work/shown" && ! grep -q "Ã\|├" "$work/shown"'
on_console encrypt --password-file pw fuera.txt
check "a message shows its accents and the refused character on a console" \
    'grep -q "^sigilano-cli: El carácter «中» (U+4E2D) de la línea 1, columna 4 no existe" "$work/shown"'
on_console decrypt --password-file pw carta.armada
check "the decrypted text shows its accents on a console" 'grep -qx "canción" "$work/shown"'

# Text typed at the console is read as characters, whatever the console's
# code page (wine's is 437 here, where "ñ" is byte A4, as in Spain's 850),
# and then as a UTF-8 file is: accented letters and the euro sign are
# encrypted as the 8-bit letters they are, and a character the 8-bit set
# lacks is refused with its line and column, nothing written.
typed() { # LINES OUTPUT: typed, ending with a Ctrl+Z line, into OUTPUT
    (cd "$work" && LANG=C.UTF-8 "$here/type-at-console.py" --after "Ctrl+Z" --shown "$work/typed-shown" "$1" \
        "$run" "$cli" encrypt --password-file pw - "$2" > "$work/typed-err" 2>&1)
    # shellcheck disable=SC2034 # read by the checks, in the strings they evaluate
    status=$?
    perl -pe 's/\e\[(\d*)C/" " x ($1 || 1)/ge; s/\e\[[0-9;?]*[A-Za-z]//g; s/\r//g' "$work/typed-shown" > "$work/shown"
}
typed $'Hola se\xc3\xb1or\rsegunda l\xc3\xadnea\r\xe2\x82\xac 5\r\x1a\r' escrito.armado
"$run" "$cli" decrypt --raw --password-file "$work/pw" "$work/escrito.armado" > "$work/escrito" 2>/dev/null
check "letters typed at the console are encrypted as the 8-bit letters typed" \
    '[[ $status == 0 ]] && cmp -s "$work/escrito" <(printf "Hola se\xf1or\r\nsegunda l\xednea\r\n\x80 5\r\n") ||
        { echo "    status $status, decrypted: $(od -An -c "$work/escrito" 2>/dev/null | tr -s " \n" " ")"; false; }'
typed $'uno\rdos \xe4\xb8\xad\r\x1a\r' fuera.armado
check "a character typed at the console that the set lacks is refused with its line and column" \
    '[[ $status == 1 && ! -e $work/fuera.armado ]] &&
        grep -q "^sigilano-cli: El carácter «中» (U+4E2D) de la línea 2, columna 5 no existe" "$work/shown"'

# Anywhere else, bytes as they were.
"$run" "$cli" --help > "$work/shown" 2>&1
check "the usage to a file is UTF-8 bytes" 'grep -q $'"'"'tambi\xc3\xa9n'"'"' "$work/shown"'
"$run" "$cli" decrypt --password-file "$work/pw" "$work/carta.armada" 2>&1 | cat > "$work/shown"
check "the decrypted text to a pipe is UTF-8 bytes" '[[ $(od -An -tx1 "$work/shown" | tr -d " \n") == 63616e6369c3b36e0a ]]'

echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
