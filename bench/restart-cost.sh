#!/bin/bash
# What the restart with the huge-page tunable costs at start-up: the time
# from the program's first start to its second, as strace sees the two
# execve calls, in five starts on the offscreen platform.
#
#   bench/restart-cost.sh [PATH/TO/sigilano]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/ui/sigilano}
command -v strace >/dev/null || { echo "needs strace (apt-get install strace)" >&2; exit 1; }
for _ in 1 2 3 4 5; do
    # The program runs on until the timeout ends it.
    { QT_QPA_PLATFORM=offscreen timeout 2 strace --seccomp-bpf -f -ttt -e trace=execve "$program" 2>&1 || true; } |
        awk '/execve\(/ {t[n++] = $1} END {if (n >= 2) printf "%.1f\n", (t[1] - t[0]) * 1000}'
done | sort -n | awk '{v[NR] = $1} END {printf "restart at start-up: %.1f ms (fastest of %d), %.1f ms (median)\n", v[1], NR, v[int((NR + 1) / 2)]}'
