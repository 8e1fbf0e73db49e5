#!/bin/bash
# Installs what is missing, builds, and runs every test, stage by stage:
#
#   install          the Debian packages of scripts/debian-packages.txt
#   format           scripts/check-format.sh
#   linux-build      the Linux tree, into $BUILD_DIR (default build/)
#   linux-tests      its suite (ctest), all but the scale test
#   clang-build      the Linux tree built by clang, into $BUILD_DIR/clang
#   clang-tests      its unit tests
#   windows-build    the Windows programs, into $BUILD_DIR/windows
#   windows-tests    their tests under wine
#   web-build        the web page, into $BUILD_DIR/web
#   web-tests        its tests in chromium, firefox-esr and WebKitGTK
#   sanitize-build   the Linux tree with AddressSanitizer,
#                    UndefinedBehaviorSanitizer and LeakSanitizer, into
#                    $BUILD_DIR/sanitize
#   sanitize-tests   its suite, all but the packaging and scale tests
#   fuzz             every fuzz target for a minute ($SIGILANO_FUZZ_SECONDS),
#                    built into $BUILD_DIR/fuzz
#   release          a release built twice and compared, file by file
#   scale            the format's largest message through the tool, in the
#                    Linux build (minutes, 5 GiB of disk)
#
# Every stage runs, whatever became of the ones before it, except one whose
# build failed (its tests are then "skipped"). The command ends with a
# table of the stages (passed, failed or skipped, and seconds) and a line
# "N passed, N failed, N skipped"; its status is 1 when a stage failed.
#
#   JOBS=N                 compilers and tests at once in every stage
#                          (default: one per core)
#   BUILD_DIR=DIR          where every build goes (default: build/)
#   SIGILANO_SKIP_SCALE=1  skips the scale stage
#   SIGILANO_SKIP="A B"    skips the stages named
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
mkdir -p "$build" && build=$(cd "$build" && pwd)
export BUILD_DIR=$build
export JOBS=${JOBS:-$(nproc)}
linux_cli=-DSIGILANO_LINUX_CLI=$build/cli/sigilano-cli
sanitizers=(env "LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0"
            UBSAN_OPTIONS=print_stacktrace=1)

