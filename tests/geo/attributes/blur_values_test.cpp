/*
 * Checks the arithmetic beneath attribute blurring on inputs small enough to work out by hand. A
 * mode and its parameters become a pair of steps, attribute values are copied into a flat float
 * buffer and back, and a pass moves points towards their neighbours from a source buffer into a
 * separate target. The pass cases fill the scratch directly, so its offsets, neighbours, mask and
 * weights have to agree with each other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/attribute.h"
#include "core/strings_table.h"
#include "geo/attributes/blur_scratch.h"
#include "geo/attributes/blur_values.h"

namespace zv::geo::attributes {
namespace {

TEST(BlurSteps, ByMode) {
    struct Case {
        int64_t mode;
        float frequency;
        float first, second;
    };
    // A frequency of 0.000009 must give the same pair as 0: a second step solved from 1/l + 1/m =
    // 0.000009 would lie about 3.6e-6 away, outside the tolerance of 1e-6. Mode 7 gets the
    // Laplacian pair.
    const Case cases[] = {
        {kBlurLaplacian, 0.1f, 0.25f, 0.25f},
        {kBlurVolumePreserving, 0.1f, 0.6313984f, -0.6739516f},
        {kBlurVolumePreserving, 0.0f, 0.6324555f, -0.6324555f},
        {kBlurVolumePreserving, 0.000009f, 0.6324555f, -0.6324555f},
        {kBlurCustom, 0.1f, 0.5f, -0.5f},
        {7, 0.1f, 0.25f, 0.25f},
    };
    for (const Case& c : cases) {
        const BlurSteps steps = blurSteps(c.mode, c.frequency, 0.25f, 0.5f, -0.5f);
        EXPECT_NEAR(steps.first, c.first, 1e-6) << c.mode << " " << c.frequency;
        EXPECT_NEAR(steps.second, c.second, 1e-6) << c.mode << " " << c.frequency;
    }
    // The two steps of a volume-preserving pair satisfy 1/l + 1/m = k.
    const BlurSteps s = blurSteps(kBlurVolumePreserving, 0.15f, 0, 0, 0);
    EXPECT_NEAR(1 / s.first + 1 / s.second, 0.15, 1e-5);
}

TEST(BlurFloats, ReadAndWriteEveryStorage) {
    StringsTable strings;
    const int64_t n = 2500;  // three pages, the last partly used
    for (const Storage storage : {Storage::Int, Storage::Int64, Storage::Float, Storage::Double}) {
        const double defaults[] = {7, -3};
        Attribute a(&strings, "v", storage, 2, 0, n, defaults);
        // Neither default is -1, so an element the read left out would show.
        TrackedVector<float> values(2 * n, -1.0f);
        readFloats(a, n, values.data());
        EXPECT_EQ(values[0], 7.0f);
        EXPECT_EQ(values[2 * n - 1], -3.0f);
        for (int64_t i = 0; i < n; ++i) {
            // The fraction tells truncation from other conversions: integer storage must turn
            // 1024.75 into 1024 and -1024.75 into -1024, where rounding would give 1025 and
            // flooring -1025.
            values[2 * i] = static_cast<float>(i) + 0.75f;
            values[2 * i + 1] = -static_cast<float>(i) - 0.75f;
        }
        const int64_t id = a.dataId();
        writeFloats(a, n, values.data());
        EXPECT_NE(a.dataId(), id);
        const bool integer = storage == Storage::Int || storage == Storage::Int64;
        for (const int64_t i : {int64_t{0}, int64_t{1023}, int64_t{1024}, n - 1}) {
            EXPECT_EQ(a.getAsDouble(i, 0), integer ? double(i) : double(i) + 0.75)
                << int(storage) << " " << i;
            EXPECT_EQ(a.getAsDouble(i, 1), integer ? -double(i) : -double(i) - 0.75)
                << int(storage) << " " << i;
        }
        TrackedVector<float> back(2 * n, 0.0f);
        readFloats(a, n, back.data());
        EXPECT_EQ(back[2 * 1500], integer ? 1500.0f : 1500.75f) << int(storage);
    }
    // Fewer elements than n: only those are read, the rest become 0.
    Attribute shortOne(&strings, "s", Storage::Float, 1, 0, 3, nullptr);
    shortOne.setFromDouble(2, 0, 4);
    // Prefilled with 9 so that the trailing zeros must have been written by the read.
    TrackedVector<float> five(5, 9.0f);
    readFloats(shortOne, 5, five.data());
    EXPECT_EQ(std::vector<float>(five.begin(), five.end()), (std::vector<float>{0, 0, 4, 0, 0}));
}

TEST(BlurPass, MovesByMaskAndStepAndSkipsNumbersPastN) {
    BlurScratch s;
    // Point 0: neighbours 1 and 3 (3 is past n = 3); point 1: neighbour 0;
    // point 2: neighbour 0 but mask 0.
    s.offsets = {0, 2, 3, 4};
    s.neighbours = {1, 3, 0, 0};
    s.mask = {1.0f, 0.5f, 0.0f};
    const float source[] = {0, 0, 4, 8, 2, 2};
    float target[6] = {};
    // Point 1 covers mask 0.5 times step 0.5, a quarter of the way from (4, 8) to (0, 0), and
    // lands on (3, 6).
    smoothPass(s, false, 0.5f, 3, 2, source, target);
    // Point 0: sum = source[1] / 2 = (2, 4), moved half way: (1, 2).
    EXPECT_EQ(std::vector<float>(target, target + 6), (std::vector<float>{1, 2, 3, 6, 2, 2}));
    // One weight per entry of neighbours, in the same order. Point 0 moves the whole way to 0.25 *
    // (4, 8) = (1, 2): the 0.75 of the skipped neighbour is not shared out among the rest.
    s.weights = {0.25f, 0.75f, 1.0f, 1.0f};
    smoothPass(s, true, 1.0f, 3, 2, source, target);
    EXPECT_EQ(std::vector<float>(target, target + 6), (std::vector<float>{1, 2, 2, 4, 2, 2}));
    // The general path of nine components gives what the unrolled ones do.
    std::vector<float> nine(27), out9(27);
    for (size_t i = 0; i < nine.size(); ++i) {
        nine[i] = static_cast<float>(i % 9) + (i / 9 == 1 ? 4.0f : 0.0f);
    }
    // The weights are still set but must be ignored here: point 0 goes from 0 half way to 4 / 2,
    // giving 1, and component 4 of point 1 goes a quarter of the way from 8 to 4, giving 7.
    smoothPass(s, false, 0.5f, 3, 9, nine.data(), out9.data());
    EXPECT_EQ(out9[0], 1.0f);
    EXPECT_EQ(out9[9 + 4], 7.0f);
}

}  // namespace
}  // namespace zv::geo::attributes
