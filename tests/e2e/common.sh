# shellcheck shell=bash
# What the end-to-end scripts share; sourced, not run. Gives a private work
# folder ($work) that goes at the end with every process listed in $pids,
# fail, and until_ok.

work=$(mktemp -d)
pids=()

fail() { echo "FAIL: $*" >&2; exit 1; }
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# until_ok TIMEOUT-SECONDS COMMAND...: waits until COMMAND succeeds, for
# TIMEOUT seconds by the clock and at least TIMEOUT x 20 looks (however long
# each look takes on a busy machine).
until_ok() {
    local tries=$(($1 * 20)) end=$((SECONDS + $1)); shift
    while :; do
        "$@" && return 0
        tries=$((tries - 1))
        ((tries > 0 || SECONDS <= end)) || return 1
        sleep 0.05
    done
}
