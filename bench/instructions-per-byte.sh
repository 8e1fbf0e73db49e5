#!/bin/bash
# Marginal instructions per byte of `sigilano-cli encrypt --raw` and
# `decrypt --raw`, counted by callgrind on 64 KiB and on 1 MiB of random
# bytes, so that start-up cancels out. Exact and repeatable whatever the
# machine's load.
#
#   bench/instructions-per-byte.sh [PATH/TO/sigilano-cli]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/cli/sigilano-cli}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf 'clave secreta\n' > "$work/password"
head -c 65536 /dev/urandom > "$work/small"
head -c 1048576 /dev/urandom > "$work/large"
for size in small large; do
    "$cli" encrypt --raw --password-file "$work/password" "$work/$size" "$work/$size.armoured"
done

instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 |
        awk '/Collected/ {print $4} / I *refs:/ {gsub(",", "", $4); print $4}' | tail -1
}
marginal() { # operation input-suffix
    local small large
    small=$(instructions "$cli" "$1" --raw --password-file "$work/password" "$work/small$2" "$work/out")
    large=$(instructions "$cli" "$1" --raw --password-file "$work/password" "$work/large$2" "$work/out")
    awk -v s="$small" -v l="$large" 'BEGIN {printf "%.1f", (l - s) / (1048576 - 65536)}'
}
encrypt=$(marginal encrypt "")
decrypt=$(marginal decrypt ".armoured")
echo "marginal instructions per byte: encrypt --raw $encrypt (target 380), decrypt --raw $decrypt (target 660)"
