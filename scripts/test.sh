#!/usr/bin/env bash
# Installs, builds and runs every test: Release first, then the engine and application tests and
# every fuzzing seed under ASan and UBSan, then the threaded suites under ThreadSanitizer.
# Each phase prints its elapsed time.
set -euo pipefail
cd "$(dirname "$0")/.."

# phase NAME COMMAND...: runs the command, then prints how long it took.
phase() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  local took=$((SECONDS - start))
  printf '== %s: %dm%02ds\n' "$name" $((took / 60)) $((took % 60))
}

# The compiler cache, where present, serves a checkout at any path: paths below the checkout are
# hashed relative to it, and the working folder stays out of the hash of builds with debug information.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}

phase install ./scripts/install-deps.sh

phase "release build" ./scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DZV_WERROR=ON
phase "release tests" ctest --test-dir build/release --output-on-failure -j"$(nproc)"

# The sanitizer trees build what their tests run: no benchmarks, no example hosts. The address
# tree's reports need file and line only, so it carries line tables rather than full debug
# information (the thread checker's suppressions match inlined frames, so its tree keeps full -g),
# and it is optimised at -O1, which the checkers are made for: its build takes a fifth less
# processor time than at -O2, and its tests run no slower.
# Its tests include one run of every fuzzing seed through its harness (the libFuzzer tree of fuzz/
# is for searches).
address_flags=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG")
phase "asan build" ./scripts/build.sh build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_SANITIZE=ON \
  -DZV_WERROR=ON -DZV_BUILD_BENCH=OFF -DZV_BUILD_EXAMPLES=OFF "${address_flags[@]}"
# A first run of the tree starts with the tests that the release run timed longest (CTest runs
# the costliest first).
if [ ! -f build/asan/Testing/Temporary/CTestCostData.txt ]; then
  mkdir -p build/asan/Testing/Temporary
  cp build/release/Testing/Temporary/CTestCostData.txt build/asan/Testing/Temporary/
fi
phase "asan tests" env ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
  ctest --test-dir build/asan --output-on-failure -j"$(nproc)"

