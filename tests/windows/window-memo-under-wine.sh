#!/bin/bash
# The memo of the Windows program as a user fills and undoes it, under wine
# in an X server of its own, with the mouse and the keyboard: a wrong
# password is refused in the information box with the memo kept; armour cut
# short gives what it holds, then a box says how much is missing; Ctrl+Z in
# the memo brings back the armour a wrong-password decrypt replaced where
# the message's length leaves nothing to check (and Ctrl+Z again the
# decrypted text, as the edit control redoes), and the draft a loaded file
# replaced; after an encrypt no Ctrl+Z brings the message back.
# A reply with the armour quoted, pasted with Ctrl+V, decrypts to the
# message; a letter Notepad saved as "Unicode" loads as its letters and
# encrypts as the Linux tool encrypts that file. The memo is read through
# window-probe.exe.
#
#   window-memo-under-wine.sh Sigilano.exe window-probe.exe window-texts.exe VECTORS-FOLDER LINUX-sigilano-cli
# Variables set here are read inside the conditions evaluated from strings
# (check, until_true) or by session.sh, where shellcheck does not look.
# shellcheck disable=SC2034
set -uo pipefail
program=$1 probe=$2 texts=$3 vectors=$4 cli=$5
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"
start_session

memo() { probe gettext TForm1 121; }
# The memo holds TEXT (line ends aside), now or within a few seconds.
memo_is() { # TEXT WHAT
    local want=$1
    until_true 30 '[[ $(memo) == "$want" ]]' || fail "$2: the memo holds '$(memo)'"
}
decrypt() { click_control BitBtn2; }
encrypt() { click_control BitBtn1; }
undo() { click 300 300 && xdotool key ctrl+z; } # in the memo, as a user does
password() { probe settext TForm1 120 "$1" || fail "the password field took no text"; }

armour=$(tr -d '\r' < "$vectors/four-lines.armoured")
message=$(tr -d '\r' < "$vectors/four-lines.text")

# What the Linux tool says on standard error, after its name: the same words.
tool_says() { # (the armour on standard input)
    "$cli" decrypt --password-file "$work/pw" 2>&1 >/dev/null | sed -n '1s/^sigilano-cli: //p'
}

# ---- A wrong password refused --------------------------------------------------------
start_program "$program" "$(wine_path "$vectors/four-lines.armoured")"
memo_is "$armour" "given the armour at start"
password "otra clave"
decrypt
box_says "decrypting with a wrong password"
printf 'otra clave\n' > "$work/pw"
refusal=$(tool_says < "$vectors/four-lines.armoured")
[[ -n $refusal ]] && grep -qxF "$refusal" "$work/box" || fail "the wrong password's box says: $(cat "$work/box")"
memo_is "$armour" "after the wrong password's refusal"
ok "a wrong password is refused in the information box and the memo keeps the armour"

# ---- Armour cut short: what it holds, then how much is missing -------------------------
printf 'clave\n' > "$work/pw"
head -c 300 /dev/zero | tr '\0' c | "$cli" encrypt --raw --password-file "$work/pw" | head -n 5 > "$work/cut.txt"
notice=$(tool_says < "$work/cut.txt")
[[ -n $notice ]] || fail "the Linux tool said nothing of the cut armour"
probe settext TForm1 121 "$(cat "$work/cut.txt")" || fail "the memo took no text"
password "clave"
decrypt
box=$(find_window "^Sigilano$" 30) || fail "no box after decrypting cut armour"
[[ $(memo) == "$(printf 'c%.0s' {1..224})"* ]] || fail "under the box the memo holds '$(memo)'"
box_says "decrypting cut armour"
grep -qxF "$notice" "$work/box" || fail "the cut armour's box says: $(cat "$work/box")"
ok "cut armour gives what it holds, then a box says how much is missing"

# ---- A wrong password undone, where no fill tells it apart ----------------------------
printf '%s\n' "$(cat "$vectors/four-lines.password")" > "$work/pw"
sixteens=$(printf 'Treinta y dos bytes, sin relleno' | "$cli" encrypt --raw --password-file "$work/pw" | tr -d '\r')
probe settext TForm1 121 "$sixteens" || fail "the memo took no text"
memo_is "$sixteens" "given a message of 32 bytes"
password "otra clave"
decrypt
until_true 30 '[[ $(memo) != "$sixteens" ]]' || fail "a decrypt with a wrong password left the armour"
garbage=$(memo)
undo
memo_is "$sixteens" "Ctrl+Z after a wrong-password decrypt"
xdotool key ctrl+z
memo_is "$garbage" "Ctrl+Z again (the edit control's redo)"
xdotool key ctrl+z
memo_is "$sixteens" "Ctrl+Z a third time"
ok "Ctrl+Z brings back the armour a wrong password replaced, and again the text it gave"

