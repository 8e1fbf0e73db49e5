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

# until_ok TIMEOUT-SECONDS COMMAND...: waits until COMMAND succeeds.
until_ok() {
    local tries=$(($1 * 20)); shift
    for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.05; done
    return 1
}
