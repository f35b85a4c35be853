/*
 * Exercises the finishing of baked maps, from single steps such as quantising and edge padding up
 * to the whole finishMap pass. Inputs are small grey maps with hand-computed results, read back
 * through one channel. A larger image with pseudo-random pixels and a few covered discs then runs
 * through several finishing settings, to compare one thread with many and to check how a stop
 * request is handled. The finishing calls change a map in place, so each run that is compared
 * starts from its own copy.
 */
#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/memory_tracker.h"
#include "geo/bake/bake_map.h"
#include "geo/bake/bake_settings.h"
#include "geo/bake/finish.h"
#include "support/stop_requests.h"

namespace zv {
namespace {

namespace gb = geo::bake;

// A map of one grey value per sample.
gb::BakeMap greyMap(int32_t kind, const std::vector<float>& values, int32_t depth = gb::kDepth16) {
    gb::BakeMap map;
    map.kind = kind;
    map.depth = depth;
    for (float v : values) {
        map.pixels.insert(map.pixels.end(), {v, v, v});
    }
    return map;
}

// Reads only the first of the three channels. That is enough for grey maps, but a coloured
// background shows up here by its first component alone.
std::vector<float> channel0(const gb::BakeMap& map) {
    std::vector<float> out;
    for (size_t i = 0; i < map.pixels.size(); i += 3) {
        out.push_back(map.pixels[i]);
    }
    return out;
}

gb::Resolution resolution(int32_t w, int32_t h, int32_t s = 1) {
    // EXPECT_TRUE is used because ASSERT_TRUE returns without a value and so cannot stand in a
    // function that returns a Resolution.
    gb::Resolution r;
    EXPECT_TRUE(gb::supersample(w, h, s, r));
    return r;
}

TEST(BakeFinish, QuantisationByDepth) {
    struct Case {
        int32_t depth;
        bool floatHeight;
        std::vector<float> in, out;
    };
    // Integer depths clamp to 0..1 and round to the nearest step: 0.5 * 255 = 127.5 becomes 128,
    // and 1e-6 * 65535 = 0.07 becomes 0. Half and float depths keep values outside the range, and
    // floatHeight makes a 16 bit map keep them too.
    const Case cases[] = {
        {gb::kDepth8, false, {1.7f, -0.2f, 0.5f, 0.3f}, {1, 0, 128 / 255.0f, 77 / 255.0f}},
        {gb::kDepth16, false, {0.5f, 1e-6f}, {32768 / 65535.0f, 0}},
        {gb::kDepthHalf, false, {1.7f, -0.2f}, {1.7f, -0.2f}},
        {gb::kDepthFloat, false, {1.7f, -0.2f}, {1.7f, -0.2f}},
        {gb::kDepth16, true, {1.7f, -0.2f}, {1.7f, -0.2f}},
    };
    for (const Case& c : cases) {
        gb::BakeMap map = greyMap(gb::kCustomAttributeMap, c.in, c.depth);
        map.floatHeight = c.floatHeight;
        gb::quantise(map);
        EXPECT_EQ(channel0(map), c.out) << c.depth;
    }
}

TEST(BakeFinish, PaddingFloodOrAverage) {
    // 3 x 2, covered: (0, 0) = 0.2 and (2, 0) = 0.8; sample (1, 1) sees
    // (0, 0) first, then (2, 0).
    const TrackedVector<uint8_t> coverage = {1, 0, 1, 0, 0, 0};
    struct Case {
        bool flood;
        std::vector<float> out;
    };
    // Flooding copies the first covered neighbour, so sample (1, 1) gets 0.2; averaging gives (0.2
    // + 0.8) / 2 = 0.5. Diagonal neighbours count, but samples filled in the same round do not:
    // otherwise (0, 1) would mix in the new 0.5 of (1, 0) instead of staying at 0.2.
    const Case cases[] = {{true, {0.2f, 0.2f, 0.8f, 0.2f, 0.2f, 0.8f}},
                          {false, {0.2f, 0.5f, 0.8f, 0.2f, 0.5f, 0.8f}}};
    for (const Case& c : cases) {
        gb::BakeMap map = greyMap(0, {0.2f, 0, 0.8f, 0, 0, 0});
        gb::padEdges(map.pixels, coverage, 3, 2, c.flood);
        const std::vector<float> out = channel0(map);
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(out[i], c.out[i], 1e-6) << c.flood << " " << i;
        }
    }
}

TEST(BakeFinish, PaddingRunsUntilEverythingIsFilled) {
    // Only the corner sample is covered and the far column is 63 steps away, so a fixed small
    // number of padding rounds would leave zeros behind. Averaging equal values must also not let
    // the value drift on the way.
    TrackedVector<uint8_t> coverage(64 * 3, 0);
    coverage[0] = 1;
    gb::BakeMap map = greyMap(0, std::vector<float>(64 * 3, 0.0f));
    map.pixels[0] = map.pixels[1] = map.pixels[2] = 0.25f;
    gb::padEdges(map.pixels, coverage, 64, 3, false);
    for (float v : channel0(map)) {
        ASSERT_FLOAT_EQ(v, 0.25f);
    }
}

TEST(BakeFinish, DiffuseFillSpreadsOneSample) {
    TrackedVector<uint8_t> coverage(5 * 7, 0);
    // Index 17 is column 2 of row 3, the middle of the 5 x 7 image, so the fill has to spread in
    // all directions from it.
    coverage[17] = 1;
    std::vector<float> values(5 * 7, 0.0f);
    values[17] = 0.625f;
    gb::BakeMap map = greyMap(0, values);
    gb::diffuseFill(map.pixels, coverage, 5, 7);
    for (float v : channel0(map)) {
        ASSERT_FLOAT_EQ(v, 0.625f);
    }
}

TEST(BakeFinish, FinishingSteps) {
    struct Case {
        const char* name;
        int32_t kind;
        std::vector<float> in;
        std::vector<uint8_t> coverage;
        gb::FinishSettings settings;
        float gamma;
        int32_t samples;
        std::vector<float> out;
    };
    const gb::FinishSettings plain;
    gb::FinishSettings background;
    background.fillBackground = true;
    background.background = {0.25f, 0.5f, 0.75f};
    gb::FinishSettings normalised;
    normalised.normalizedThickness = true;
    // One step of a 16 bit map, about 1.5e-5. Expected values that are not whole steps can be off
    // by half of that after rounding, which the tolerance of 2e-5 below allows for.
    const float q = 1 / 65535.0f;
    // With no covered sample there is nothing to pad from, so the values stay unless a background
    // replaces them. Thickness takes its range from covered samples only: 0.2 and 0.6 become 0 and
    // 1, and the uncovered 0.4 is then padded with 1 rather than becoming 0.5. A range of zero
    // width and a gamma of 0 would both lead to a division by zero, so those values pass through
    // with rounding only.
    const std::vector<Case> cases = {
        {"nothing covered keeps the kernel's values", 2, {0.5f, 0.25f}, {0, 0}, plain, 1, 1, {0.5f, 0.25f}},
        {"nothing covered, background", 2, {0.5f, 0.25f}, {0, 0}, background, 1, 1, {0.25f, 0.25f}},
        {"alpha keeps its uncovered samples", gb::kAlphaMap, {1, 0}, {1, 0}, background, 1, 1, {1, 0}},
        {"thickness normalised, then padded",
         gb::kThicknessMap,
         {0.2f, 0.6f, 0.4f},
         {1, 1, 0},
         normalised,
         1,
         1,
         {0, 1, 1}},
        {"thickness of one value stays",
         gb::kThicknessMap,
         {0.4f, 0.4f},
         {1, 1},
         normalised,
         1,
         1,
         {std::round(0.4f * 65535) * q, std::round(0.4f * 65535) * q}},
        {"gamma 2.2", 0, {0.5f}, {1}, plain, 2.2f, 1, {std::round(std::pow(0.5f, 1 / 2.2f) * 65535) * q}},
        {"gamma 0 changes nothing", 0, {0.5f}, {1}, plain, 0, 1, {32768 * q}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gb::BakeMap map = greyMap(c.kind, c.in);
        map.gamma = c.gamma;
        const TrackedVector<uint8_t> coverage(c.coverage.begin(), c.coverage.end());
        gb::finishMap(map, coverage, resolution(static_cast<int32_t>(c.in.size()), 1), c.settings);
        const std::vector<float> out = channel0(map);
        ASSERT_EQ(out.size(), c.out.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(out[i], c.out[i], 2e-5) << i;
        }
    }
}

TEST(BakeFinish, DownsamplingAveragesEachBlock) {
    const gb::Resolution r = resolution(2, 1, 3);
    // The sampled image is 6 x 3, and the two 3 x 3 blocks lie side by side in every row, so
    // averaging nine consecutive values would mix them. In the left block x + y averages 2, which
    // gives 0.2; the right block is constant at 0.9. Full coverage and float depth keep padding
    // and rounding out of the result.
    std::vector<float> values(6 * 3, 0.0f);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            values[static_cast<size_t>(y * 6 + x)] = 0.1f * static_cast<float>(x + y);
            values[static_cast<size_t>(y * 6 + 3 + x)] = 0.9f;
        }
    }
    gb::BakeMap map = greyMap(0, values, gb::kDepthFloat);
    gb::finishMap(map, TrackedVector<uint8_t>(18, 1), r, gb::FinishSettings());
    const std::vector<float> out = channel0(map);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(out[0], 0.2f, 1e-6);
    EXPECT_NEAR(out[1], 0.9f, 1e-6);
}

