#!/bin/bash
# The web page's clicks on 64 KiB, 1 MiB and 16 MiB (or the sizes given:
# 64K, 4M, ...) against a bare textarea taking the same text (the floor), and
# beside the Linux tool's time, in chromium, headless (bench/web-speed.js).
# Needs the page (scripts/build-web.sh), the tool (scripts/build.sh) and the
# tests' node package (scripts/test-web.sh installs it).
#
#   bench/web-speed.sh [SIZE ...]
#
# SIGILANO_WORKERS=N gives the page N workers (default: one per core), and
# SIGILANO_BENCH_RUNS=N takes the fastest of N runs of each figure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
page=${SIGILANO_PAGE:-$root/build/web/sigilano.html}
cli=${SIGILANO_CLI:-$root/build/cli/sigilano-cli}
for file in "$page" "$cli" "$root/tests/web/node_modules/playwright-core"; do
    [[ -e $file ]] || { echo "missing $file: see the comment at the top of $0" >&2; exit 1; }
done
exec node "$root/bench/web-speed.js" "$page" "$cli" "$@"
