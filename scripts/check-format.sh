#!/usr/bin/env bash
# Fails when a tracked C or C++ file differs from clang-format-16's output with
# the checked-in .clang-format. Exits 77 (a skip for CTest) without
# clang-format-16 or outside a git checkout.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format-16 >/dev/null || { echo "clang-format-16 not found: skipped"; exit 77; }
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "not a git checkout: skipped"; exit 77; }

status=0
while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue
  if ! clang-format-16 --style=file "$file" | cmp -s - "$file"; then
    echo "not formatted: $file"
    status=1
  fi
done < <(git ls-files -z -- '*.c' '*.h' '*.cpp')
[ $status -eq 0 ] && echo "every tracked C/C++ file is formatted"
exit $status