// An image of many rows and tasks, a few covered discs in it, and every
// finishing path.
struct DiscImage {
    DiscImage() {
        const size_t samples = static_cast<size_t>(r.sampledWidth) * static_cast<size_t>(r.sampledHeight);
        coverage.assign(samples, 0);
        // A fixed seed and unsigned arithmetic that wraps give the same pixels on every run. The
        // top 24 bits fit a float exactly and are scaled to about -0.1..1.1, so values on both
        // sides of the clamping range occur.
        uint32_t state = 12345;
        for (size_t i = 0; i < samples; ++i) {
            const double x = static_cast<double>(i % static_cast<size_t>(r.sampledWidth));
            const double y = static_cast<double>(i / static_cast<size_t>(r.sampledWidth));
            const bool disc = std::hypot(x - 60, y - 50) < 30 || std::hypot(x - 230, y - 200) < 15;
            // Besides the two discs a single sample at (290, 10) is covered, so filling also has
            // to start from an isolated point.
            coverage[i] = disc || (x == 290 && y == 10) ? 1 : 0;
            for (int c = 0; c < 3; ++c) {
                state = state * 1664525u + 1013904223u;
                kernel.pixels.push_back(static_cast<float>(state >> 8) / 16777216.0f * 1.2f - 0.1f);
            }
        }
        flood.blendMethod = 1;
        diffuse.blendMethod = 2;
        background.fillBackground = true;
        normalised.normalizedThickness = true;
    }

