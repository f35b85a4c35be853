// zvGetAnimCurveValues over many times on a 100-key channel against
// evaluating the same keys directly in a loop.
#include <benchmark/benchmark.h>

#include <vector>

#include "capi/capi_keys_convert.h"
#include "zorvan.h"

namespace {

constexpr int kTimes = 1000000;
constexpr int kKeys = 100;

// Both benchmarks use these keys: times 0 to 3.96, uneven values, and bezier, linear and ease
// segments in turn, so no single kind of segment decides the result. Slopes are fixed, with the
// automatic ones off.
std::vector<ZV_KeyframeEx> hundredKeys() {
    std::vector<ZV_KeyframeEx> keys;
    for (int i = 0; i < kKeys; ++i) {
        ZV_KeyframeEx key = zvKeyframeEx_Create();
        key.time = i * 0.04;
        key.value = (i * 37) % 11;
        key.inValue = key.value;
        key.slope = 0.5;
        key.inSlope = 0.5;
        key.autoSlope = 0;
        key.function = i % 3 == 0 ? ZV_KEYFRAME_BEZIER : (i % 3 == 1 ? ZV_KEYFRAME_LINEAR : ZV_KEYFRAME_EASE);
        keys.push_back(key);
    }
    return keys;
}

std::vector<double> sampleTimes() {
    std::vector<double> times(kTimes);
    for (int i = 0; i < kTimes; ++i) {
        // Steps through 0 to 4 in thousandths and then starts over, so the times are not sorted
        // overall and a few in each round lie past the last key.
        times[static_cast<size_t>(i)] = (i % 4001) * 0.001;
    }
    return times;
}

void BM_AnimCurveValuesThroughTheApi(benchmark::State& state) {
    int32_t id = -1;
    zvCreateSession(&id);
    const auto session = static_cast<uint32_t>(id);
    ZV_NodeId object = -1;
    zvCreateNode(session, 0, "null", "n", 0, &object);
    ZV_SpareParmTemplate spare{};
    spare.type = ZV_PARMTYPE_FLOAT;
    spare.name = "v";
    int32_t index = -1;
    zvAddSpareParm(session, object, &spare, -1, &index);
    const std::vector<ZV_KeyframeEx> keys = hundredKeys();
    zvSetAnimCurveEx(session, object, index, 0, keys.data(), kKeys);
    const std::vector<double> times = sampleTimes();
    std::vector<double> values(kTimes);
    for (auto _ : state) {
        // One call handles the whole array, so a measured iteration covers a million evaluations;
        // session, node and keys are set up outside the timing.
        zvGetAnimCurveValues(session, object, index, 0, times.data(), values.data(), kTimes);
        benchmark::DoNotOptimize(values.data());
    }
    zvCloseSession(session);
}
BENCHMARK(BM_AnimCurveValuesThroughTheApi)->Unit(benchmark::kMillisecond);

void BM_AnimCurveValuesDirect(benchmark::State& state) {
    zv::ch::KeyList keys;
    for (const ZV_KeyframeEx& key : hundredKeys()) {
        // Converted before the timing starts, so the loop measures evaluation alone.
        keys.push_back(zv::capi::keyFromC(key));
    }
    const std::vector<double> times = sampleTimes();
    std::vector<double> values(kTimes);
    for (auto _ : state) {
        for (int i = 0; i < kTimes; ++i) {
            values[static_cast<size_t>(i)] =
                zv::ch::evaluateKeys(keys, times[static_cast<size_t>(i)], nullptr);
        }
        // Makes the results count as used, so the compiler cannot drop the loop.
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_AnimCurveValuesDirect)->Unit(benchmark::kMillisecond);

}  // namespace
