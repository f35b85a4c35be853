#!/usr/bin/env bash
# Configures and builds one tree: build.sh DIR [cmake options...] [-- targets...]
# (every target without a list).
set -euo pipefail
dir=$1; shift
options=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  options+=("$1"); shift
done
targets=()
if [ $# -gt 0 ]; then
  shift
  for target in "$@"; do
    targets+=(--target "$target")
  done
fi
cmake -S "$(dirname "$0")/.." -B "$dir" -G Ninja "${options[@]}"
cmake --build "$dir" "${targets[@]}"
