#!/usr/bin/env bash
# Installs, builds and runs the main job: the demonstration host, then the benchmark suite.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release
for demo in build/release/examples/zv_*; do
  [ -x "$demo" ] && "$demo"
done
bench=build/release/bench/zorvan_bench
[ -x "$bench" ] && "$bench"
