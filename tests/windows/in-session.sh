#!/bin/bash
# Runs a Windows test program that builds windows in its own process, under
# wine in an X server and window manager of its own (session.sh); ends with
# the program's status.
#
#   in-session.sh PROGRAM.exe [ARGUMENTS...]
set -uo pipefail
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"
start_session
"$run" "$@"
