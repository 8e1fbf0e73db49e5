#!/bin/bash
# Builds the known-answer vectors in vectors/ with the openssl command line,
# independently of the program's own code: the key is the password cut or
# zero-filled to 32 bytes with every group of four bytes reversed, the text is
# zero-filled to whole 16-byte blocks and encrypted with AES-256-ECB, the
# 4-byte little-endian length goes in front, and the whole is base64 in lines
# of 64 characters, each ending in CR LF.
#
# Each vector NAME has NAME.text (the 8-bit message), NAME.password (the
# password bytes, no line end) and NAME.armoured (the expected armoured text).
set -euo pipefail
cd "$(dirname "$0")/vectors"

make_vector() { # name password-bytes (printf format) text-bytes (printf format)
    local name=$1
    printf "$2" > "$name.password"
    printf "$3" > "$name.text"

    local key
    key=$(head -c 32 "$name.password" | xxd -p | tr -d '\n')
    while [ ${#key} -lt 64 ]; do key+=00; done
    key=$(echo "$key" | sed -E 's/(..)(..)(..)(..)/\4\3\2\1/g')

    local n
    n=$(stat -c %s "$name.text")
    local padded=$(( (n + 15) / 16 * 16 ))
    {
        printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((n & 255)) $((n >> 8 & 255)) $((n >> 16 & 255)) $((n >> 24 & 255)))"
        if [ "$n" -gt 0 ]; then
            { cat "$name.text"; head -c $((padded - n)) /dev/zero; } |
                openssl enc -aes-256-ecb -nopad -K "$key"
        fi
    } | base64 -w 64 | sed 's/$/\r/' > "$name.armoured"
}

make_vector empty         'secreto'  ''
make_vector one-byte      'secreto'  'A'
make_vector sixteen       'clave'    '0123456789abcdef'
make_vector seventeen     'clave'    '0123456789abcdefg'
make_vector accents-crlf  'contraseña\xf1' 'Mañana a las 8:\r\nen el café de la esquina.\r\n\xe1\xe9\xed\xf3\xfa \x80 \xff'
make_vector long-password '0123456789012345678901234567890123456789' 'La clave se corta en 32 bytes.'
make_vector exact-32      'abcdefghijklmnopqrstuvwxyz012345' 'Treinta y dos bytes justos.'
make_vector space         ' '        'Un espacio tambien es un password.'
make_vector four-lines    'sigilano' 'Este mensaje de ciento cincuenta bytes da un texto armado de cuatro lineas: 64, 64, 64 y 28 caracteres, como el ejemplo de la ventana Acerca de...!'
