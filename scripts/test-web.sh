#!/bin/bash
# Builds the web page (scripts/build-web.sh) into build/web/ ($BUILD_DIR/web)
# and runs its tests in Debian's chromium, headless, $JOBS at once (default:
# one per core): installs chromium and the tests' one node package first
# (npm ci, from tests/web/package-lock.json). The tests compare the page's
# armour with the Linux tool's, build/cli/sigilano-cli unless
# -DSIGILANO_LINUX_CLI=... says otherwise. Extra arguments go to cmake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}/web

# The fonts stand in for the window's faces, as on the desktop. npm comes
# with some builds of node; Debian's is installed only where there is none.
"$root/scripts/install-deps.sh" chromium fonts-dejavu-core fonts-dejavu-extra fonts-liberation
command -v npm >/dev/null || "$root/scripts/install-deps.sh" npm

"$root/scripts/build-web.sh" "$@" >/dev/null
(cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error)
ctest --test-dir "$build" --output-on-failure -j "${JOBS:-$(nproc)}"
