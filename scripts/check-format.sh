#!/bin/bash
# Fails when a tracked C++ file differs from what clang-format makes of it
# under the tree's .clang-format, when an include climbs out of its folder
# with "..", or when shellcheck finds a warning in a tracked shell script;
# or when clang-format or shellcheck is not installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
format=$(command -v clang-format-14 || command -v clang-format || true)
if [[ -z $format ]]; then
    echo "scripts/check-format.sh: clang-format is missing (Debian package clang-format-14; scripts/install-deps.sh installs it)" >&2
    exit 1
fi
command -v git >/dev/null || { echo "scripts/check-format.sh: git is missing, which lists the files to check" >&2; exit 1; }
git ls-files -z '*.cpp' '*.h' | xargs -0 "$format" --dry-run --Werror
echo "C++ files formatted as .clang-format says"

# An include names a library's folder from the top ("format/Message.h") or a
# file beside it; ".." would reach past the layers' fence (cmake/Layers.cmake).
if git grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]*/)?\.\.[/">]' -- '*.cpp' '*.h'; then
    echo "scripts/check-format.sh: an include above climbs out of its folder with \"..\"" >&2
    exit 1
fi
echo "No include climbs out of its folder"

# Every tracked shell script, those without a .sh name found by their first
# line, at shellcheck's warning level.
command -v shellcheck >/dev/null || { echo "scripts/check-format.sh: shellcheck is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
scripts=()
while IFS= read -r -d '' file; do
    if [[ $file == *.sh ]] || head -n1 "$file" | grep -qE '^#!.*(ba|da)?sh( |$)'; then
        scripts+=("$file")
    fi
done < <(git ls-files -z)
shellcheck --severity=warning --external-sources "${scripts[@]}"
echo "${#scripts[@]} shell scripts clean at shellcheck's warning level"