# Fails the stage, naming them, when commands it needs are missing.
needs() { # COMMAND...
    local missing=() command
    for command; do command -v "$command" >/dev/null || missing+=("$command"); done
    [[ ${#missing[@]} -eq 0 ]] && return 0
    echo "missing: ${missing[*]} (scripts/install-deps.sh and the build scripts install them)" >&2
    return 1
}

stage_install() { "$root/scripts/install-deps.sh"; }
stage_format() { "$root/scripts/check-format.sh"; }
stage_linux_build() { "$root/scripts/build.sh"; }
stage_linux_tests() {
    needs ctest Xvfb xdotool xwininfo openbox weston dbus-launch python3 import
    ctest --test-dir "$build" -LE scale --output-on-failure -j "$JOBS"
}
# The same tree built by clang as well, the windows and their tests
# included, so that it stays C++ that both compilers take; its unit tests
# run there (the windows' tests run in the GCC and sanitizer builds).
stage_clang_build() {
    needs clang++-14 &&
        BUILD_DIR=$build/clang "$root/scripts/build.sh" -DCMAKE_CXX_COMPILER=clang++-14 \
            -DSIGILANO_BUILD_BENCH=OFF >/dev/null
}
stage_clang_tests() { ctest --test-dir "$build/clang" -L unit --output-on-failure -j "$JOBS"; }
# The Windows programs, cross-built with MinGW-w64 and tested under wine: the
# cipher's and the format's suites, the tool, the window (its armour against
# the Linux tool just built) and the installer.
stage_windows_build() { "$root/scripts/build-windows.sh" "$linux_cli" >/dev/null; }
stage_windows_tests() {
    needs ctest wine wineserver Xvfb xdotool xwininfo xmodmap openbox
    ctest --test-dir "$build/windows" --output-on-failure -j "$JOBS"
}
# The web page, built with emscripten, and its tests in Debian's chromium,
# firefox-esr and WebKitGTK (its armour against the Linux tool just built).
stage_web_build() { "$root/scripts/build-web.sh" "$linux_cli" >/dev/null; }
stage_web_tests() { needs chromium firefox-esr Xvfb node && "$root/scripts/test-web.sh" "$linux_cli"; }
stage_sanitize_build() {
    BUILD_DIR=$build/sanitize "$root/scripts/build.sh" -DSIGILANO_SANITIZE=ON -DSIGILANO_BUILD_BENCH=OFF >/dev/null
}
# The packaging tests are left out here: they check files, not memory.
stage_sanitize_tests() {
    needs ctest Xvfb xdotool openbox weston &&
        "${sanitizers[@]}" ctest --test-dir "$build/sanitize" -LE 'packaging|scale' --output-on-failure -j "$JOBS"
}
stage_fuzz() { "$root/fuzz/run-fuzzers.sh" "${SIGILANO_FUZZ_SECONDS:-60}"; }
# Every file of a release built twice, in other folders, at other times,
# with another umask and locale, and compared (scripts/test-release.sh).
stage_release() { "$root/scripts/test-release.sh"; }
# In the Linux build: under AddressSanitizer the test cannot set the limit
# on its address space it runs under, and skips itself.
stage_scale() { ctest --test-dir "$build" -L scale --output-on-failure; }

declare -A result seconds
order=()
skip=${SIGILANO_SKIP:-}
skip_list=" ${skip//,/ } "
[[ ${SIGILANO_SKIP_SCALE:-} == 1 ]] && skip_list+=" scale "

# run NAME [BUILD-STAGE]: runs stage NAME, or skips it when it is to be
# skipped or when BUILD-STAGE, the build it tests, did not pass.
run() {
    local name=$1 after=${2:-} status
    order+=("$name")
    seconds[$name]=0
    if [[ $skip_list == *" $name "* ]]; then
        result[$name]=skipped
        echo "==== $name: skipped, as asked"
        return
    fi
    if [[ -n $after && ${result[$after]} != passed ]]; then
        result[$name]=skipped
        echo "==== $name: skipped, $after did not pass"
        return
    fi
    echo "==== $name"
    current=$name stage_start=$SECONDS
    # A subshell of its own, so that the first failing command ends the
    # stage and nothing else.
    (set -euo pipefail; "stage_${name//-/_}") </dev/null
    status=$?
    current=
    seconds[$name]=$((SECONDS - stage_start))
    if [[ $status == 0 ]]; then result[$name]=passed; else result[$name]=failed; fi
    echo "==== $name: ${result[$name]} (status $status) in ${seconds[$name]} s"
}

table() {
    local name passed=0 failed=0 skipped=0
    echo
    printf '%-16s %-8s %8s\n' stage result seconds
    for name in "${order[@]}"; do
        printf '%-16s %-8s %8s\n' "$name" "${result[$name]}" "${seconds[$name]}"
        case ${result[$name]} in
        passed) passed=$((passed + 1)) ;;
        skipped) skipped=$((skipped + 1)) ;;
        *) failed=$((failed + 1)) ;;
        esac
    done
    printf '%-16s %-8s %8s\n' total "" "$SECONDS"
    echo "$passed passed, $failed failed, $skipped skipped"
    [[ $failed == 0 ]]
}

current=
interrupted() {
    [[ -n $current ]] && { result[$current]=stopped; seconds[$current]=$((SECONDS - stage_start)); }
    table
    exit 130
}
trap interrupted INT TERM

echo "Builds in $build, $JOBS at once"
run install
run format
run linux-build
run linux-tests linux-build
run clang-build
run clang-tests clang-build
run windows-build
run windows-tests windows-build
run web-build
run web-tests web-build
run sanitize-build
run sanitize-tests sanitize-build
run fuzz
run release
run scale linux-build
table || exit 1
