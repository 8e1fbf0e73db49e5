#!/bin/bash
# Large and hostile input through the real command-line tool, each with its
# result, time and peak memory:
#   - a 256 MiB message, encrypted and decrypted back (must be identical);
#   - a 10-character armour whose length field says 2^31 - 1, in both modes;
#   - 100 MiB of "A" characters as armoured text.
#
#   fuzz/hostile-inputs.sh [PATH/TO/sigilano-cli]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/cli/sigilano-cli}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'clave secreta\n' > "$work/password"

measure() { # label command... ; prints status, seconds, peak MiB
    local label=$1
    shift
    local status=0
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" || status=$?
    read -r seconds kib < "$work/time"
    printf '%-44s exit %d  %7.1f s  %6d MiB peak\n' "$label" "$status" "$seconds" $((kib / 1024))
}

head -c $((256 * 1048576)) /dev/urandom > "$work/big"
measure "encrypt --raw, 256 MiB" "$cli" encrypt --raw --password-file "$work/password" "$work/big" "$work/big.armoured"
measure "decrypt --raw, its armour" "$cli" decrypt --raw --password-file "$work/password" "$work/big.armoured" "$work/big.back"
cmp -s "$work/big" "$work/big.back" && echo "  256 MiB round trip: identical" || { echo "  256 MiB round trip: DIFFERENT"; exit 1; }
rm -f "$work/big" "$work/big.armoured" "$work/big.back"

printf '////fw==\r\n' > "$work/huge-length"
measure "decrypt --raw, length 2^31-1 in 10 characters" "$cli" decrypt --raw --password-file "$work/password" "$work/huge-length" "$work/huge.out"
echo "  output: $(stat -c %s "$work/huge.out") bytes, all zero: $(tr -d '\0' < "$work/huge.out" | wc -c | awk '{print ($1 == 0) ? "yes" : "no"}')"
rm -f "$work/huge.out"
measure "decrypt (text mode), the same" "$cli" decrypt --password-file "$work/password" "$work/huge-length" "$work/huge.text"
echo "  output: $(stat -c %s "$work/huge.text") bytes (cut at the first NUL)"

head -c $((100 * 1048576)) /dev/zero | tr '\0' 'A' > "$work/many-a"
measure "decrypt --raw, 100 MiB of A" "$cli" decrypt --raw --password-file "$work/password" "$work/many-a" "$work/many-a.out"
echo "  output: $(stat -c %s "$work/many-a.out") bytes (the length field AAAA is 0)"
