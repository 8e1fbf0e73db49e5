#!/bin/bash
# Builds the web page (scripts/build-web.sh) into build/web/ ($BUILD_DIR/web)
# and runs its tests, $JOBS at once (default: one per core), in Debian's
# chromium, headless, and those a recipient meets in every engine in
# firefox-esr, headless, and in WebKitGTK on an Xvfb display of their own:
# installs the browsers and the tests' node packages first (npm ci, from
# tests/web/package-lock.json). The tests compare the page's
# armour with the Linux tool's, build/cli/sigilano-cli unless
# -DSIGILANO_LINUX_CLI=... says otherwise. Extra arguments go to cmake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}/web

# The fonts stand in for the window's faces, as on the desktop. npm comes
# with some builds of node; Debian's is installed only where there is none.
"$root/scripts/install-deps.sh" chromium firefox-esr gir1.2-webkit2-4.1 python3-gi xvfb \
    fonts-dejavu-core fonts-dejavu-extra fonts-liberation
command -v npm >/dev/null || "$root/scripts/install-deps.sh" npm

"$root/scripts/build-web.sh" "$@" >/dev/null
(cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error)
ctest --test-dir "$build" --output-on-failure -j "${JOBS:-$(nproc)}"
