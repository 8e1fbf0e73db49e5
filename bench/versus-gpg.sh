#!/bin/bash
# The tool beside gpg on the same bytes, in one run: `sigilano-cli encrypt
# --raw` against `gpg -c -a` and `decrypt --raw` against `gpg -d`, file to
# file, on MIB MiB of random bytes (16 unless given). Each command runs RUNS
# times (5 unless given), the four interleaved so that a slow spell of the
# shared machine falls on all of them; the fastest run of each counts.
# Prints the times, the ratios and their targets. When bench_core is given
# (or found beside the tool), it then prints how the block work scales from
# one thread to two.
#
#   bench/versus-gpg.sh [PATH/TO/sigilano-cli] [PATH/TO/bench_core|-] [MIB] [RUNS]
#
# gpg runs with its own defaults, in a GNUPGHOME of its own made here:
# symmetric AES-128 (--s2k-cipher-algo), the passphrase turned into the key
# by iterated and salted SHA-1 with gpg-agent's calibrated count (about
# 100 ms of hashing on each side), ZLIB compression at level 6 (random bytes
# do not shrink, gpg tries anyway), an integrity check (MDC), and ASCII
# armour. The passphrase comes from a file (--batch --pinentry-mode loopback
# --passphrase-file).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/cli/sigilano-cli}
core=${2:-$(dirname "$cli")/../bench/bench_core}
mib=${3:-16}
runs=${4:-5}
command -v gpg >/dev/null || { echo "gpg is missing: scripts/install-deps.sh installs it" >&2; exit 1; }

work=$(mktemp -d)
export GNUPGHOME=$work/gnupg
mkdir -m 700 "$GNUPGHOME"
trap 'gpgconf --kill gpg-agent 2>/dev/null || true; rm -rf "$work"' EXIT

printf 'clave secreta\n' > "$work/password"
head -c $((mib * 1048576)) /dev/urandom > "$work/text"
gpg_options=(--batch --yes --quiet --pinentry-mode loopback --passphrase-file "$work/password")

now() { date +%s%N; }
declare -A best
timed() { # name command...: runs it once, keeps the fastest time in ms
    local start end ms
    start=$(now)
    "${@:2}" >/dev/null 2>"$work/err" || { echo "$1 failed:" >&2; cat "$work/err" >&2; exit 1; }
    end=$(now)
    ms=$(((end - start) / 1000000))
    if [[ -z ${best[$1]:-} || $ms -lt ${best[$1]} ]]; then best[$1]=$ms; fi
}

for ((run = 1; run <= runs; ++run)); do
    timed tool-encrypt "$cli" encrypt --raw --password-file "$work/password" "$work/text" "$work/armoured"
    timed gpg-encrypt gpg "${gpg_options[@]}" -c -a -o "$work/text.asc" "$work/text"
    timed tool-decrypt "$cli" decrypt --raw --password-file "$work/password" "$work/armoured" "$work/back"
    timed gpg-decrypt gpg "${gpg_options[@]}" -o "$work/gpg-back" -d "$work/text.asc"
done
cmp -s "$work/text" "$work/back" || { echo "the tool's round trip changed the text" >&2; exit 1; }
cmp -s "$work/text" "$work/gpg-back" || { echo "gpg's round trip changed the text" >&2; exit 1; }

ratio() { # name ours theirs target
    awk -v n="$1" -v a="$2" -v b="$3" -v t="$4" 'BEGIN {
        r = a / b
        printf "  %-8s %6d ms against gpg %6d ms: %.2f x  %s (target %.2f)\n", n, a, b, r,
               (r <= t ? "met" : "NOT MET"), t }'
}
echo "sigilano-cli --raw and gpg on $mib MiB of random bytes, file to file, fastest of $runs runs ($(nproc) cores):"
ratio encrypt "${best[tool-encrypt]}" "${best[gpg-encrypt]}" 0.9
ratio decrypt "${best[tool-decrypt]}" "${best[gpg-decrypt]}" 1.2

if [[ $core != - && -x $core ]]; then
    echo
    "$core" --benchmark_filter='BM_(Encrypt|Decrypt)Blocks' 2>/dev/null | sed -n '/^The block work/,/^$/p'
fi
