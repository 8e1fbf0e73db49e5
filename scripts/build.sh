#!/bin/bash
# Configures and builds into build/ (or $BUILD_DIR). Extra arguments go to cmake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

options=()
[[ ${CI:-} == true ]] && options+=(-DSIGILANO_WERROR=ON)
cmake -S "$root" -B "$build" "${options[@]}" "$@"
cmake --build "$build" -j "${JOBS:-$(nproc)}"
