#!/bin/sh
# Fails when a C++ source differs from what clang-format makes of it.
# With --fix, formats the files in place instead.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ "${1:-}" = "--fix" ]; then
    git ls-files '*.cpp' '*.h' | xargs clang-format -i
    exit 0
fi
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
echo "clang-format: all sources formatted"
