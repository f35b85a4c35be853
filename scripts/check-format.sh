#!/usr/bin/env bash
# Fails when a tracked C or C++ file differs from clang-format-16's output with
# the checked-in .clang-format. Exits 77 (a skip for CTest) without
# clang-format-16 or outside a git checkout. Files are checked on every core.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format-16 >/dev/null || { echo "clang-format-16 not found: skipped"; exit 77; }
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "not a git checkout: skipped"; exit 77; }

# One clang-format process per 64 files; each reports the files whose output would differ.
report=$(git ls-files -z -- '*.c' '*.h' '*.cpp' |
  while IFS= read -r -d '' file; do
    if [ -f "$file" ]; then
      printf '%s\0' "$file"
    fi
  done |
  xargs -0 -r -n 64 -P "$(nproc)" clang-format-16 --style=file --dry-run 2>&1) || {
  echo "$report"
  echo "clang-format-16 failed"
  exit 1
}
unformatted=$(echo "$report" |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/not formatted: \1/p' | sort -u)
if [ -n "$unformatted" ]; then
  echo "$unformatted"
  exit 1
fi
echo "every tracked C/C++ file is formatted"
