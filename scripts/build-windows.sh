#!/bin/bash
# Builds the Windows programs with Debian's MinGW-w64 cross compiler into
# build/windows/ ($BUILD_DIR/windows): Sigilano.exe, sigilano-cli.exe, the
# test programs, and the installer sigilano-1.0.0-setup.exe, with $JOBS
# compilers at once (default: one per core). Installs what it needs first.
# Extra arguments go to cmake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}/windows

# The cross compiler, wine to run the tests (with its fonts, Tahoma among
# them, and the TLS library behind its AES), the installer maker, the
# GoogleTest sources to build for Windows, what the window test drives wine
# with, and what types at the tool's console.
packages=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 fonts-wine libgnutls30 nsis googletest
          cmake make xvfb xauth x11-utils x11-xserver-utils xdotool openbox imagemagick python3)
"$root/scripts/install-deps.sh" "${packages[@]}"

options=()
[[ ${CI:-} == true ]] && options+=(-DSIGILANO_WERROR=ON)
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    "${options[@]}" "$@"
cmake --build "$build" -j "${JOBS:-$(nproc)}"
