#!/bin/bash
# Runs the Windows window's benchmark (bench_window_win.exe, cross-built
# into build/windows/bench/) under wine in an X server of its own and prints
# its table. Arguments go to the benchmark (memo sizes in MiB; default 16).
#
#   bench/window-under-wine.sh [MIB ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench=${BENCH:-$root/build/windows/bench/bench_window_win.exe}
work=$(mktemp -d)
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
SIGILANO_WINE_DISPLAY=:$(cat "$work/display")
export SIGILANO_WINE_DISPLAY
export WINEPREFIX=${WINEPREFIX:-$root/build/windows/wineprefix}
# A wine server left with a desktop of no display would take the window.
wineserver -w
"$root/scripts/wine-run.sh" "$bench" "$@"
