/*
 * Checks how a spine curve becomes the points, corner positions and per-point values that the
 * extrusion follows, and how curves are counted and converted before that. readSpine is tested on
 * polygons, where it fills the scratch in one call, and on geometry converted from curves. The
 * other tests hold two shortcuts against the full conversion: counting its elements beforehand and
 * converting only the first primitive.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geo/curve/convert_to_polygons.h"
#include "geo/curve/curve_test_geometry.h"
#include "geo/curve/sample_parameters.h"
#include "geo/extrude/conversion_count.h"
#include "geo/extrude/extrude_rig.h"
#include "geo/extrude/spine_input.h"

namespace zv::geo::extrude::test {
namespace {

using curve_test::Prim;

TEST(ExtrudeSpineInput, CornersReversalAndValues) {
    struct Case {
        const char* what;
        std::vector<math::Vec3d> points;
        bool closed;
        bool reverse;
        std::vector<double> corners;
    };
    const std::vector<math::Vec3d> five = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {2, 2, 4}};
    // Corners are the inner points as fractions of the length. The five points have segments of 1,
    // 1, 2 and 4, so 1/8, 2/8 and 4/8. Reversal leaves these positions as they are along the
    // input. The closed square has its corners at thirds: the closing edge is not part of the
    // spine.
    const Case cases[] = {
        {"two points", {{0, 0, 0}, {0, 0, 3}}, false, false, {}},
        {"five points", five, false, false, {0.125, 0.25, 0.5}},
        {"five points reversed", five, false, true, {0.125, 0.25, 0.5}},
        {"closed square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true, false, {1.0 / 3, 2.0 / 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        std::vector<int64_t> ids;
        for (size_t i = 0; i < c.points.size(); ++i) {
            ids.push_back(static_cast<int64_t>(i));
        }
        // The second primitive is there to be ignored; the spine comes from the first.
        curve_test::build(rig.input, c.points, {Prim{0, c.closed, ids}, Prim{0, false, {0, 1}}});
        Attribute* t =
            rig.input.addAttribute(AttributeOwner::Point, "thickness", Storage::Int, 1, 0, nullptr);
        for (size_t i = 0; i < c.points.size(); ++i) {
            t->setFromDouble(static_cast<int64_t>(i), 0, static_cast<double>(i));
        }
        // A string attribute cannot give numbers, so the lookup must return null although the name
        // matches.
        rig.input.addAttribute(AttributeOwner::Point, "twist", Storage::String, 1, 0, nullptr);
        const Attribute* thickness = findSpineAttrib(rig.input, "thickness");
        EXPECT_EQ(thickness, t);
        EXPECT_EQ(findSpineAttrib(rig.input, "twist"), nullptr);
        readSpine(rig.input, false, thickness, nullptr, c.reverse, rig.s);
        ASSERT_EQ(rig.s.spinePoints.size(), c.points.size());
        ASSERT_EQ(rig.s.spineThickness.size(), c.points.size());
        EXPECT_TRUE(rig.s.spineTwist.empty());
        for (size_t i = 0; i < c.points.size(); ++i) {
            // Reversal reads from the far end: with five points, spine point 0 comes from input
            // point 4. Points and thickness must turn round together.
            const size_t from = c.reverse ? c.points.size() - 1 - i : i;
            EXPECT_EQ(rig.s.spinePoints[i], c.points[from]);
            EXPECT_EQ(rig.s.spineThickness[i], static_cast<double>(from));
        }
        ASSERT_EQ(rig.s.spineCornerPositions.size(), c.corners.size());
        for (size_t i = 0; i < c.corners.size(); ++i) {
            EXPECT_DOUBLE_EQ(rig.s.spineCornerPositions[i], c.corners[i]);
        }
    }
}

TEST(ExtrudeSpineInput, ConvertedCurvesHaveNoCornersAndSingleVerticesNoSpine) {
    Rig rig;
    // A single vertex spans no length, and the spine must come out empty.
    curve_test::build(rig.input, curve_test::pointsOnX(3), {Prim{0, false, {0}}});
    readSpine(rig.input, false, nullptr, nullptr, false, rig.s);
    EXPECT_TRUE(rig.s.spinePoints.empty());
    curve_test::build(rig.input, curve_test::pointsOnX(5), {Prim{0, false, {0, 1, 2, 3, 4}}});
    // The second argument says that the polygon came from a curve. Its inner points are then
    // samples and not corners, so no corner positions are listed.
    readSpine(rig.input, true, nullptr, nullptr, false, rig.s);
    EXPECT_EQ(rig.s.spinePoints.size(), 5u);
    EXPECT_TRUE(rig.s.spineCornerPositions.empty());
}

// convertedCounts must predict the size of the converted geometry exactly without converting it,
// also for shared points, loose points and curves that cannot be evaluated.
TEST(ExtrudeSpineInput, PreCountEqualsTheConversion) {
    struct Case {
        const char* what;
        std::vector<Prim> prims;
    };
    const std::vector<int64_t> all = curve_test::range(6);
    // A curve of order 4 over six points needs 6 + 4 = 10 knots. The fourfold end knots make it
    // start and end at its outer points.
    const std::vector<double> kOpenKnots = {0, 0, 0, 0, 1, 1, 2, 2, 2, 2};
    const Case cases[] = {
        {"open NURBS", {Prim{1, false, all, 4, kOpenKnots}}},
        {"closed NURBS", {Prim{1, true, {0, 1, 2, 3, 4}, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}}},
        {"Bezier", {Prim{2, false, {0, 1, 2, 3, 4, 5, 6}, 4, {0, 1, 2}}}},
        {"closed Bezier", {Prim{2, true, {0, 1, 2, 3, 4, 5}, 4, {0, 1, 2}}}},
        {"curve sharing a polygon's points", {Prim{0, true, {0, 1, 2}}, Prim{1, false, all, 4, kOpenKnots}}},
        {"unusable curve and loose points",
         {Prim{1, false, {0, 1}, 4, {0, 0, 0, 1, 1, 1}}, Prim{0, false, {4, 5}}}},
        {"polygons only", {Prim{0, true, {0, 1, 2}}, Prim{0, false, {3, 4}}}},
    };
    for (const Case& c : cases) {
        for (const bool open : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (open ? ", opened" : ""));
            StringsTable strings;
            Detail src(&strings);
            Detail dst(&strings);
            curve_test::build(src, curve_test::pointsOnX(7), c.prims);
            // Differs between the two runs so that the count is tried with more than one number of
            // steps.
            const int32_t steps = open ? 256 : 13;
            curve::convertToPolygons(
                dst, src,
                [steps](const curve::Basis& b, const curve::ControlPoints&, curve::ParameterList& out) {
                    curve::sampleParameters(b, steps, out);
                },
                open);
            // Must get the same steps and open flag as the conversion above, since both decide how
            // many points each curve yields.
            const ElementCounts counts = convertedCounts(src, steps, open);
            EXPECT_EQ(counts.points, dst.pointCount());
            EXPECT_EQ(counts.vertices, dst.vertexCount());
            EXPECT_EQ(counts.primitives, dst.primitiveCount());
        }
    }
}

TEST(ExtrudeSpineInput, FirstPrimitiveConvertsAsInTheWhole) {
    StringsTable strings;
    Detail spine(&strings);
    // The two curves share point 4, so taking out the first one has to cope with a point that
    // another primitive uses too.
    curve_test::build(spine, curve_test::pointsOnX(6),
                      {Prim{1, false, curve_test::range(5), 4, {0, 0, 0, 0, 1, 2, 2, 2, 2}},
                       Prim{1, false, {4, 5}, 2, {0, 0, 1, 1}}});
    const auto sample = [](const curve::Basis& b, const curve::ControlPoints&, curve::ParameterList& out) {
        curve::sampleParameters(b, 256, out);
    };
    Detail whole(&strings);
    curve::convertToPolygons(whole, spine, sample, true);
    Detail first(&strings);
    firstPrimitiveOf(spine, first);
    EXPECT_EQ(first.primitiveCount(), 1);
    Detail part(&strings);
    curve::convertToPolygons(part, first, sample, true);
    CookScratch a;
    CookScratch b;
    readSpine(whole, true, nullptr, nullptr, false, a);
    readSpine(part, true, nullptr, nullptr, false, b);
    // The knots 0, 1 and 2 bound two spans of 256 steps each, and the end adds one point: 513.
    EXPECT_EQ(a.spinePoints.size(), 256u * 2 + 1);
    // Compared exactly, since the same curve evaluated at the same parameters must give the same
    // points.
    EXPECT_EQ(a.spinePoints, b.spinePoints);
}

}  // namespace
}  // namespace zv::geo::extrude::test
