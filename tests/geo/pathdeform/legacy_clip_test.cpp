/*
 * Runs the plane clip on small geometries and compares the output primitives, points and index
 * maps with values written out by hand. The main test goes through a table of cases: each is built
 * into an input detail, clipped, and checked for connectivity, source maps and positions. The
 * other tests look at the weights stored for cut points and cut vertices, at curves, which are
 * kept or dropped whole, and at reuse of one clip object. The caller fills primMask before run();
 * the maps and cut lists are read from the same object afterwards.
 */
#include "geo/pathdeform/legacy_clip.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/strings_table.h"
#include "geo/curve/curve_test_geometry.h"

namespace zv {
namespace {

using curve_test::Prim;
using geo::pathdeform::LegacyClip;

// One row of the table: input points and primitives, the settings of the run, and the complete
// expected output. Empty expected lists mean that nothing is left.
struct ClipCase {
    const char* label;
    std::vector<math::Vec3d> points;
    std::vector<Prim> prims;
    // Nonzero lets the plane cut the primitive, zero has it copied as it is. The list may be
    // shorter than the primitives; those past its end are copied too.
    std::vector<uint8_t> mask;
    // True keeps the side the normal points to, here x >= 0; false keeps the other side.
    bool keepPositive;
    // Output primitives as their output points, and the expected maps.
    std::vector<std::vector<int64_t>> outPrims;
    // For each output primitive the input primitive it comes from; the number repeats when a
    // polyline falls into several runs.
    std::vector<int32_t> primSource;
    // For each output point the input point it comes from, or -1 for a point made by a cut.
    std::vector<int32_t> pointSource;
    // Every output point's position.
    std::vector<math::Vec3d> outPoints;
};

// The leading 0 is the primitive kind, which the curve test below tells apart from kind 1; the
// flag is the closed state.
Prim polygon(std::vector<int64_t> points) {
    return {0, true, std::move(points)};
}

Prim polyline(std::vector<int64_t> points) {
    return {0, false, std::move(points)};
}

// Cases against the plane x = 0 with normal (1, 0, 0).
std::vector<ClipCase> clipCases() {
    // Surviving input points come first in their old order, then the cut points. In the first case
    // p0 = (2, 0, 0) is kept and becomes output point 0. The edge from p2 = (-1, 1, 0) to p0 meets
    // x = 0 after a third of its length, at (0, 2/3, 0), output point 1; the edge from p0 to p1
    // gives (0, 0, 0), output point 2. The polygon runs p0, cut towards p1, cut from p2, hence {0,
    // 2, 1}. Points used by no primitive go by their own side of the plane, but stay when there
    // are no primitives at all.
    return {
        {"first vertex alone kept",
         {{2, 0, 0}, {-1, 0, 0}, {-1, 1, 0}},
         {polygon({0, 1, 2})},
         {1},
         true,
         {{0, 2, 1}},
         {0},
         {0, -1, -1},
         {{2, 0, 0}, {0, 2.0 / 3, 0}, {0, 0, 0}}},
        {"second vertex alone kept",
         {{-1, 0, 0}, {1, 0, 0}, {-1, 1, 0}},
         {polygon({0, 1, 2})},
         {1},
         true,
         {{1, 0, 2}},
         {0},
         {1, -1, -1},
         {{1, 0, 0}, {0, 0, 0}, {0, 0.5, 0}}},
        {"kept side away from the normal",
         {{2, 0, 0}, {-1, 0, 0}, {-1, 1, 0}},
         {polygon({0, 1, 2})},
         {1},
         false,
         {{2, 3, 0, 1}},
         {0},
         {1, 2, -1, -1},
         {{-1, 0, 0}, {-1, 1, 0}, {0, 2.0 / 3, 0}, {0, 0, 0}}},
        {"point within tolerance lies on the plane",
         {{1, 0, 0}, {5e-6, 1, 0}, {-1, 0, 0}},
         {polygon({0, 1, 2})},
         {1},
         true,
         {{0, 1, 2}},
         {0},
         {0, 1, -1},
         {{1, 0, 0}, {5e-6, 1, 0}, {0, 0, 0}}},
        {"polygon in the plane removed",
         {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
         {polygon({0, 1, 2})},
         {1},
         true,
         {},
         {},
         {},
         {}},
        {"polygon on the plane and the discarded side removed",
         {{0, 0, 0}, {-1, 1, 0}, {0, 0, 1}},
         {polygon({0, 1, 2})},
         {1},
         true,
         {},
         {},
         {},
         {}},
        {"two-vertex closed polygon removed",
         {{1, 0, 0}, {2, 0, 0}},
         {polygon({0, 1})},
         {1},
         true,
         {},
         {},
         {},
         {}},
        {"polyline in the plane stays whole",
         {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}},
         {polyline({0, 1, 2})},
         {1},
         true,
         {{0, 1, 2}},
         {0},
         {0, 1, 2},
         {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}},
        {"polyline touching the kept side at one vertex removed",
         {{-1, 0, 0}, {0, 1, 0}, {-1, 2, 0}},
         {polyline({0, 1, 2})},
         {1},
         true,
         {},
         {},
         {},
         {}},
        {"polyline split into runs",
         {{-1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, 2, 0}, {1, 2, 0}},
         {polyline({0, 1, 2, 3, 4, 5})},
         {1},
         true,
         {{3, 0, 1, 4}, {5, 2}},
         {0, 0},
         {1, 2, 5, -1, -1, -1},
         {{1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {0, 0, 0}, {0, 1, 0}, {0, 2, 0}}},
        {"shared cut edge makes one point",
         {{2, 0, 0}, {-1, 0, 0}, {0.5, 1, 0}, {0.5, -1, 0}},
         {polygon({0, 1, 2}), polygon({1, 0, 3})},
         {1, 1},
         true,
         {{0, 3, 4, 1}, {5, 3, 0, 2}},
         {0, 1},
         {0, 2, 3, -1, -1, -1},
         {{2, 0, 0}, {0.5, 1, 0}, {0.5, -1, 0}, {0, 0, 0}, {0, 2.0 / 3, 0}, {0, -2.0 / 3, 0}}},
        {"unmasked primitive copied on the discarded side",
         {{-1, 0, 0}, {-2, 0, 0}, {-1, 1, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}},
         {polygon({0, 1, 2}), polygon({3, 4, 5})},
         {0, 1},
         true,
         {{0, 1, 2}, {3, 4, 5}},
         {0, 1},
         {0, 1, 2, 3, 4, 5},
         {{-1, 0, 0}, {-2, 0, 0}, {-1, 1, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}}},
        {"unused points stay on either side",
         {{-1, 0, 0}, {-1, 1, 0}, {-2, 0, 0}, {3, 0, 0}},
         {polygon({0, 1, 2})},
         {1},
         true,
         {},
         {},
         {3},
         {{3, 0, 0}}},
        {"primitives past the mask copied",
         {{-1, 0, 0}, {-2, 0, 0}, {-1, 1, 0}},
         {polygon({0, 1, 2})},
         {},
         true,
         {{0, 1, 2}},
         {0},
         {0, 1, 2},
         {{-1, 0, 0}, {-2, 0, 0}, {-1, 1, 0}}},
        {"no primitives", {{-1, 0, 0}, {1, 0, 0}}, {}, {}, true, {}, {}, {0, 1}, {{-1, 0, 0}, {1, 0, 0}}},
    };
}

// Each case gets its own table, details and clip object, so a failing case cannot affect the next.
TEST(LegacyClip, CutsKeepsAndNumbersByTheRules) {
    for (const ClipCase& c : clipCases()) {
        SCOPED_TRACE(c.label);
        StringsTable strings;
        geo::Detail in(&strings);
        curve_test::build(in, c.points, c.prims);
        geo::Detail out(&strings);
        LegacyClip clip;
        clip.primMask.assign(c.mask.begin(), c.mask.end());
        // The normal has length 2 while the expected results are those of the unit normal,
        // including the point at x = 5e-6 that counts as on the plane. The length must therefore
        // not change what is cut.
        clip.run(out, in, {0, 0, 0}, {2, 0, 0}, c.keepPositive);

        // An ASSERT, because the loop below indexes the output by the expected count.
        ASSERT_EQ(out.primitiveCount(), static_cast<int64_t>(c.outPrims.size()));
        for (size_t p = 0; p < c.outPrims.size(); ++p) {
            const geo::PrimitiveInfo info = out.primitiveInfo(static_cast<int64_t>(p));
            std::vector<int64_t> points;
            for (int32_t k = 0; k < info.vertexCount; ++k) {
                points.push_back(out.vertexPoint.get(info.start + k, 0));
            }
            EXPECT_EQ(points, c.outPrims[p]) << "primitive " << p;
            // Whether a primitive is closed has to carry over from its source: a cut polygon stays
            // closed and the runs of a polyline stay open.
            EXPECT_EQ(info.closed, c.prims[static_cast<size_t>(c.primSource[p])].closed) << "primitive " << p;
        }
        EXPECT_EQ(std::vector<int32_t>(clip.primSource.begin(), clip.primSource.end()), c.primSource);
        EXPECT_EQ(std::vector<int32_t>(clip.pointSource.begin(), clip.pointSource.end()), c.pointSource);
        ASSERT_EQ(clip.pointMap.size(), c.points.size());
        for (size_t p = 0; p < c.points.size(); ++p) {
            // pointMap goes from input to output points and must be the inverse of pointSource. In
            // the first case input point 0 maps to 0, while points 1 and 2 map to a negative value
            // and must not occur in pointSource.
            const int32_t mapped = clip.pointMap[p];
            if (mapped >= 0) {
                EXPECT_EQ(c.pointSource[static_cast<size_t>(mapped)], static_cast<int32_t>(p));
            } else {
                EXPECT_EQ(std::count(c.pointSource.begin(), c.pointSource.end(), static_cast<int32_t>(p)), 0)
                    << p;
            }
        }
        ASSERT_EQ(out.pointCount(), static_cast<int64_t>(c.outPoints.size()));
        for (size_t p = 0; p < c.outPoints.size(); ++p) {
            for (int k = 0; k < 3; ++k) {
                // The bound is smaller than 5e-6, so a point within the plane's tolerance that had
                // been moved onto the plane would fail.
                EXPECT_NEAR(out.P()->getAsDouble(static_cast<int64_t>(p), k), c.outPoints[p][k], 1e-6)
                    << "point " << p << " component " << k;
            }
        }
        // There is one entry per output vertex, also for primitives that were only copied.
        ASSERT_EQ(clip.clipVertexOf.size(), static_cast<size_t>(out.vertexCount()));
    }
}

TEST(LegacyClip, CutVertexWeightsRunFromTheirFirstVertex) {
    StringsTable strings;
    geo::Detail in(&strings);
    curve_test::build(in, {{2, 0, 0}, {-1, 0, 0}, {0.5, 1, 0}, {0.5, -1, 0}},
                      {polygon({0, 1, 2}), polygon({1, 0, 3})});
    geo::Detail out(&strings);
    LegacyClip clip;
    clip.primMask.assign(2, 1);
    clip.run(out, in, {0, 0, 0}, {1, 0, 0}, true);
    // Two polygons with two cut edges each give three cut points, because both cut the edge
    // between points 0 and 1.
    ASSERT_EQ(clip.cutPoints.size(), 3u);
    const LegacyClip::CutPoint& shared = clip.cutPoints[0];
    EXPECT_EQ(shared.pointA, 0);
    EXPECT_EQ(shared.pointB, 1);
    // The edge runs from x = 2 to x = -1, so 2 - 3t = 0 and t = 2/3, measured from pointA.
    EXPECT_EQ(shared.t, static_cast<float>(2.0 / 3));
    // Output vertex 1 cuts the edge from vertex 0; output vertex 5 the same
    // edge from vertex 3 of the second polygon, the other way round.
    const LegacyClip::ClipVertex& first = clip.clipVertices[static_cast<size_t>(clip.clipVertexOf[1])];
    const LegacyClip::ClipVertex& second = clip.clipVertices[static_cast<size_t>(clip.clipVertexOf[5])];
    // The value -1 marks a vertex that lies on a cut and has no input vertex of its own.
    EXPECT_EQ(first.point, -1);
    EXPECT_EQ(first.vertexA, 0);
    EXPECT_EQ(first.vertexB, 1);
    EXPECT_EQ(first.weight, shared.t);
    EXPECT_EQ(second.point, -1);
    EXPECT_EQ(second.vertexA, 3);
    EXPECT_EQ(second.vertexB, 4);
    // The second polygon walks the shared edge from point 1 to point 0, so its weight counts from
    // the other end: 1 - 2/3 = 1/3. Using t unchanged would blend its vertex values towards the
    // wrong end.
    EXPECT_EQ(second.weight, 1.0f - shared.t);
}

// A curve of kind 1 is not cut. It stays with all its control points as soon as one of them is on
// the plane or on the kept side, and goes completely when all are on the discarded side.
TEST(LegacyClip, MaskedCurvesStayOrGoWhole) {
    struct Case {
        const char* label;
        double x;  // of the middle control point; the others lie at x = -1
        // Number of output primitives that come from the curve; the polygon on the kept side
        // always adds one more.
        int64_t primitives;
    };
    const Case cases[] = {{"one control point on the plane", 0, 1},
                          {"one control point across", 0.5, 1},
                          {"all discarded", -0.5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StringsTable strings;
        geo::Detail in(&strings);
        curve_test::build(in, {{-1, 0, 0}, {c.x, 1, 0}, {-1, 2, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}},
                          {{1, false, {0, 1, 2}, 3, {0, 0, 0, 1, 1, 1}}, polygon({3, 4, 5})});
        geo::Detail out(&strings);
        LegacyClip clip;
        clip.primMask = {1, 1};
        clip.run(out, in, {0, 0, 0}, {1, 0, 0}, true);
        ASSERT_EQ(out.primitiveCount(), c.primitives + 1);
        // The polygon follows the curve in the input, so it is the last output primitive in each
        // case.
        EXPECT_EQ(out.primitiveKind(out.primitiveCount() - 1), 0);
        if (c.primitives == 1) {
            EXPECT_EQ(out.primitiveKind(0), 1);
            EXPECT_EQ(out.primitiveOrder(0), 3);
            EXPECT_EQ(out.primitiveInfo(0).vertexCount, 3);
            // Six points in and six out: no cut point was made, although two control points lie on
            // the discarded side. When the curve goes, its three points go with it.
            EXPECT_EQ(clip.pointSource.size(), 6u);
        } else {
            EXPECT_EQ(clip.pointSource.size(), 3u);
        }
    }
}

// The first run keeps the other side and leaves four points, two of them cuts, in the clip object.
// The second run must replace those lists, not add to them.
TEST(LegacyClip, RunsDependOnNoEarlierRun) {
    StringsTable strings;
    geo::Detail in(&strings);
    curve_test::build(in, {{2, 0, 0}, {-1, 0, 0}, {-1, 1, 0}}, {polygon({0, 1, 2})});
    LegacyClip clip;
    clip.primMask = {1};
    geo::Detail first(&strings);
    clip.run(first, in, {0, 0, 0}, {1, 0, 0}, false);
    geo::Detail second(&strings);
    // The output detail starts with nine points that must not survive the run.
    second.setPointCount(9);
    clip.run(second, in, {0, 0, 0}, {1, 0, 0}, true);
    // One kept point and two cut points. The mask is set once and has to last for both runs.
    EXPECT_EQ(second.pointCount(), 3);
    EXPECT_EQ(second.primitiveCount(), 1);
    EXPECT_EQ(clip.cutPoints.size(), 2u);
    EXPECT_EQ(clip.clipVertices.size(), 3u);
    EXPECT_EQ(std::vector<int32_t>(clip.pointSource.begin(), clip.pointSource.end()),
              (std::vector<int32_t>{0, -1, -1}));
}

}  // namespace
}  // namespace zv
