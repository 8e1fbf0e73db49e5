#!/bin/bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh"
BUILD_DIR=$build "$root/scripts/build.sh" >/dev/null
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    echo "No display to show the window on. On a machine without one, try:" >&2
    echo "  xvfb-run -s '-screen 0 1280x1024x24' $build/ui/sigilano" >&2
    exit 1
fi
exec "$build/ui/sigilano"
