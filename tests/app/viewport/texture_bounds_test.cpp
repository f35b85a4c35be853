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

using namespace zorvan3DView;

namespace {

using Range = std::pair<uint8_t, uint8_t>;

// An RGBA level whose red is the column's value and whose alpha is the row's.
TextureBounds::Level level(const std::vector<uint8_t>& reds, const std::vector<uint8_t>& alphas) {
    TextureBounds::Level out{static_cast<int>(reds.size()), static_cast<int>(alphas.size()), {}};
    for (uint8_t a : alphas) {
        for (uint8_t r : reds) {
            out.rgba.insert(out.rgba.end(), {r, 0, 0, a});
        }
    }
    return out;
}

std::vector<uint8_t> ramp(int n, int step) {
    std::vector<uint8_t> values;
    for (int i = 0; i < n; ++i) {
        values.push_back(static_cast<uint8_t>(i * step));
    }
    return values;
}

TEST(TextureBounds, BoxesReadTheirBlocksWithTheLinearNeighboursOfThose) {
    // 64 columns of red 0, 4, 8, ...; 32 rows of alpha 0, 8, 16, ...; blocks of 8 texels, each
    // reaching one texel beyond its sides (the first and last across the wrap).
    const TextureBounds bounds({level(ramp(64, 4), ramp(32, 8))});
    struct Case {
        const char* name;
        float u0, v0, u1, v1;
        Range red;
        Range alpha;
    };
    const Case cases[] = {
        {"inside one block", 17.5f / 64, 9.5f / 32, 18.5f / 64, 10.5f / 32, {60, 96}, {56, 128}},
        {"into the next block", 22.5f / 64, 9.5f / 32, 24.5f / 64, 9.5f / 32, {60, 128}, {56, 128}},
        {"across the wrap", 63.5f / 64, 9.5f / 32, 64.5f / 64, 9.5f / 32, {0, 252}, {56, 128}},
        {"one period later",
         1.0f + 17.5f / 64,
         1.0f + 9.5f / 32,
         1.0f + 18.5f / 64,
         1.0f + 10.5f / 32,
         {60, 96},
         {56, 128}},
        {"a whole period", 0.0f, 0.0f, 1.0f, 1.0f, {0, 252}, {0, 248}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bounds.range(TextureBounds::Red, c.u0, c.v0, c.u1, c.v1), c.red) << c.name;
        EXPECT_EQ(bounds.range(TextureBounds::Alpha, c.u0, c.v0, c.u1, c.v1), c.alpha) << c.name;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(bounds.range(TextureBounds::Red, nan, 0.1f, nan, 0.1f), Range(0, 252));
}

TEST(TextureBounds, EveryLevelCountsAndUnusableLevelsBoundNothing) {
    // The full-size level never reaches 255; its one-texel level does.
    const TextureBounds bounds(
        {level(std::vector<uint8_t>(16, 200), std::vector<uint8_t>(16, 10)), level({255}, {250})});
    EXPECT_EQ(bounds.range(TextureBounds::Red, 0.1f, 0.1f, 0.2f, 0.2f), Range(200, 255));
    EXPECT_EQ(bounds.range(TextureBounds::Alpha, 0.1f, 0.1f, 0.2f, 0.2f), Range(10, 250));
    // A constant channel over every level.
    const TextureBounds flat(
        {level(std::vector<uint8_t>(16, 7), std::vector<uint8_t>(16, 9)), level({7}, {9})});
    EXPECT_EQ(flat.range(TextureBounds::Alpha, 0.1f, 0.1f, 0.2f, 0.2f), Range(9, 9));
    // Without usable levels anything may be read.
    TextureBounds::Level truncated = level(ramp(4, 1), ramp(4, 1));
    truncated.rgba.pop_back();
    for (const TextureBounds& unusable : {TextureBounds({}), TextureBounds({truncated})}) {
        EXPECT_EQ(unusable.range(TextureBounds::Red, 0.1f, 0.1f, 0.2f, 0.2f), Range(0, 255));
    }
}

TEST(MaterialAlpha, TheMapsMultiplyAndLookupsReachAsFarAsTheShift) {
    // One row of 100 texels: opacity red 100 up to column 49 and 255 from 50; base alpha 200.
    std::vector<uint8_t> reds(100, 100);
    std::fill(reds.begin() + 50, reds.end(), 255);
    auto opacity = std::make_shared<TextureBounds>(std::vector{level(reds, {255})});
    auto base = std::make_shared<TextureBounds>(std::vector{level(std::vector<uint8_t>(100, 0), {200})});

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
