#!/bin/bash
# Fails when a tracked C++ file differs from what clang-format makes of it
# under the tree's .clang-format.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
format=$(command -v clang-format-14 || command -v clang-format)
git ls-files -z '*.cpp' '*.h' | xargs -0 "$format" --dry-run --Werror
echo "C++ files formatted as .clang-format says"
