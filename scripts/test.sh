#!/usr/bin/env bash
# Installs, builds and runs every test: Release first, then the engine and application tests under
# ASan and UBSan, then the threaded suites under ThreadSanitizer, then every fuzzing seed.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

./scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DZV_WERROR=ON
ctest --test-dir build/release --output-on-failure -j"$(nproc)"

./scripts/build.sh build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_SANITIZE=ON -DZV_WERROR=ON \
  -DZV_BUILD_BENCH=OFF -DZV_BUILD_EXAMPLES=OFF
ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 ctest --test-dir build/asan --output-on-failure -j"$(nproc)"

# ThreadSanitizer over the threaded code: the core containers, the geometry operators, the wrangle
# layer and node, the session and the C API. oneTBB's hand-offs reach the checker through
# tests/tsan_check; tests/tsan.supp names what is left of oneTBB's own memory.
tsan_suites=(core_tests geo_tests wrangle_tests sops_tests session_tests capi_tests)
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_TSAN=ON -DZV_WERROR=ON \
  -DZV_BUILD_APP=OFF -DZV_BUILD_BENCH=OFF -DZV_BUILD_EXAMPLES=OFF
cmake --build build/tsan --target "${tsan_suites[@]}" tsan_planted_race
# A longer history lets the checker restore the earlier stack of a report, which a suppression
# may match.
tsan_options="halt_on_error=1 exitcode=66 history_size=7"
for suite in "${tsan_suites[@]}"; do
  case $suite in
    # A 2 MB continued line and a million-triangle island: the sizes of single-threaded passes.
    geo_tests) filter='-ObjFile.OneContinuedLineLongerThanAChunk:MikkTangents.LargeSmoothIslandNeedsNoDeepRecursion' ;;
    # These fill the wrangle memory budget (2048 MB), whose shadow outgrows the machine.
    sops_tests) filter='-*WrangleHostileTest.*:WrangleHostileMemory.*' ;;
    *) filter='*' ;;
  esac
  TSAN_OPTIONS="$tsan_options suppressions=$PWD/tests/tsan.supp" "build/tsan/tests/$suite" --gtest_filter="$filter"
done
# A race between two oneTBB tasks is reported, with the suppressions and without them.
for suppressions in "suppressions=$PWD/tests/tsan.supp" ""; do
  status=0
  TSAN_OPTIONS="$tsan_options $suppressions" build/tsan/tests/tsan_planted_race 2> build/tsan/planted_race.log ||
    status=$?
  if [ "$status" -ne 66 ] || ! grep -q "plantedCounter" build/tsan/planted_race.log; then
    cat build/tsan/planted_race.log
    echo "The thread checker missed the planted race (${suppressions:-no suppressions})." >&2
    exit 1
  fi
done

# Fuzz harnesses (clang, libFuzzer, ASan and UBSan in a tree of their own): every seed once, no search.
cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build/fuzz
ctest --test-dir build/fuzz --output-on-failure
