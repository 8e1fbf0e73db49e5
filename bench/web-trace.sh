#!/bin/bash
# Where one click of the web page goes, in chromium's trace of its threads
# (bench/web-trace.js). Needs the page (scripts/build-web.sh) and the tests'
# node package (scripts/test-web.sh installs it).
#
#   bench/web-trace.sh [SIZE] [encrypt|decrypt|floor]     (default 1M encrypt)
#
# SIGILANO_REDUCED_MOTION=1 stands the busy sign's wheel still;
# SIGILANO_TRACE_MIN_US=N shows the steps over N microseconds (default 5000).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
page=${SIGILANO_PAGE:-$root/build/web/sigilano.html}
for file in "$page" "$root/tests/web/node_modules/playwright-core"; do
    [[ -e $file ]] || { echo "missing $file: see the comment at the top of $0" >&2; exit 1; }
done
exec node "$root/bench/web-trace.js" "$page" "$@"
