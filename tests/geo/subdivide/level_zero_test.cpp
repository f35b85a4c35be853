/*
 * Checks how input geometry becomes the first subdivision level: which primitives take part, and
 * how points, corners and edges are numbered. setPrims writes a list of Prim entries into the
 * fixture's detail, and buildLevelZero then fills the fixture's level, which the tests compare
 * with hand-written arrays. The level uses compact numbers of its own, and its origin arrays lead
 * back to the input's points, vertices and primitives.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/strings_table.h"
#include "geo/subdivide/level.h"
#include "geo/subdivide/level_zero.h"
#include "support/stop_requests.h"

namespace zv::geo::subdivide {
namespace {

std::vector<int> levelInts(const UnfilledVector<int>& v) {
    return std::vector<int>(v.begin(), v.end());
}

// Points 0 .. pointCount - 1 and one primitive per entry of prims, each over
// consecutive new vertices on the listed points.
struct Prim {
    std::vector<int> points;
    bool closed = true;
    bool curve = false;
};

// Replaces the detail's whole content. Vertices are handed out consecutively, so a primitive
// starts where the previous one ended, and an entry's points may repeat those of earlier entries.
void setPrims(Detail& d, int pointCount, const std::vector<Prim>& prims) {
    d.clear();
    d.setPointCount(pointCount);
    int64_t vertices = 0;
    // The vertex total has to be known before the counts are set, hence a separate pass.
    for (const Prim& p : prims) {
        vertices += static_cast<int64_t>(p.points.size());
    }
    d.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(prims.size()));
    int64_t v = 0;
    for (size_t i = 0; i < prims.size(); ++i) {
        const Prim& p = prims[i];
        const int64_t n = static_cast<int64_t>(p.points.size());
        for (int64_t k = 0; k < n; ++k) {
            d.setVertexPoint(v + k, p.points[static_cast<size_t>(k)]);
        }
        if (p.curve) {
            // The knot vector is fixed and doesn't follow the entry's point count.
            const std::vector<double> knots = {0, 0, 0, 1, 2, 2, 2};
            d.setCurvePrimitive(static_cast<int64_t>(i), 1, v, static_cast<int32_t>(n), p.closed, 3,
                                knots.data(), static_cast<int64_t>(knots.size()));
        } else {
            d.setPrimitive(static_cast<int64_t>(i), v, n, p.closed);
        }
        v += n;
    }
}

class SubdivisionLevelZeroTest : public testing::Test {
public:
    StringsTable strings;
    Detail d{&strings};
    Level level;
};

TEST_F(SubdivisionLevelZeroTest, EdgeOrderOfAQuad) {
    setPrims(d, 4, {{{0, 1, 2, 3}}});
    struct Case {
        bool legacy;
        std::vector<int> edgeVerts;
        std::vector<int> faceEdges;
    };
    // Legacy order numbers the closing edge (3, 0) first, which shifts the others up by one.
    // faceEdges still goes by corner in both cases, so corner 0 maps to edge (0, 1): index 0
    // normally, 1 in legacy order.
    const Case cases[] = {{false, {0, 1, 1, 2, 2, 3, 3, 0}, {0, 1, 2, 3}},
                          {true, {3, 0, 0, 1, 1, 2, 2, 3}, {1, 2, 3, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legacy);
        EXPECT_EQ(buildLevelZero(d, nullptr, Scheme::CatmullClark, c.legacy, level), 1);
        EXPECT_EQ(level.numPoints, 4);
        EXPECT_EQ(levelInts(level.faceStart), (std::vector<int>{0, 4}));
        EXPECT_EQ(levelInts(level.faceVerts), (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(levelInts(level.edgeVerts), c.edgeVerts);
        EXPECT_EQ(levelInts(level.faceEdges), c.faceEdges);
        EXPECT_EQ(level.edgeSharpness.size(), 4u);
        EXPECT_EQ(level.pointSharpness.size(), 4u);
        EXPECT_TRUE(level.faceHole.empty());
    }
}

TEST_F(SubdivisionLevelZeroTest, LoopSplitsPolygonsIntoFans) {
    struct Case {
        const char* what;
        std::vector<int> points;
        std::vector<int> faceVerts;
        std::vector<int> cornerOrigin;
    };
    // A polygon of n points gives n - 2 triangles, so the hexagon gives 4. Its triangles all start
    // at corner 0, while the quad's second one starts at corner 2: (2, 3, 0).
    const Case cases[] = {
        {"triangle", {0, 1, 2}, {0, 1, 2}, {0, 1, 2}},
        {"quad", {0, 1, 2, 3}, {0, 1, 2, 2, 3, 0}, {0, 1, 2, 2, 3, 0}},
        {"hexagon",
         {0, 1, 2, 3, 4, 5},
         {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5},
         {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A leading triangle moves the polygon's vertices and primitive index.
        setPrims(d, static_cast<int>(c.points.size()), {{{0, 1, 2}}, {c.points}});
        buildLevelZero(d, nullptr, Scheme::Loop, false, level);
        const int faces = static_cast<int>(c.faceVerts.size() / 3);
        ASSERT_EQ(level.faceCount(), 1 + faces);
        // Skips the leading triangle's three corners. Its points 0 to 2 are also the polygon's, so
        // point numbers need no shift, unlike the vertex origins below.
        std::vector<int> verts(level.faceVerts.begin() + 3, level.faceVerts.end());
        std::vector<int> origins;
        for (auto it = level.cornerOrigin.begin() + 3; it != level.cornerOrigin.end(); ++it) {
            // The polygon's vertices start at 3, so taking 3 off gives positions within the
            // polygon.
            origins.push_back(*it - 3);
        }
        EXPECT_EQ(verts, c.faceVerts);
        EXPECT_EQ(origins, c.cornerOrigin);
        for (int f = 1; f <= faces; ++f) {
            EXPECT_EQ(level.faceStart[f + 1] - level.faceStart[f], 3);
            // Each triangle of the fan points back to the polygon it was cut from, primitive 1.
            EXPECT_EQ(level.faceOrigin[f], 1);
        }
    }
}

TEST_F(SubdivisionLevelZeroTest, OnlySelectedClosedPolygonsTakePart) {
    // Points 0-3: quad; 4-6: open polygon; 7-8: closed two-gon; 9-11: closed
    // curve; 12-15: an unselected quad.
    setPrims(d, 16,
             {{{0, 1, 2, 3}}, {{4, 5, 6}, false}, {{7, 8}}, {{9, 10, 11}, true, true}, {{12, 13, 14, 15}}});
    // Covers primitives 0 to 3, which leaves out the last quad.
    ElementGroup selection(nullptr, {}, AttributeOwner::Primitive, d.primitiveCount(), false, false);
    selection.setRange(0, 4, true);
    // The result counts the selected primitives, including those that yield no face: 4 here with
    // one face built, and 5 below with two.
    EXPECT_EQ(buildLevelZero(d, &selection, Scheme::CatmullClark, false, level), 4);
    EXPECT_EQ(level.numPoints, 4);
    EXPECT_EQ(levelInts(level.pointOrigin), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(levelInts(level.faceOrigin), (std::vector<int>{0}));

    EXPECT_EQ(buildLevelZero(d, nullptr, Scheme::CatmullClark, false, level), 5);
    // Without a selection both quads take part. Points 4 to 11 belong to skipped primitives, so 12
    // to 15 move up to level points 4 to 7, as faceVerts shows.
    EXPECT_EQ(levelInts(level.pointOrigin), (std::vector<int>{0, 1, 2, 3, 12, 13, 14, 15}));
    EXPECT_EQ(levelInts(level.faceOrigin), (std::vector<int>{0, 4}));
    EXPECT_EQ(levelInts(level.faceVerts), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // These are vertex numbers; they match the point numbers only because each primitive uses
    // fresh points in order.
    EXPECT_EQ(levelInts(level.cornerOrigin), (std::vector<int>{0, 1, 2, 3, 12, 13, 14, 15}));
}

TEST_F(SubdivisionLevelZeroTest, PointsAreNumberedInInputOrder) {
    setPrims(d, 6, {{{5, 3, 1}}});
    buildLevelZero(d, nullptr, Scheme::CatmullClark, false, level);
    // Numbering follows the input point index and not the order of the corners: 1, 3, 5 become 0,
    // 1, 2, so the face (5, 3, 1) reads 2, 1, 0.
    EXPECT_EQ(levelInts(level.pointOrigin), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(levelInts(level.faceVerts), (std::vector<int>{2, 1, 0}));
}

TEST_F(SubdivisionLevelZeroTest, SharedEdgesAreNumberedOnce) {
    setPrims(d, 4, {{{0, 1, 2}}, {{2, 1, 3}}});
    buildLevelZero(d, nullptr, Scheme::CatmullClark, false, level);
    // The second triangle runs through the shared edge as (2, 1). It reuses edge 1, which keeps
    // the direction (1, 2) of its first use, so two triangles give five edges.
    EXPECT_EQ(levelInts(level.edgeVerts), (std::vector<int>{0, 1, 1, 2, 2, 0, 1, 3, 3, 2}));
    EXPECT_EQ(levelInts(level.faceEdges), (std::vector<int>{0, 1, 2, 1, 3, 4}));
}

// A fan of 2000 triangles around point 0: every edge from the centre is
// found among the edges of the centre, some millions of steps. The search
// looks at the stop between runs of them; a stop fails it, one never
// requested numbers the edges as a run without a stop.
TEST_F(SubdivisionLevelZeroTest, EdgeSearchStopsBetweenRunsOfSteps) {
    constexpr int kRim = 2000;
    std::vector<Prim> fan;
    for (int i = 0; i < kRim; ++i) {
        // The modulo closes the fan: the last triangle is (0, 2000, 1), so each spoke is shared by
        // two triangles.
        fan.push_back({{0, 1 + i, 1 + (i + 1) % kRim}});
    }
    setPrims(d, kRim + 1, fan);
    buildLevelZero(d, nullptr, Scheme::CatmullClark, false, level);
    // Copied out, because the builds below write into the same level.
    const std::vector<int> whole = levelInts(level.faceEdges);
    // A stop at the first look and one only after several; the second also needs the search to
    // look repeatedly.
    for (const int64_t polls : {0, 3}) {
        const zv::test::StopAfterPolls asked(polls);
        EXPECT_TRUE(zv::test::stopsInterrupted([&] {
            buildLevelZero(d, nullptr, Scheme::CatmullClark, false, level, asked.stop());
        })) << polls;
    }
    const zv::test::StopAfterPolls never(1 << 30);
    // Reuses the level the interrupted builds were given, so a match also shows that nothing left
    // in it carries over.
    buildLevelZero(d, nullptr, Scheme::CatmullClark, false, level, never.stop());
    EXPECT_EQ(levelInts(level.faceEdges), whole);
}

}  // namespace
}  // namespace zv::geo::subdivide
