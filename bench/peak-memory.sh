#!/bin/bash
# Peak resident memory of `sigilano-cli encrypt --raw` on a 64 MiB text and
# of `decrypt --raw` on its output, by GNU time, against the target of
# 3.5 x 64 MiB + 32 MiB, with the page faults each took.
#
#   bench/peak-memory.sh [PATH/TO/sigilano-cli] [MIB]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/cli/sigilano-cli}
mib=${2:-64}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf 'clave secreta\n' > "$work/password"
head -c $((mib * 1048576)) /dev/urandom > "$work/text"
peak() { # prints "<MiB> MiB, <count> page faults"
    /usr/bin/time -v "$@" 2>&1 >/dev/null |
        awk '/Maximum resident set size/ {m = int($6 / 1024)} /Minor .*page faults/ {f = $NF}
             END {print m " MiB, " f " page faults"}'
}
target=$(awk -v m="$mib" 'BEGIN {print int(3.5 * m + 32)}')
encrypt=$(peak "$cli" encrypt --raw --password-file "$work/password" "$work/text" "$work/armoured")
decrypt=$(peak "$cli" decrypt --raw --password-file "$work/password" "$work/armoured" "$work/back")
cmp -s "$work/text" "$work/back" || { echo "the round trip changed the text" >&2; exit 1; }
echo "peak resident memory on $mib MiB (target $target MiB): encrypt --raw $encrypt; decrypt --raw $decrypt"
