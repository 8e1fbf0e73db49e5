#!/bin/bash
# Installs what is missing, builds, and runs every test: the whole suite,
# then the Windows programs' tests under wine, the web page's in chromium,
# then the whole suite again built with AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer, then a short run of every
# fuzz target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
jobs=$(nproc)

"$root/scripts/install-deps.sh"
"$root/scripts/check-format.sh"
BUILD_DIR=$build "$root/scripts/build.sh"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

# The Windows programs, cross-built with MinGW-w64 and tested under wine: the
# cipher's and the format's suites, the tool, the window (its armour against
# the Linux tool just built) and the installer.
windows_start=$SECONDS
BUILD_DIR=$root/build-windows "$root/scripts/build-windows.sh" \
    -DSIGILANO_LINUX_CLI="$build/cli/sigilano-cli" >/dev/null
ctest --test-dir "$root/build-windows" --output-on-failure -j "$jobs"
echo "The Windows build and tests took $((SECONDS - windows_start)) s"

# The web page, built with emscripten, and its tests in Debian's chromium
# (its armour against the Linux tool just built).
web_start=$SECONDS
BUILD_DIR=$root/build-web "$root/scripts/test-web.sh" -DSIGILANO_LINUX_CLI="$build/cli/sigilano-cli"
echo "The web build and tests took $((SECONDS - web_start)) s"

# The packaging tests are left out here: they check files, not memory.
BUILD_DIR=$root/build-sanitize "$root/scripts/build.sh" \
    -DSIGILANO_SANITIZE=ON -DSIGILANO_BUILD_BENCH=OFF >/dev/null
LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$root/build-sanitize" -LE packaging --output-on-failure -j "$jobs"

"$root/fuzz/run-fuzzers.sh" "${SIGILANO_FUZZ_SECONDS:-60}"
"$root/scripts/test-release.sh"
