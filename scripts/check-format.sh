#!/bin/bash
# Fails when a tracked C++ file differs from what clang-format makes of it
# under the tree's .clang-format, or when clang-format is not installed.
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
