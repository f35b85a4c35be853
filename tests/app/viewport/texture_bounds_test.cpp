// Bounds of a texture's red and alpha over boxes of texture space, across its levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "viewport/material_renderer.h"
#include "viewport/texture_bounds.h"

namespace {

using Range = std::pair<uint8_t, uint8_t>;

// An RGBA level whose red is the column's value and whose alpha is the row's.
std::vector<uint8_t> level(const std::vector<uint8_t>& reds, const std::vector<uint8_t>& alphas) {
    std::vector<uint8_t> rgba;
    for (uint8_t a : alphas) {
        for (uint8_t r : reds) {
            rgba.insert(rgba.end(), {r, 0, 0, a});
        }
    }
    return rgba;
}

std::vector<uint8_t> ramp(int n, int step) {
    std::vector<uint8_t> values;
    for (int i = 0; i < n; ++i) {
        values.push_back(static_cast<uint8_t>(i * step));
    }
    return values;
}

TEST(TextureBounds, BoxesReadTheirTexelsAndTheLinearNeighbours) {
    // 32 columns of red 0, 8, 16, ...; 16 rows of alpha 0, 16, 32, ...
    TextureBounds bounds;
    const std::vector<uint8_t> base = level(ramp(32, 8), ramp(16, 16));
    bounds.addLevel(32, 16, base.data());
    struct Case {
        const char* name;
        float u0, v0, u1, v1;
        Range red;
        Range alpha;
    };
    // Blocks of 8 texels: a box reaches the whole block of each texel it (or linear filtering) reads.
    const Case cases[] = {
        {"inside one block", 2.5f / 32, 2.5f / 16, 3.5f / 32, 3.5f / 16, {0, 56}, {0, 112}},
        {"into the next block", 7.5f / 32, 1.5f / 16, 7.5f / 32, 1.5f / 16, {0, 120}, {0, 112}},
        {"across the wrap", 31.5f / 32, 0.5f / 16, 32.5f / 32, 0.5f / 16, {0, 248}, {0, 112}},
        {"one period later",
         1.0f + 10.5f / 32,
         10.5f / 16,
         1.0f + 10.5f / 32,
         10.5f / 16,
         {64, 120},
         {128, 240}},
        {"a whole period", 0.0f, 0.0f, 1.0f, 1.0f, {0, 248}, {0, 240}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bounds.range(TextureBounds::Red, c.u0, c.v0, c.u1, c.v1), c.red) << c.name;
        EXPECT_EQ(bounds.range(TextureBounds::Alpha, c.u0, c.v0, c.u1, c.v1), c.alpha) << c.name;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(bounds.range(TextureBounds::Red, nan, 0.1f, nan, 0.1f), Range(0, 248));
}

TEST(TextureBounds, EveryLevelCounts) {
    // Level 0 never reaches 255; its one-texel level does.
    TextureBounds bounds;
    const std::vector<uint8_t> fine = level(std::vector<uint8_t>(16, 200), std::vector<uint8_t>(16, 10));
    const std::vector<uint8_t> coarse = level({255}, {250});
    bounds.addLevel(16, 16, fine.data());
    bounds.addLevel(1, 1, coarse.data());
    EXPECT_EQ(bounds.range(TextureBounds::Red, 0.1f, 0.1f, 0.2f, 0.2f), Range(200, 255));
    EXPECT_EQ(bounds.range(TextureBounds::Alpha, 0.1f, 0.1f, 0.2f, 0.2f), Range(10, 250));
    EXPECT_FALSE(bounds.empty());
    EXPECT_TRUE(TextureBounds().empty());
}

TEST(MaterialAlpha, TheMapsMultiplyAndLookupsReachAsFarAsTheShift) {
    // One row of 100 texels: opacity red 100 up to column 49 and 255 from 50; base alpha 200.
    std::vector<uint8_t> reds(100, 100);
    std::fill(reds.begin() + 50, reds.end(), 255);
    const std::vector<uint8_t> opacityLevel = level(reds, {255});
    const std::vector<uint8_t> baseLevel = level(std::vector<uint8_t>(100, 0), {200});
    auto opacity = std::make_shared<TextureBounds>();
    opacity->addLevel(100, 1, opacityLevel.data());
    auto base = std::make_shared<TextureBounds>();
    base->addLevel(100, 1, baseLevel.data());

    MaterialRenderer::AlphaSource source;
    EXPECT_EQ(source.range(0.2f, 0.0f, 0.3f, 1.0f), std::make_pair(1.0f, 1.0f));  // no maps
    source.base = base;
    source.opacity = opacity;
    const float translucent = 200.0f / 255.0f * 100.0f / 255.0f;
    const auto inside = source.range(0.2f, 0.0f, 0.3f, 1.0f);
    EXPECT_FLOAT_EQ(inside.first, translucent);
    EXPECT_FLOAT_EQ(inside.second, translucent);
    // Five texels short of the opaque columns: out of reach without a shift, within it with one.
    EXPECT_FLOAT_EQ(source.range(0.45f, 0.0f, 0.46f, 1.0f).second, translucent);
    source.reach = 0.0225f;
    EXPECT_FLOAT_EQ(source.range(0.45f, 0.0f, 0.46f, 1.0f).second, 200.0f / 255.0f);
    // The opacity map's alpha instead of its red: 255 throughout.
    source.opacityChannel = TextureBounds::Alpha;
    EXPECT_FLOAT_EQ(source.range(0.2f, 0.0f, 0.3f, 1.0f).first, 200.0f / 255.0f);
}

}  // namespace
