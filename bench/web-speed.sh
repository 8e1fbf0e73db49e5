#!/bin/bash
# The web page's time for 1 and 16 MiB (or the sizes given) against the Linux
# tool's on the same text, in chromium, headless (bench/web-speed.js).
# Needs the page (scripts/build-web.sh), the tool (scripts/build.sh) and the
# tests' node package (scripts/test-web.sh installs it).
#
#   bench/web-speed.sh [MIB ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
page=${SIGILANO_PAGE:-$root/build/web/sigilano.html}
cli=${SIGILANO_CLI:-$root/build/cli/sigilano-cli}
for file in "$page" "$cli" "$root/tests/web/node_modules/playwright-core"; do
    [[ -e $file ]] || { echo "missing $file: see the comment at the top of $0" >&2; exit 1; }
done
exec node "$root/bench/web-speed.js" "$page" "$cli" "$@"
