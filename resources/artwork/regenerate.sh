#!/bin/bash
# Redraws every picture in resources/ from draw-artwork.cpp.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake --build "$build" --target draw-artwork
QT_QPA_PLATFORM=offscreen "$build/resources/draw-artwork" "$root/resources"
