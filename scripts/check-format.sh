#!/usr/bin/env bash
# Fails when a tracked C or C++ file differs from clang-format-16's output with
# the checked-in .clang-format. Exits 77 (a skip for CTest) without
# clang-format-16 or outside a git checkout. Files are checked on every core.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format-16 >/dev/null || { echo "clang-format-16 not found: skipped"; exit 77; }
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "not a git checkout: skipped"; exit 77; }

unformatted=$(git ls-files -z -- '*.c' '*.h' '*.cpp' |
  xargs -0 -r -n 32 -P "$(nproc)" sh -c '
    for file; do
      [ -f "$file" ] || continue
      clang-format-16 --style=file "$file" | cmp -s - "$file" || echo "not formatted: $file"
    done' check-format)
if [ -n "$unformatted" ]; then
  echo "$unformatted" | sort
  exit 1
fi
echo "every tracked C/C++ file is formatted"
