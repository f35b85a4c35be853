#!/usr/bin/env bash
# Builds Release and runs the benchmarks: the engine's, then the application's when it is built.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release
build/release/bench/zorvan_bench
app_bench=build/release/bench/zorvan_app_bench
if [ -x "$app_bench" ]; then
  "$app_bench"
fi
viewport_bench=build/release/bench/zorvan_viewport_bench
if [ -x "$viewport_bench" ]; then
  if [ -n "${DISPLAY:-}" ]; then
    "$viewport_bench"
  else
    xvfb-run -a -s "-screen 0 1920x1080x24" "$viewport_bench"
  fi
fi
