# shellcheck shell=bash
# Where the windows' table (layout/Windows.h) places a window and its
# controls, for the end-to-end scripts that press them; sourced, not run.
# Reads the table as layout-export writes it: the Linux build's
# layout.json, named by SIGILANO_LAYOUT (set by tests/CMakeLists.txt and
# tests/windows/CMakeLists.txt). Places are pixels at 96 dots per inch,
# relative to the window's client area.

# place WINDOW [CONTROL]: "LEFT TOP WIDTH HEIGHT" of the control, or of the
# window itself (its size; left and top 0). Fails, saying so, for a name
# the table lacks.
place() {
    if [[ -z ${SIGILANO_LAYOUT:-} ]]; then
        echo "SIGILANO_LAYOUT is not set (see tests/CMakeLists.txt)" >&2
        return 1
    fi
    /usr/bin/python3 - "$SIGILANO_LAYOUT" "$@" <<'PYTHON'
import json, sys
table = json.load(open(sys.argv[1]))
window, control = sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else None
try:
    entry = table[window] if control is None else table[window]["controls"][control]
except KeyError:
    sys.exit(f"the windows' table has no {window} {control or ''}".rstrip())
print(*entry["place"])
PYTHON
}

# centre WINDOW CONTROL: "X Y", the middle of the control in the window.
centre() {
    local at left top width height
    at=$(place "$@") || return 1
    read -r left top width height <<<"$at"
    echo $((left + width / 2)) $((top + height / 2))
}