probe settext TForm1 121 "$(cat "$vectors/four-lines.armoured")" || fail "the memo took no text"
memo_is "$armour" "given the armour again"
password "$(cat "$vectors/four-lines.password")"
decrypt
memo_is "$message" "decrypted with the right password"
undo
memo_is "$armour" "Ctrl+Z after the right password"
xdotool key ctrl+z
memo_is "$message" "Ctrl+Z again after the right password"
ok "with the right password the message, and Ctrl+Z between it and the armour"

# ---- Encrypted, the message is gone --------------------------------------------------
encrypt
until_true 30 '[[ $(memo) == "$armour" ]]' || fail "the message did not encrypt to its armour: '$(memo)'"
# Typed after the Ctrl+Z, the mark shows once the Ctrl+Z has been handled.
undo
xdotool type --delay 60 "#"
memo_is "#$armour" "Ctrl+Z after an encrypt, then # typed"
ok "after an encrypt Ctrl+Z does not bring the message back"

# ---- A file loaded over a draft ----------------------------------------------------
probe settext TForm1 121 "" || fail "the memo took no text"
click 300 300
xdotool type --delay 60 "borrador"
memo_is "borrador" "a draft typed"
printf 'la carta equivocada\r\n' > "$work/otra.txt"
click_control BitBtn3 # Abrir Archivo Encriptado
until_true 30 'probe choose "$(wine_path "$work/otra.txt")"' || fail "no open dialog"
memo_is "la carta equivocada" "the file loaded"
undo
memo_is "borrador" "Ctrl+Z after a load"
ok "Ctrl+Z brings back the draft a loaded file replaced"

# ---- A reply quoting the armour, pasted ------------------------------------------
{
    printf 'Hola Juan,\r\n\r\nel 14 de diciembre Ana escribi\xc3\xb3:\r\n'
    # As a webmail quotes it: a quoted blank line after each line, and a
    # zero width space inside each.
    sed 's/^\(.\{9\}\)/> \1\xe2\x80\x8b/; s/\r$/\r\n> \r/' "$vectors/four-lines.armoured"
    printf '\r\n-- \r\nAna Ruiz \xf0\x9f\x98\x80\r\n'
} > "$work/respuesta.txt"
mail=$(tr -d '\r' < "$work/respuesta.txt")
probe clipboard "$(wine_path "$work/respuesta.txt")" || fail "the clipboard took no text"
probe settext TForm1 121 "" || fail "the memo took no text"
click 300 300
xdotool key ctrl+v
memo_is "$mail" "the reply pasted"
password "$(cat "$vectors/four-lines.password")"
decrypt
memo_is "$message" "the reply decrypted"
undo
memo_is "$mail" "Ctrl+Z after the reply was decrypted"
ok "a reply with the armour quoted, quoted blank lines and zero width spaces, a greeting and an emoji signature, pasted, decrypts to the message"

# ---- A letter saved as "Unicode" ---------------------------------------------------
letter='Querida Ana:\r\nEl ca\xc3\xb1\xc3\xb3n de la Pe\xc3\xb1a, a\xc3\xb1o 2026: 8 \xe2\x82\xac.\r\n'
{ printf '\xff\xfe'; printf "$letter" | iconv -f UTF-8 -t UTF-16LE; } > "$work/unicode.txt"
click_control BitBtn3
until_true 30 'probe choose "$(wine_path "$work/unicode.txt")"' || fail "no open dialog"
memo_is "$(printf "$letter" | tr -d '\r')" "the Unicode letter loaded"
password "clave"
encrypt
printf 'clave\n' > "$work/clave"
"$cli" encrypt --password-file "$work/clave" "$work/unicode.txt" > "$work/armour" ||
    fail "the Linux tool did not encrypt the letter"
memo_is "$(tr -d '\r' < "$work/armour")" "the Unicode letter encrypted"
ok "a letter saved as Unicode (FF FE) loads as its letters and encrypts as the Linux tool's"

close_program
echo "$passed passed, 0 failed"
