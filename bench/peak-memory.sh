#!/bin/bash
# Peak resident memory of sigilano-cli from a file to a file, by GNU time,
# with the page faults each run took: `encrypt --raw` on MIB MiB of random
# bytes (64 unless given) and `decrypt --raw` on its output, against the
# target of 48 MiB; then text mode, `encrypt` and `decrypt`, on MIB MiB of
# UTF-8 lines with accented letters, against 2 x the input + 32 MiB; then
# `decrypt --raw` on texts of many short lines, where what the armour search
# and the damaged-armour description keep must be a small part of the
# input: "A" lines over 16 MiB (a whole envelope in their first six), and
# "QUFB" lines over 128 MiB with "#" after them (no armour, described), each
# against 2 x the input + 32 MiB, the text read whole and a copy.
#
#   bench/peak-memory.sh [PATH/TO/sigilano-cli] [MIB]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/cli/sigilano-cli}
mib=${2:-64}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf 'clave secreta\n' > "$work/password"
head -c $((mib * 1048576)) /dev/urandom > "$work/bytes"
# 64 bytes a line in UTF-8, so the text is exactly MIB MiB of whole lines.
line='Señor: la canción del año pasó; el niño leyó «Sigilano»'
[[ $(printf '%s\n' "$line" | wc -c) == 64 ]] || { echo "the sample line is not 64 bytes" >&2; exit 1; }
{ yes "$line" || true; } | head -n $((mib * 16384)) > "$work/text"

peak() { # prints "<MiB> MiB, <count> page faults"
    { /usr/bin/time -v "$@" 2>&1 >/dev/null || true; } | # a refusal is measured too
        awk '/Maximum resident set size/ {m = int($6 / 1024)} /Minor .*page faults/ {f = $NF}
             END {print m " MiB, " f " page faults"}'
}
run() { # label target command...
    local figure
    figure=$(peak "${@:3}")
    awk -v l="$1" -v t="$2" -v f="$figure" 'BEGIN {
        split(f, w, " "); printf "  %-20s %s  %s (target %d MiB)\n", l, f, (w[1] <= t ? "met" : "NOT MET"), t }'
}
pw=(--password-file "$work/password")
echo "peak resident memory on $mib MiB, file to file:"
run "encrypt --raw" 48 "$cli" encrypt --raw "${pw[@]}" "$work/bytes" "$work/bytes.armoured"
run "decrypt --raw" 48 "$cli" decrypt --raw "${pw[@]}" "$work/bytes.armoured" "$work/bytes.back"
text_target=$((2 * mib + 32))
run "encrypt" $text_target "$cli" encrypt "${pw[@]}" "$work/text" "$work/text.armoured"
run "decrypt" $text_target "$cli" decrypt "${pw[@]}" "$work/text.armoured" "$work/text.back"
cmp -s "$work/bytes" "$work/bytes.back" || { echo "the raw round trip changed the bytes" >&2; exit 1; }
cmp -s "$work/text" "$work/text.back" || { echo "the text round trip changed the text" >&2; exit 1; }

# Many short lines: two bytes, and five, a line.
{ yes A || true; } | head -c $((16 * 1048576)) > "$work/a-lines"
{ { yes QUFB || true; } | head -c $((128 * 1048576)); printf '#\n'; } > "$work/qufb-lines"
echo "peak resident memory on short lines, decrypt --raw, file to file:"
run "A, 16 MiB" $((2 * 16 + 32)) "$cli" decrypt --raw "${pw[@]}" "$work/a-lines" "$work/out"
run "QUFB then #, 128 MiB" $((2 * 128 + 32)) "$cli" decrypt --raw "${pw[@]}" "$work/qufb-lines" "$work/out"

# ---- Armour that is not one whole envelope, file to file --------------------
# The armour of the MIB MiB above with a line "#" after it, so that the
# search for a mail's armour reads the file a second time, whole: raw and in
# text form. No target: the figure is what that second reading costs, said in
# docs/reliability.md ("Limits that remain") and the manual page.
echo "peak resident memory, $(($(stat -c %s "$work/bytes.armoured") / 1048576)) MiB of armour and a \"#\" line after it, file to file:"
{ cat "$work/bytes.armoured"; printf '#\r\n'; } > "$work/damaged"
for mode in --raw ""; do
    figure=$(peak "$cli" decrypt $mode "${pw[@]}" "$work/damaged" "$work/damaged.out" || true) # it fails
    printf '  %-16s %s\n' "decrypt${mode:+ $mode}" "$figure"
done