    struct Case {
        const char* name;
        int32_t kind;
        int32_t depth;
        float gamma;
        // A reference into the DiscImage that made the case, so the image must outlive the list.
        const gb::FinishSettings& settings;
    };
    std::vector<Case> cases() const {
        return {
            {"fill average", gb::kOcclusionMap, gb::kDepth16, 1.0f, average},
            {"flood, 8 bits, gamma", gb::kTangentNormalMap, gb::kDepth8, 2.2f, flood},
            {"diffuse fill, float", gb::kWorldNormalMap, gb::kDepthFloat, 1.0f, diffuse},
            {"background", gb::kCurvatureMap, gb::kDepth16, 1.0f, background},
            {"thickness normalised", gb::kThicknessMap, gb::kDepth16, 1.0f, normalised},
        };
    }
    gb::BakeMap map(const Case& c) const {
        gb::BakeMap m = kernel;
        m.kind = c.kind;
        m.depth = c.depth;
        m.gamma = c.gamma;
        return m;
    }

    // Gives 300 x 262 samples for 150 x 131 texels. The constructor body can read it because
    // member initialisers run first.
    const gb::Resolution r = resolution(150, 131, 2);
    TrackedVector<uint8_t> coverage;
    gb::BakeMap kernel;
    gb::FinishSettings average;
    gb::FinishSettings flood;
    gb::FinishSettings diffuse;
    gb::FinishSettings background;
    gb::FinishSettings normalised;
};

TEST(BakeFinish, SameBytesOnOneThreadAndOnAll) {
    const DiscImage image;
    for (const DiscImage::Case& c : image.cases()) {
        SCOPED_TRACE(c.name);
        gb::BakeMap all = image.map(c);
        gb::BakeMap one = all;
        gb::finishMap(all, image.coverage, image.r, c.settings);
        // An arena with a single slot keeps the parallel loops inside execute on one thread, while
        // the call before it may use all workers. Exact equality then shows that neither the split
        // into tasks nor their order affects the result.
        tbb::task_arena single(1);
        single.execute([&] { gb::finishMap(one, image.coverage, image.r, c.settings); });
        ASSERT_EQ(all.pixels.size(), 3u * 150u * 131u);
        EXPECT_EQ(all.pixels, one.pixels);
    }
}

// Every path looks at the stop by its samples, rows and fronts; a stop that
// never comes changes nothing.
TEST(BakeFinish, ARequestedStopEndsEveryPath) {
    const DiscImage image;
    for (const DiscImage::Case& c : image.cases()) {
        SCOPED_TRACE(c.name);
        // The interrupted map is not read again, since it may be only partly finished. The two
        // complete runs below start from fresh copies, one without a stop and one with a stop that
        // is polled but not reached.
        gb::BakeMap stopped = image.map(c);
        const zv::test::StopAfterPolls asked(0);
        EXPECT_TRUE(zv::test::stopsInterrupted(
            [&] { gb::finishMap(stopped, image.coverage, image.r, c.settings, asked.stop()); }));
        gb::BakeMap plain = image.map(c);
        gb::finishMap(plain, image.coverage, image.r, c.settings);
        gb::BakeMap looked = image.map(c);
        const zv::test::StopAfterPolls never(1 << 30);
        gb::finishMap(looked, image.coverage, image.r, c.settings, never.stop());
        EXPECT_EQ(looked.pixels, plain.pixels);
    }
}

}  // namespace
}  // namespace zv
