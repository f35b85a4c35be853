/*
 * Tests the size measures and bounding boxes of the deform code. The first two tests hold
 * boxMeasure, which sees only a size, against geometryMeasure, which works from real primitives,
 * and pin both to numbers worked by hand. The bounds tests cover the box around selected points,
 * including a selection that matches nothing, and the target boxes built from a justify setting
 * without any geometry.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/element_selection_scratch.h"
#include "core/strings_table.h"
#include "geo/deform/match_size.h"

namespace zv::geo {
namespace {

using deform::boxMeasure;
using deform::geometryMeasure;
using V3 = math::Vec3<double>;

// A box from lo to hi: eight points (bit 0 x, bit 1 y, bit 2 z) and six
// quadrilaterals running clockwise seen from outside.
void buildBox(Detail& d, const V3& lo, const V3& hi) {
    d.clear();
    d.setPointCount(8);
    // The face table relies on this numbering: p = 6 has bits 1 and 2 set and lands on (lo.x,
    // hi.y, hi.z).
    for (int p = 0; p < 8; ++p) {
        d.P()->setFromDouble(p, 0, p & 1 ? hi.x : lo.x);
        d.P()->setFromDouble(p, 1, p & 2 ? hi.y : lo.y);
        d.P()->setFromDouble(p, 2, p & 4 ? hi.z : lo.z);
    }
    const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                             {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    d.setVertexAndPrimitiveCounts(24, 6);
    // Each face owns vertices f * 4 to f * 4 + 3, hence 24 vertices over only eight shared points.
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 4; ++k) {
            d.setVertexPoint(f * 4 + k, faces[f][k]);
        }
        d.setPrimitive(f, f * 4, 4, true);
    }
}

TEST(MatchSizeMeasures, BoxesMeasureTheSameAsTheirPolygons) {
    // The last size is flat in y: four faces collapse to lines that still count towards the
    // perimeter, 8 * 2.5 = 20, while the volume is 0.
    const V3 sizes[] = {{1, 1, 1}, {2, 3, 4}, {0.5, 0, 2}};
    StringsTable strings;
    Detail d(&strings);
    for (const V3& s : sizes) {
        // The corner lies off the origin, so a measure that depended on position would differ from
        // boxMeasure.
        buildBox(d, {-1, 2, 0.5}, V3{-1, 2, 0.5} + s);
        for (const int kind : {deform::kScalePerimeter, deform::kScaleArea, deform::kScaleVolume}) {
            EXPECT_NEAR(geometryMeasure(d, kind), boxMeasure(s, kind), 1e-9) << kind << " " << s.x;
        }
    }
    // Edges count once per face they bound, so the perimeter is 8 * (2 + 3 + 4) = 72; the area is
    // 2 * (6 + 12 + 8) = 52.
    EXPECT_NEAR(boxMeasure({2, 3, 4}, deform::kScalePerimeter), 72, 1e-12);
    EXPECT_NEAR(boxMeasure({2, 3, 4}, deform::kScaleArea), 52, 1e-12);
    EXPECT_NEAR(boxMeasure({2, 3, 4}, deform::kScaleVolume), 24, 1e-12);
    // A mirrored side turns the volume negative, while the area ignores the sign.
    EXPECT_NEAR(boxMeasure({-2, 3, 4}, deform::kScaleVolume), -24, 1e-12);
    EXPECT_NEAR(boxMeasure({-2, 3, 4}, deform::kScaleArea), 52, 1e-12);
    EXPECT_NEAR(boxMeasure({1, 1, 1}, 0), 1, 1e-12);
}

TEST(MatchSizeMeasures, OpenPrimitivesHaveOnlyPerimeter) {
    StringsTable strings;
    Detail d(&strings);
    EXPECT_EQ(geometryMeasure(d, deform::kScalePerimeter), 0);
    d.setPointCount(3);
    const double points[3][3] = {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}};
    for (int p = 0; p < 3; ++p) {
        for (int k = 0; k < 3; ++k) {
            d.P()->setFromDouble(p, k, points[p][k]);
        }
    }
    d.setVertexAndPrimitiveCounts(4, 2);
    for (int v = 0; v < 3; ++v) {
        d.setVertexPoint(v, v);
    }
    // The fourth vertex gives the second primitive a single corner; though closed, it adds nothing
    // to any measure.
    d.setVertexPoint(3, 0);
    d.setPrimitive(0, 0, 3, false);
    d.setPrimitive(1, 3, 1, true);
    EXPECT_NEAR(geometryMeasure(d, deform::kScalePerimeter), 7, 1e-12);
    EXPECT_EQ(geometryMeasure(d, deform::kScaleArea), 0);
    EXPECT_EQ(geometryMeasure(d, deform::kScaleVolume), 0);
    // Closing the 3-4-5 triangle adds the edge of length 5, 7 + 5 = 12, and gives it an area of 3
    // * 4 / 2 = 6.
    d.setPrimitive(0, 0, 3, true);
    EXPECT_NEAR(geometryMeasure(d, deform::kScalePerimeter), 12, 1e-12);
    EXPECT_NEAR(geometryMeasure(d, deform::kScaleArea), 6, 1e-12);
}

TEST(MatchSizeBounds, SelectedPointsOrTheZeroBox) {
    StringsTable strings;
    Detail d(&strings);
    ElementGroup scratch(nullptr, {}, AttributeOwner::Point, 0, false, false);
    PatternScratch patterns;
    TrackedString error;
    math::BBox3<double> box;
    // Without points the call still succeeds and gives the zero box, not an inverted one.
    ASSERT_TRUE(deform::selectedPointBounds(d, TrackedString(), 0, scratch, error, patterns, box));
    EXPECT_EQ(box.min, V3());
    EXPECT_EQ(box.max, V3());

    // Two pages: the second holds one point, the first 1024 copies of one value.
    d.setPointCount(1025);
    d.P()->setFromDouble(1024, 0, -3);
    d.P()->setFromDouble(1024, 1, 7);
    // Point 2000 does not exist; matching nothing is no error and gives the zero box.
    const struct {
        const char* pattern;
        V3 min;
        V3 max;
    } cases[] = {
        {"", {-3, 0, 0}, {0, 7, 0}},
        {"1024", {-3, 7, 0}, {-3, 7, 0}},
        {"5", {0, 0, 0}, {0, 0, 0}},
        {"2000", {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(
            deform::selectedPointBounds(d, TrackedString(c.pattern), 3, scratch, error, patterns, box))
            << c.pattern;
        EXPECT_EQ(box.min, c.min) << c.pattern;
        EXPECT_EQ(box.max, c.max) << c.pattern;
    }
    // Point 3 lies just past the range 1-2, so its z of 9 must stay out of the box.
    d.P()->setFromDouble(3, 2, 9);
    ASSERT_TRUE(deform::selectedPointBounds(d, TrackedString("1-2"), 3, scratch, error, patterns, box));
    EXPECT_EQ(box.max, V3());
    EXPECT_FALSE(deform::selectedPointBounds(d, TrackedString("@a"), 3, scratch, error, patterns, box));
    EXPECT_FALSE(error.empty());
}

TEST(MatchSizeBounds, FixedTargetBoxesFollowTheJustify) {
    const int justify[3] = {deform::kSideMin, deform::kSideCenter, deform::kSideMax};
    const int none[3] = {deform::kSideNone, deform::kSideNone, deform::kSideNone};
    // The justified side sits on the position: x from 1 to 3, y centred on 2, z ending at 3.
    // Origin ignores both position and size and uses a unit box at zero. A size of -2 reaches from
    // 1 down to -1, and the result is still ordered min to max.
    const struct {
        deform::MatchTarget mode;
        const int* justify;
        V3 size;
        V3 min;
        V3 max;
    } cases[] = {
        {deform::MatchTarget::Origin, justify, {5, 5, 5}, {0, -0.5, -1}, {1, 0.5, 0}},
        {deform::MatchTarget::Origin, none, {5, 5, 5}, {-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}},
        {deform::MatchTarget::Explicit, justify, {2, 4, 6}, {1, 0, -3}, {3, 4, 3}},
        {deform::MatchTarget::Explicit, justify, {-2, 4, 6}, {-1, 0, -3}, {1, 4, 3}},
    };
    for (const auto& c : cases) {
        const math::BBox3<double> b = deform::fixedTargetBox(c.mode, c.justify, {1, 2, 3}, c.size);
        EXPECT_EQ(b.min, c.min);
        EXPECT_EQ(b.max, c.max);
    }
}

}  // namespace
}  // namespace zv::geo