# ThreadSanitizer over the threaded code: the core containers, the geometry operators, the nodes,
# the wrangle layer and node, the session and the C API. oneTBB's hand-offs reach the checker through
# tests/tsan_check; tests/tsan.supp names what is left of oneTBB's own memory.
# The largest suites come first, so that their shards start first.
tsan_suites=(geo_tests wrangle_tests sops_tests session_tests capi_tests capi_internal_tests nodes_tests core_tests)
tsan_build() {
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_TSAN=ON -DZV_WERROR=ON \
    -DZV_BUILD_APP=OFF -DZV_BUILD_BENCH=OFF -DZV_BUILD_EXAMPLES=OFF
  cmake --build build/tsan --target "${tsan_suites[@]}" tsan_planted_race
}
# A longer history lets the checker restore the earlier stack of a report, which a suppression
# may match. The checker's memmem marks the whole rest of the text read at every search, which
# makes a text search over a long string quadratic (minutes for the wrangle's replace tests): the
# library's own memmem runs instead.
tsan_options="halt_on_error=1 exitcode=66 history_size=7 allocator_may_return_null=1 intercept_memmem=0"
# Tests whose peak under the checker runs to gigabytes: they run one at a time after the rest.
tsan_heavy() {
  case $1 in
    geo_tests) echo 'GeometryJsonRulesTest.ArraysBeyondTheParsersSaturatedCountAreCountedWhole' ;;
    wrangle_tests) echo 'WrangleCalls.InliningStaysWithinTheBounds:RuntimeStrings.DoublingAStringStops:WrangleCompile.InstructionBound' ;;
    session_tests) echo 'MultiparmBoundTest.*' ;;
    # Long cooks over inputs of millions of elements: 2.5 to 6.5 GB each under the checker.
    capi_internal_tests) echo '*LongCooksClose.*/holes_among_the_16_*:*LongCooksClose.*/split_of_a_2500_*:*LongCooksClose.*million_separate_cubes*:*LongCooksClose.*/polygons_of_10_000_000_*:*LongCooksClose.*/edges_of_a_2500_*' ;;
  esac
}
tsan_excluded() {
  case $1 in
    # Sizes of single-threaded passes: a 2 MB continued line, a million-triangle island, chains of
    # a hundred thousand links; and the remesher's own suites, over ten minutes under the checker
    # (the Remesh node's small fixtures stay in).
    geo_tests) echo 'ObjFile.OneContinuedLineLongerThanAChunk:MikkTangents.LargeSmoothIslandNeedsNoDeepRecursion:Remesher*:AdaptiveSizesTest.*:TriBvhTest.*' ;;
    nodes_tests) echo 'ChainTest.*' ;;
    # The hostile rows fill the wrangle memory budget (2048 MB), whose shadow outgrows the machine;
    # the limit rows (and the hostile limits table) measure the process's peak, which the shadow multiplies;
    # the fracture's passing limit row cooks 536,870,910 points, about 21 GB under the checker.
    sops_tests) echo '*WrangleHostileTest.*:WrangleHostileMemory.*:WrangleHostileLimits*:Requests/AttribLimits.*:Requests/GeneratorLimits.*:VoronoiFractureNodeTest.LimitChecksPointAndPrimitiveCounts' ;;
  esac
}
# tsan_job SUITE SHARD SHARDS: one shard of a suite without its heavy tests (SHARDS 0: the heavy
# tests alone). Its output goes to a log, printed when it fails.
tsan_job() {
  local suite=$1 shard=$2 shards=$3 filter log status=0
  log=build/tsan/shards/$suite.$shard-of-$shards.log
  if [ "$shards" -eq 0 ]; then
    filter=$(tsan_heavy "$suite")
    [ -n "$filter" ] || return 0
  else
    filter="-$(tsan_excluded "$suite"):$(tsan_heavy "$suite")"
  fi
  GTEST_TOTAL_SHARDS=$((shards > 0 ? shards : 1)) GTEST_SHARD_INDEX=$shard \
    TSAN_OPTIONS="$tsan_options suppressions=$PWD/tests/tsan.supp" \
    "build/tsan/tests/$suite" --gtest_filter="$filter" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$log"
    echo "$suite (shard $shard of $shards) failed under the thread checker." >&2
  fi
  return "$status"
}
# Every suite in as many shards as there are cores, run as many at a time, then the heavy tests.
tsan_run() {
  local suite shard shards
  shards=$(nproc)
  rm -rf build/tsan/shards && mkdir -p build/tsan/shards
  export -f tsan_job tsan_heavy tsan_excluded
  export tsan_options
  for suite in "${tsan_suites[@]}"; do
    for ((shard = 0; shard < shards; ++shard)); do
      echo "$suite $shard $shards"
    done
  done | xargs -P "$shards" -L 1 bash -c 'tsan_job "$@"' tsan_job
  for suite in "${tsan_suites[@]}"; do
    tsan_job "$suite" 0 0
  done
}
# A race between two oneTBB tasks is reported, with the suppressions and without them.
tsan_planted_race() {
  local suppressions status
  for suppressions in "suppressions=$PWD/tests/tsan.supp" ""; do
    status=0
    TSAN_OPTIONS="$tsan_options $suppressions" build/tsan/tests/tsan_planted_race 2>build/tsan/planted_race.log ||
      status=$?
    if [ "$status" -ne 66 ] || ! grep -q "plantedCounter" build/tsan/planted_race.log; then
      cat build/tsan/planted_race.log
      echo "The thread checker missed the planted race (${suppressions:-no suppressions})." >&2
      return 1
    fi
  done
}
phase "tsan build" tsan_build
phase "tsan suites" tsan_run
phase "tsan planted race" tsan_planted_race

printf '== all: %dm%02ds\n' $((SECONDS / 60)) $((SECONDS % 60))
