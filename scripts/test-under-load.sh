#!/bin/bash
# Runs the test command (scripts/test.sh), or the command given, RUNS times
# in a row (default 3) with every core kept busy by other work: one busy
# loop per core, at the same priority as the tests, running the whole time
# and ended on exit. Prints each run's time and status, and a last line
# "N passed, N failed" for the runs; its status is 1 when a run failed.
#
#   scripts/test-under-load.sh [RUNS [COMMAND...]]
#
# The environment (JOBS, BUILD_DIR, SIGILANO_SKIP_SCALE, ...) goes to the
# test command as it is.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
shift $(($# > 0 ? 1 : 0))
command=("$@")
[[ ${#command[@]} -gt 0 ]] || command=("$root/scripts/test.sh")
cores=$(nproc)

busy=()
stop_load() {
    [[ ${#busy[@]} -gt 0 ]] && kill "${busy[@]}" 2>/dev/null
    wait "${busy[@]}" 2>/dev/null
    busy=()
}
trap stop_load EXIT
trap 'exit 130' INT TERM
for _ in $(seq "$cores"); do
    nice -n 0 sh -c 'while :; do :; done' &
    busy+=($!)
done
echo "$cores busy loops running (pids ${busy[*]})"

times=() statuses=()
passed=0 failed=0
for run in $(seq "$runs"); do
    echo "==== run $run of $runs under load: ${command[*]}"
    start=$SECONDS
    "${command[@]}" </dev/null
    status=$?
    times+=($((SECONDS - start)))
    statuses+=("$status")
    if [[ $status == 0 ]]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
    echo "==== run $run: status $status after $((SECONDS - start)) s"
done
stop_load

echo
printf '%-4s %7s %8s\n' run status seconds
for ((i = 0; i < runs; i++)); do
    printf '%-4s %7s %8s\n' $((i + 1)) "${statuses[i]}" "${times[i]}"
done
echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
