#!/bin/bash
# Configures and builds the Linux tree into build/ (or $BUILD_DIR), with
# $JOBS compilers at once (default: one per core). Extra arguments go to
# cmake. The other builds (Windows, web, sanitizers, fuzzing) go into
# folders inside this one: see scripts/test.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
jobs=${JOBS:-$(nproc)}

command -v cmake >/dev/null || { echo "scripts/build.sh: cmake is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
options=()
[[ ${CI:-} == true ]] && options+=(-DSIGILANO_WERROR=ON)
cmake -S "$root" -B "$build" "${options[@]}" "$@"
cmake --build "$build" -j "$jobs"
