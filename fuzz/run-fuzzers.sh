#!/bin/bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs every one the build made
# (fuzz/fuzz_NAME.cpp, each a target) for SECONDS (default 60), from its
# seeds in fuzz/corpus/NAME/, $JOBS at a time (default: one per core); builds
# with as many compilers. Each runs under the limits its source's first line
# gives ("// libFuzzer: -max_len=... -timeout=... -rss_limit_mb=..."), so that
# an input that takes too long or too much memory is a finding. New inputs
# go to a scratch folder, never into the seeds; a finding is kept in
# build/fuzz/findings/ ($BUILD_DIR/fuzz, or $FUZZ_BUILD_DIR).
#
#   fuzz/run-fuzzers.sh [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-${BUILD_DIR:-$root/build}/fuzz}
jobs=${JOBS:-$(nproc)}

command -v clang++-14 >/dev/null ||
    { echo "fuzz/run-fuzzers.sh: clang++-14 is missing (Debian package clang-14; scripts/install-deps.sh installs it)" >&2; exit 1; }

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DSIGILANO_FUZZ=ON \
    -DSIGILANO_BUILD_UI=OFF -DSIGILANO_BUILD_TESTS=OFF -DSIGILANO_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null

findings=$build/findings
mkdir -p "$findings"
# The limits a target's source names on its first line; none is a failure.
limits() { # target
    local line
    line=$(sed -n '1s|^// libFuzzer: ||p' "$root/fuzz/fuzz_$1.cpp")
    for option in -max_len= -timeout= -rss_limit_mb=; do
        [[ " $line" == *" $option"* ]] ||
            { echo "fuzz/fuzz_$1.cpp: its first line names no $option" >&2; return 1; }
    done
    echo "$line"
}
run() { # target
    local scratch options
    options=$(limits "$1") || { echo "FAIL: fuzz_$1 (no limits)"; return 1; }
    scratch=$(mktemp -d)
    # shellcheck disable=SC2086 # the options are words
    if "$build/fuzz/fuzz_$1" $options -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$findings/$1-" "$scratch" "$root/fuzz/corpus/$1" >"$build/fuzz_$1.log" 2>&1; then
        echo "ok: fuzz_$1, $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz_$1.log" | grep -o '[0-9]*$') executions in ${seconds}s"
        rm -rf "$scratch"
    else
        echo "FAIL: fuzz_$1 (see $build/fuzz_$1.log and $findings/)"
        tail -30 "$build/fuzz_$1.log"
        rm -rf "$scratch"
        return 1
    fi
}
failed=0
targets=()
for program in "$build"/fuzz/fuzz_*; do
    [[ -x $program && -f $root/fuzz/$(basename "$program").cpp ]] && targets+=("$(basename "$program" | sed 's/^fuzz_//')")
done
[[ ${#targets[@]} -gt 0 ]] || { echo "fuzz/run-fuzzers.sh: the build made no target" >&2; exit 1; }
for ((i = 0; i < ${#targets[@]}; i += jobs)); do
    running=()
    for target in "${targets[@]:i:jobs}"; do
        run "$target" &
        running+=($!)
    done
    for pid in "${running[@]}"; do wait "$pid" || failed=$((failed + 1)); done
done
echo "fuzz: $(( ${#targets[@]} - failed )) passed, $failed failed"
[[ $failed == 0 ]]
