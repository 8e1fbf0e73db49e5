#!/bin/bash
# Long lines in the window: loads 16 MiB of ordinary lines and 16 MiB on one
# line (each in a process of its own, best of RUNS), types into each, and
# prints the figures beside the targets:
#   loading the single line <= 2 x loading the ordinary lines;
#   a keystroke afterwards <= 100 ms (at the start, the middle, the end);
#   peak memory <= the ordinary case's + 64 MiB.
#
#   bench/long-lines.sh [MIB [RUNS]]     (default 16 MiB, 3 runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench=${BUILD_DIR:-$root/build}/bench/bench_long_lines
mib=${1:-16}
runs=${2:-3}

best() { # CASE: the run with the fastest load
    local line best_line='' best_load=''
    for _ in $(seq "$runs"); do
        line=$("$bench" "$1" "$mib")
        read -r _ _ load _ <<<"$line"
        if [[ -z $best_load ]] || awk -v a="$load" -v b="$best_load" 'BEGIN {exit !(a < b)}'; then
            best_load=$load best_line=$line
        fi
    done
    echo "$best_line"
}

read -r _ _ lines_load lines_k1 lines_k2 lines_k3 _ lines_peak lines_kept < <(best lines)
read -r _ _ single_load single_k1 single_k2 single_k3 _ single_peak single_kept < <(best single)
printf '%-14s %10s %12s %12s %12s %12s %8s\n' "$mib MiB" "load ms" "key start" "key middle" \
    "key end" "peak MiB" "text"
printf '%-14s %10s %12s %12s %12s %12d %8s\n' "ordinary lines" "$lines_load" "$lines_k1" \
    "$lines_k2" "$lines_k3" $((lines_peak / 1024)) "$lines_kept"
printf '%-14s %10s %12s %12s %12s %12d %8s\n' "one line" "$single_load" "$single_k1" \
    "$single_k2" "$single_k3" $((single_peak / 1024)) "$single_kept"
awk -v sl="$single_load" -v ll="$lines_load" -v k1="$single_k1" -v k2="$single_k2" \
    -v k3="$single_k3" -v sp="$single_peak" -v lp="$lines_peak" 'BEGIN {
    ratio = sl / ll; key = k1; if (k2 > key) key = k2; if (k3 > key) key = k3
    extra = (sp - lp) / 1024
    printf "load, one line / ordinary lines: %.2f (target 2.00) %s\n", ratio, ratio <= 2 ? "met" : "NOT MET"
    printf "slowest keystroke in the one line: %.1f ms (target 100) %s\n", key, key <= 100 ? "met" : "NOT MET"
    printf "peak memory, one line - ordinary lines: %+.0f MiB (target +64) %s\n", extra, extra <= 64 ? "met" : "NOT MET"
}'
