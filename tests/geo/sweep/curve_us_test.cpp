/*
 * Checks the parameter that computeCurveUVs gives each vertex of a curve, spaced either evenly or
 * by chord length, forwards or reversed. setCurve builds a Detail with a single primitive, and us
 * runs the computation on it with an output that starts at zero. The results are indexed by vertex
 * and compared exactly, so the order of the float operations matters.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/sweep/curve_us.h"

namespace zv::geo::sweep {
namespace {

using Points = std::vector<std::array<double, 3>>;

// One primitive over every point in order.
void setCurve(Detail& d, const Points& points, bool closed) {
    d.clear();
    d.setPointCount(static_cast<int64_t>(points.size()));
    for (size_t p = 0; p < points.size(); ++p) {
        for (int c = 0; c < 3; ++c) {
            d.P()->setFromDouble(static_cast<int64_t>(p), c, points[p][static_cast<size_t>(c)]);
        }
    }
    d.setVertexAndPrimitiveCounts(static_cast<int64_t>(points.size()), 1);
    d.setPrimitive(0, 0, static_cast<int32_t>(points.size()), closed);
    for (size_t v = 0; v < points.size(); ++v) {
        d.setVertexPoint(static_cast<int64_t>(v), static_cast<int64_t>(v));
    }
}

std::vector<float> us(const Detail& d, bool reverse, bool weighted) {
    // The list names primitive 0 alone, the only one setCurve makes.
    TrackedVector<int32_t> curves{0};
    // The output needs one slot for each vertex of the whole detail before the call, not just for
    // the listed curves.
    TrackedVector<float> out(static_cast<size_t>(d.vertexCount()), 0.0F);
    computeCurveUVs(d, curves, reverse, weighted, out);
    return {out.begin(), out.end()};
}

TEST(CurveUsTest, OneCurveBothSpacingsAndDirections) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Points line3{{0, 0, 0}, {1, 0, 0}, {3, 0, 0}};
    const Points square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const Points same{{2, 2, 2}, {2, 2, 2}, {2, 2, 2}};
    // An open curve runs from 0 to 1. A closed one leaves room for its closing edge: the square
    // has perimeter 4, so its last vertex lies at 3/4. The points at 0, 1 and 3 give 0, 1/3 and 1
    // by length but 0, 1/2 and 1 evenly. Reversing turns u into 1 - u, so a closed curve then
    // starts at 1 and ends above 0. Coincident points have a total length of 0, which cannot be
    // divided by, hence the even spacing.
    const struct {
        const char* what;
        Points points;
        bool closed, reverse, weighted;
        std::vector<float> expected;
    } cases[] = {
        {"single vertex", {{5, 0, 0}}, false, false, true, {0.0F}},
        {"open pair", {{0, 0, 0}, {2, 0, 0}}, false, false, true, {0.0F, 1.0F}},
        {"closed pair weighted", {{0, 0, 0}, {2, 0, 0}}, true, false, true, {0.0F, 0.5F}},
        {"closed pair even", {{0, 0, 0}, {2, 0, 0}}, true, false, false, {0.0F, 0.5F}},
        {"coincident points fall back to even", same, false, false, true, {0.0F, 0.5F, 1.0F}},
        {"chord lengths", line3, false, false, true, {0.0F, 1.0F / 3.0F, 1.0F}},
        {"chord lengths reversed", line3, false, true, true, {1.0F, 2.0F / 3.0F, 0.0F}},
        {"even spacing", line3, false, false, false, {0.0F, 0.5F, 1.0F}},
        {"unit square", square, true, false, true, {0.0F, 0.25F, 0.5F, 0.75F}},
        {"unit square reversed", square, true, true, true, {1.0F, 0.75F, 0.5F, 0.25F}},
        {"unit square even reversed", square, true, true, false, {1.0F, 0.75F, 0.5F, 0.25F}},
    };
    StringsTable strings;
    for (const auto& c : cases) {
        Detail d(&strings);
        setCurve(d, c.points, c.closed);
        EXPECT_EQ(us(d, c.reverse, c.weighted), c.expected) << c.what;
    }
    // Both chords touch the NaN point, so the total length is NaN as well. That must not trigger
    // the even fallback, yet the first vertex stays at 0. NaN never equals itself, so the entries
    // are tested one at a time.
    Detail d(&strings);
    setCurve(d, {{0, 0, 0}, {nan, 0, 0}, {3, 0, 0}}, false);
    const std::vector<float> withNan = us(d, false, true);
    EXPECT_EQ(withNan[0], 0.0F);
    EXPECT_TRUE(std::isnan(withNan[1]));
    EXPECT_TRUE(std::isnan(withNan[2]));
}

TEST(CurveUsTest, OnlyListedPrimitivesAreWritten) {
    StringsTable strings;
    Detail d(&strings);
    d.setPointCount(6);
    for (int p = 0; p < 6; ++p) {
        d.P()->setFromDouble(p, 0, p);
    }
    d.setVertexAndPrimitiveCounts(6, 3);
    for (int prim = 0; prim < 3; ++prim) {
        d.setPrimitive(prim, 2 * prim, 2, false);
    }
    for (int v = 0; v < 6; ++v) {
        d.setVertexPoint(v, v);
    }
    TrackedVector<int32_t> curves{0, 2};
    TrackedVector<float> out(6, 0.0F);
    computeCurveUVs(d, curves, false, true, out);
    // Curve 1 is not listed, so slots 2 and 3 keep their zeros; slot 3 would be 1 had it been
    // written. Curve 2 lands in slots 4 and 5, by its vertex numbers and not by its place in the
    // list.
    EXPECT_EQ(std::vector<float>(out.begin(), out.end()), (std::vector<float>{0, 1, 0, 0, 0, 1}));
}

}  // namespace
}  // namespace zv::geo::sweep
