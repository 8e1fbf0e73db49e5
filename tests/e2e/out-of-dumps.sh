#!/bin/bash
# Neither program leaves its memory to a crash or to the user's other
# programs. Started as an unprivileged user ("nobody" when this runs as
# root, as in CI) with no limit on core files (ulimit -c unlimited), the
# window running in an X server of its own and the tool waiting for its
# input each have a core size limit of 0 and are not dumpable: their
# /proc/PID files (mem, environ, ...) belong to root and the user cannot read them. A SIGSEGV
# sent to each leaves no core file in its working folder. A plain program
# started the same way is the control: it must be dumpable and leave a core
# file there, or that check would prove nothing on this machine (it is then
# skipped, saying why). Last, the tool so started still saves a file.
#
#   out-of-dumps.sh PATH/TO/sigilano PATH/TO/sigilano-cli
set -euo pipefail
program=$(realpath "$1")
cli=$(realpath "$2")
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

as_user=()
if [[ $(id -u) == 0 ]]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
    ulimit -Hc unlimited
fi
ulimit -c unlimited || fail "the hard core size limit is $(ulimit -Hc): cannot start without a limit"
user() { "${as_user[@]}" "$@"; }
uid=$(user id -u)
# A program the user cannot read is made non-dumpable by the system itself:
# the checks below would then prove nothing about the program's own doing.
for binary in "$program" "$cli"; do
    user test -r "$binary" || fail "$binary is not readable by uid $uid"
done
chown "$uid" "$work"
run=$work/run
user mkdir "$run" "$run/home" "$run/runtime"
chmod 700 "$run/runtime"

# Core files of the control and the programs: any name, as core_pattern and
# core_uses_pid decide.
cores() { find "$run" -maxdepth 1 -name 'core*' -newer "$1" | wc -l; }
limit_of() { awk '/^Max core file size/ {print $5, $6}' "/proc/$1/limits"; }
# PID WHAT: kept out of dumps while it runs.
check_running() {
    local pid=$1 what=$2 limit
    limit=$(limit_of "$pid")
    [[ $limit == "0 0" ]] || fail "$what: core size limit '$limit', not 0"
    [[ $(awk '/^Uid:/ {print $2}' "/proc/$pid/status") == "$uid" ]] || fail "$what does not run as uid $uid"
    [[ $(stat -c %u "/proc/$pid/mem") == 0 ]] ||
        fail "$what is dumpable: its /proc/$pid/mem belongs to uid $(stat -c %u "/proc/$pid/mem")"
    ! user cat "/proc/$pid/environ" >/dev/null 2>&1 || fail "uid $uid can read the memory of $what (/proc/$pid/environ)"
    echo "$what: core size limit 0, not dumpable, its /proc files closed to uid $uid"
}
# PID WHAT MARK: a SIGSEGV ends it and leaves no core file.
check_crash() {
    local pid=$1 what=$2 mark=$3 status=0
    kill -SEGV "$pid"
    { wait "$pid"; } 2>/dev/null || status=$? # without the shell's own words for the signal
    ((status != 0)) || fail "$what ended with status 0 after SIGSEGV"
    if [[ $core_files == yes ]]; then
        [[ $(cores "$mark") == 0 ]] || fail "$what left a core file: $(find "$run" -maxdepth 1 -name 'core*')"
        echo "$what: ended by SIGSEGV (status $status), no core file"
    fi
}

# The control: a plain program started in the same way.
touch "$work/mark"
(cd "$run" && exec "${as_user[@]}" sleep 60) &
control=$!
pids+=("$control")
until_ok 10 eval '[[ $(readlink "/proc/$control/exe" || true) == */sleep ]]' || fail "the control did not start"
[[ $(limit_of "$control") == "unlimited unlimited" ]] || fail "the control's core limit is '$(limit_of "$control")'"
[[ $(stat -c %u "/proc/$control/mem") == "$uid" ]] || fail "the control is not dumpable"
kill -SEGV "$control"
{ wait "$control"; } 2>/dev/null || true
if [[ $(cores "$work/mark") -gt 0 ]]; then
    core_files=yes
    rm -f "$run"/core*
    echo "control: a plain program started so is dumpable and leaves a core file"
else
    core_files=no
    echo "control: dumpable, but this machine writes no core file to the working folder" \
        "(core_pattern '$(cat /proc/sys/kernel/core_pattern)'): that check is skipped here"
fi

# The tool, waiting for its input on a FIFO: the writer's end opens once
# the tool has opened the FIFO, well after its start.
printf 'clave\n' >"$work/password"
chmod 644 "$work/password"
user mkfifo "$run/entrada"
touch "$work/mark"
(cd "$run" && exec "${as_user[@]}" "$cli" encrypt --password-file "$work/password" entrada salida) &
tool=$!
pids+=("$tool")
(exec 3>"$run/entrada" && touch "$work/writing" && exec sleep 60) &
pids+=($!)
until_ok 10 test -e "$work/writing" || fail "the tool did not open its input"
check_running "$tool" "the tool waiting for its input"
check_crash "$tool" "the tool" "$work/mark"

# The window, shown in an X server of its own, with a home and runtime
# folder of the user's and no session bus.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/displayfd" >/dev/null 2>&1 &
pids+=($!)
read -r -t 20 number <"$work/displayfd" || fail "Xvfb did not start"
export DISPLAY=:$number
touch "$work/mark"
(cd "$run" && exec env HOME="$run/home" XDG_RUNTIME_DIR="$run/runtime" \
    DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb "${as_user[@]}" "$program" \
    >/dev/null 2>&1) &
window=$!
pids+=("$window")
timeout 20 xdotool search --sync --onlyvisible --pid "$window" >/dev/null || fail "the window did not appear"
check_running "$window" "the running window"
check_crash "$window" "the window" "$work/mark"

# Kept so, the tool still replaces a file as ever: through /proc/self/fd,
# which a process that is not dumpable still reaches for itself.
printf 'antes' | user tee "$run/carta.txt" >/dev/null
(cd "$run" && user "$cli" encrypt --raw --password-file "$work/password" carta.txt carta.txt) ||
    fail "the tool could not save as uid $uid"
"$cli" encrypt --raw --password-file "$work/password" <(printf 'antes') | cmp -s - "$run/carta.txt" ||
    fail "the file saved as uid $uid is not the armour"
[[ $(find "$run" -maxdepth 1 -name 'carta.txt*' | wc -l) == 1 ]] || fail "a temporary was left beside the file"
echo "as uid $uid the tool still replaces a file, leaving nothing beside it"
echo "1 passed, 0 failed"
