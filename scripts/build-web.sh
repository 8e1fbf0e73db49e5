#!/bin/bash
# Builds the web page with Debian's emscripten into build/web/
# ($BUILD_DIR/web): build/web/sigilano.html, one file that holds the page,
# its WebAssembly and its pictures, and build/web/host/, its copy for a web
# host, with $JOBS compilers at once (default: one per core). Installs what
# it needs first. Extra arguments go to cmake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}/web

# The compiler, its WebAssembly optimiser, node, which runs emscripten's
# JavaScript tools and the page's assembler, and ImageMagick, which draws
# the host copy's icons.
"$root/scripts/install-deps.sh" emscripten binaryen nodejs imagemagick cmake make

# Debian's emscripten runs its JavaScript tools with /usr/bin/node, which
# finds the parser they need (acorn) only here.
export NODE_PATH=/usr/share/nodejs
options=(-DCMAKE_BUILD_TYPE=Release)
[[ ${CI:-} == true ]] && options+=(-DSIGILANO_WERROR=ON)
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/emscripten.cmake" \
    "${options[@]}" "$@"
cmake --build "$build" -j "${JOBS:-$(nproc)}"
