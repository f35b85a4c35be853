#!/usr/bin/env bash
# Installs, builds and runs every test: Release first, then the engine tests under ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

./scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release
ctest --test-dir build/release --output-on-failure -j"$(nproc)"

./scripts/build.sh build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_SANITIZE=ON \
  -DZV_BUILD_BENCH=OFF -DZV_BUILD_EXAMPLES=OFF
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/asan --output-on-failure -j"$(nproc)"
