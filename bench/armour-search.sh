#!/bin/bash
# The armour search's time per MiB at 1, 2, 4 and 8 MiB (up to MAX_MIB) for
# a crafted run of lines and for ordinary quoted armour, and the ratio of the
# largest text's time to 1 MiB's: near the ratio of their sizes for a search
# that is linear in its input (8 from 1 to 8 MiB), its square for one that
# is quadratic (64).
#
#   bench/armour-search.sh [MAX_MIB]     (default 8)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench=${BUILD_DIR:-$root/build}/bench/bench_armour_search
[[ -x $bench ]] || { echo "bench/armour-search.sh: $bench is not built (scripts/build.sh)" >&2; exit 1; }
"$bench" "${1:-8}"
