#!/bin/sh
# Rebuilds the toy figure's tables in engine/geo/generators/toy_figure/ from
# tools/toy_figure; the geo tests check that the committed tables match.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(mktemp)
trap 'rm -f "$bin"' EXIT
g++ -std=c++20 -O2 -Wall -Wextra -o "$bin" "$root/tools/toy_figure/main.cpp"
mkdir -p "$root/engine/geo/generators/toy_figure"
"$bin" "$root"
