#!/usr/bin/env bash
# Installs, builds and runs every test: Release first, then the engine tests under ASan and UBSan,
# then the session and C API tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

./scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DZV_WERROR=ON
ctest --test-dir build/release --output-on-failure -j"$(nproc)"

./scripts/build.sh build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_SANITIZE=ON -DZV_WERROR=ON \
  -DZV_BUILD_BENCH=OFF -DZV_BUILD_EXAMPLES=OFF
ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 ctest --test-dir build/asan --output-on-failure -j"$(nproc)"

# The session, the C API, the wrangle runtime and the wrangle node share state across threads, and the
# polygon reducer evaluates in parallel: their tests run under ThreadSanitizer too.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_TSAN=ON -DZV_WERROR=ON \
  -DZV_BUILD_BENCH=OFF -DZV_BUILD_EXAMPLES=OFF
cmake --build build/tsan --target session_tests capi_tests wrangle_tests geo_tests sops_tests
for suite in session_tests capi_tests wrangle_tests; do
  TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" "build/tsan/tests/$suite"
done
# A longer history lets the checker restore the oneTBB worker stacks that the suppressions match.
TSAN_OPTIONS="halt_on_error=1 history_size=7 suppressions=$PWD/tests/tsan.supp" build/tsan/tests/geo_tests \
  --gtest_filter='Reducer*'
TSAN_OPTIONS="halt_on_error=1 history_size=7 suppressions=$PWD/tests/tsan.supp" build/tsan/tests/sops_tests \
  --gtest_filter='AttribWrangle*'

# Fuzz harnesses (clang, libFuzzer, ASan and UBSan in a tree of their own): every seed once, no search.
cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build/fuzz
ctest --test-dir build/fuzz --output-on-failure
