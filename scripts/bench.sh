#!/usr/bin/env bash
# Builds Release and runs the benchmarks: the engine's, then the application's when it is built.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release
build/release/bench/zorvan_bench
# The application's benchmarks draw through OpenGL: without a display they run under a virtual one.
with_display() {
  if [ -n "${DISPLAY:-}" ]; then
    "$@"
  else
    xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
  fi
}
for bench in build/release/bench/zorvan_app_bench build/release/bench/zorvan_viewport_bench; do
  if [ -x "$bench" ]; then
    with_display "$bench"
  fi
done
