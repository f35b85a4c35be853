/*
 * Pins down how addNewPoint reduces a blended CV to at most four sources for a new point. Each
 * case builds a CV with blended, adds it to an empty NewPoints and reads the appended entry back.
 * The expected lists show weights ordered by falling magnitude, equal magnitudes in source order,
 * and the base index added to each source.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "geo/carve/new_point.h"

namespace zv::geo::carve {
namespace {

curve::BlendedCV blended(const std::vector<double>& weights) {
    curve::BlendedCV cv;
    cv.count = static_cast<int32_t>(weights.size());
    for (std::size_t j = 0; j < weights.size(); ++j) {
        cv.sources[j] = static_cast<int32_t>(j);
        cv.weights[j] = weights[j];
    }
    cv.position = {1, 2, 3, 0.5};
    return cv;
}

TEST(AddNewPoint, KeepsTheFourHeaviestSources) {
    struct Case {
        const char* what;
        std::vector<double> weights;
        std::vector<int64_t> indices;
        std::vector<float> want;
    };
    // In the zero-sum case the four kept weights 1, -1, 0.5 and -0.5 add up to 0, so no factor can
    // bring them to the whole sum of 0.1 and they stay as given.
    const std::vector<Case> cases = {
        {"three unscaled", {0.5, -0.5, 1.0}, {12, 10, 11}, {1.0f, 0.5f, -0.5f}},
        {"zero sum unscaled", {1, -1, 0.5, -0.5, 0.1}, {10, 11, 12, 13}, {1.0f, -1.0f, 0.5f, -0.5f}},
        {"NaN last", {std::nan(""), 0.25, 0.75}, {12, 11, 10}, {0.75f, 0.25f, std::nanf("")}},
    };
    for (const Case& c : cases) {
        NewPoints points;
        const int32_t i = addNewPoint(points, blended(c.weights), 10, {});
        ASSERT_EQ(i, 0);
        const ElementSource& got = points.sources[0];
        ASSERT_EQ(got.count, static_cast<int32_t>(c.indices.size())) << c.what;
        EXPECT_EQ(got.copySlot, -1);
        for (int32_t j = 0; j < got.count; ++j) {
            EXPECT_EQ(got.indices[j], c.indices[j]) << c.what << " slot " << j;
            // NaN is unequal to itself, so a float comparison would fail even on the right answer.
            if (std::isnan(c.want[j])) {
                EXPECT_TRUE(std::isnan(got.weights[j])) << c.what;
            } else {
                EXPECT_FLOAT_EQ(got.weights[j], c.want[j]) << c.what << " slot " << j;
            }
        }
        for (int32_t j = got.count; j < ElementSource::kMaxSources; ++j) {
            EXPECT_EQ(got.indices[j], -1);
        }
        EXPECT_EQ(points.positions[0], (std::array<double, 4>{1, 2, 3, 0.5}));
    }
}

TEST(AddNewPoint, SixSourcesScaleToTheirWholeSum) {
    NewPoints points;
    addNewPoint(points, blended({0.3, 0.25, 0.2, 0.15, 0.06, 0.04}), 0, {});
    const ElementSource& got = points.sources[0];
    ASSERT_EQ(got.count, 4);
    // The six weights add up to 1 and the kept four to 0.9, so 0.3 becomes 0.3 / 0.9, about
    // 0.3333, and the four again add up to 1.
    const double kept[4] = {0.3, 0.25, 0.2, 0.15};
    for (int32_t j = 0; j < 4; ++j) {
        EXPECT_EQ(got.indices[j], j);
        EXPECT_FLOAT_EQ(got.weights[j], static_cast<float>(kept[j] / 0.9)) << j;
    }
    EXPECT_EQ(addNewPoint(points, blended({1.0}), 0, {}), 1);
}

}  // namespace
}  // namespace zv::geo::carve
