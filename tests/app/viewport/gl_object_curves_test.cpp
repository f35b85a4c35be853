/*
 * Checks how GLObject turns curve parts into drawable data: linear curves become index pairs and
 * single points, Bezier and NURBS curves become sampled spline vertices. Some tests build a node
 * with curves(), commit it so that it is cooked, and read the part that fetchOne returns. Others
 * hand counts, orders or vertex lists straight to buildPolylines or fetchSplines, to reach cases
 * the node itself does not hold. A part returned by fetchOne belongs to the drawable, so the
 * drawable has to stay alive while the part is read.
 */
#include "fetch_fixture.h"

using namespace zorvan3DView;

namespace {

// Each position tells its point number: x is the number, y alternates between 0 and 1, and z is 0.
// Point 3 is (3, 1, 0).
std::vector<float> along(int count) {
    std::vector<float> out;
    for (int i = 0; i < count; ++i) {
        out.insert(out.end(), {static_cast<float>(i), static_cast<float>(i % 2), 0.0f});
    }
    return out;
}

std::vector<float> positionOf(const GLObject::PointVertex& v) {
    return {v.position[0], v.position[1], v.position[2]};
}

}  // namespace

class CurveFetch : public FetchTest {
protected:
    // A curve input node of one kind over consecutive points.
    int curves(int type, const std::vector<int>& counts, const std::vector<float>& positions, int order,
               const std::vector<float>& knots = {}, const std::vector<int>& orders = {}) {
        // No vertex list is set, so the curves use up the points in order and the vertex count is
        // the sum of the curve counts. The part is made first, then the curve info, then the
        // arrays it announces. The caller still has to commit the node.
        int vertices = 0;
        for (int c : counts) {
            vertices += c;
        }
        const int id = input(ZV_PARTTYPE_CURVE, static_cast<int>(counts.size()), positions, vertices);
        ZV_CurveInfo info{};
        info.curveType = type;
        info.curveCount = static_cast<int>(counts.size());
        info.order = order;
        info.hasKnots = knots.empty() ? 0 : 1;
        EXPECT_EQ(zvSetCurveInfo(session, id, 0, &info), ZV_RESULT_SUCCESS);
        EXPECT_EQ(zvSetCurveCounts(session, id, 0, counts.data(), 0, static_cast<int>(counts.size())),
                  ZV_RESULT_SUCCESS);
        if (!orders.empty()) {
            EXPECT_EQ(zvSetCurveOrders(session, id, 0, orders.data(), 0, static_cast<int>(orders.size())),
                      ZV_RESULT_SUCCESS);
        }
        if (!knots.empty()) {
            EXPECT_EQ(zvSetCurveKnots(session, id, 0, knots.data(), 0, static_cast<int>(knots.size())),
                      ZV_RESULT_SUCCESS);
        }
        return id;
    }

    ZV_PartInfo partOf(int id) {
        ZV_PartInfo part{};
        EXPECT_EQ(zvGetPartInfo(session, id, 0, &part), ZV_RESULT_SUCCESS);
        return part;
    }
};

// Counts 3, 2 and 1 take vertices 0-2, 3-4 and 5. Pairs join neighbours within a curve but not
// across curves, and the lone vertex is drawn as a point. The centroids are means of x: 1, 3.5 and
// 5.
TEST_F(CurveFetch, OpenLinearCurvesBecomeLinesAndPoints) {
    const int id = curves(ZV_CURVETYPE_LINEAR, {3, 2, 1}, along(6), 0);
    commit(id);
    GLObject drawable(session);
    const GLObject::PartData& part = fetchOne(drawable, id);
    EXPECT_EQ(part.vertices.size(), 6u);
    EXPECT_EQ(part.lines, (std::vector<unsigned>{0, 1, 1, 2, 3, 4}));
    EXPECT_EQ(part.pointIndices, (std::vector<unsigned>{5}));
    EXPECT_TRUE(part.triangles.empty());
    EXPECT_TRUE(part.edges.empty());
    EXPECT_TRUE(part.splineVertices.empty());
    EXPECT_TRUE(part.hasVertices);
    EXPECT_EQ(part.points.size(), 6u);
    const std::vector<float>& centroids = drawable.primitiveCentroids();
    ASSERT_EQ(centroids.size(), 9u);
    EXPECT_FLOAT_EQ(centroids[0], 1.0f);
    EXPECT_FLOAT_EQ(centroids[3], 3.5f);
    EXPECT_FLOAT_EQ(centroids[6], 5.0f);
}

// The arrays are passed in directly with the closed flag set. Two vertices get no closing pair,
// since it would run back over the same segment. Curves with a count of zero or less take no
// vertices and leave no centroid.
TEST(GLObjectPolylines, ClosedCurvesGetAClosingPairFromThreeVertices) {
    struct Case {
        const char* name;
        std::vector<int> counts;
        std::vector<int> list;
        std::vector<unsigned> lines;
        std::vector<unsigned> points;
        size_t centroids;
    };
    const Case cases[] = {
        {"three", {3}, {0, 1, 2}, {0, 1, 1, 2, 2, 0}, {}, 1},
        {"two", {2}, {0, 1}, {0, 1}, {}, 1},
        {"one", {1}, {2}, {}, {0}, 1},
        {"empty curve skipped", {0, -1, 3}, {0, 1, 2}, {0, 1, 1, 2, 2, 0}, {}, 1},
        {"short vertex list", {4}, {2}, {0, 1, 1, 2, 2, 3, 3, 0}, {}, 1},
    };
    const std::vector<float> positions = along(3);
    const GLObject::Attr none;
    for (const Case& c : cases) {
        // Centroids are kept in the drawable rather than in the part, so each case starts with a
        // new one.
        GLObject drawable(0);
        GLObject::PartData part;
        drawable.buildPolylines(c.counts, c.list, true, positions, none, none, part);
        EXPECT_EQ(part.lines, c.lines) << c.name;
        EXPECT_EQ(part.pointIndices, c.points) << c.name;
        EXPECT_EQ(drawable.primitiveCentroids().size(), 3 * c.centroids) << c.name;
    }
    // The list holds one entry for four vertices. Vertex 0 reads point 2 from it, and vertex 1
    // falls back to its own number. Vertex 3 has no point among the three and reads point 0.
    GLObject drawable(0);
    GLObject::PartData part;
    drawable.buildPolylines({4}, {2}, true, positions, none, none, part);
    ASSERT_EQ(part.vertices.size(), 4u);
    EXPECT_EQ(part.vertices[0].position[0], 2.0f);
    EXPECT_EQ(part.vertices[1].position[0], 1.0f);
    EXPECT_EQ(part.vertices[3].position[0], 0.0f);
}

// Seven vertices at order 4 make (7 - 1) / 3 = 2 segments. At 32 steps each that is 65 samples and
// 64 index pairs. Sample 32 is the joint, which lies on control point 3.
TEST_F(CurveFetch, BezierOfOrderFourWithSevenVertices) {
    const std::vector<float> cvs = along(7);
    const int id = curves(ZV_CURVETYPE_BEZIER, {7}, cvs, 4);
    commit(id);
    GLObject drawable(session);
    const GLObject::PartData& part = fetchOne(drawable, id);
    ASSERT_EQ(part.splineVertices.size(), 65u);
    EXPECT_EQ(part.splineIndices.size(), 128u);
    EXPECT_TRUE(part.vertices.empty());
    EXPECT_TRUE(part.hasVertices);
    EXPECT_EQ(positionOf(part.splineVertices[0]), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(positionOf(part.splineVertices[32]), (std::vector<float>{3, 1, 0}));
    EXPECT_EQ(positionOf(part.splineVertices[64]), (std::vector<float>{6, 0, 0}));
    EXPECT_EQ(drawable.primitiveCentroids().size(), 3u);
}

// The info leaves hasKnots at zero, so the knots have to be generated, and the empty vertex list
// makes vertex n read point n. The curve must still pass through control point 3 in the middle, as
// it does with the cooked node.
TEST_F(CurveFetch, GeneratedBezierKnotsWithoutAKnotList) {
    const int id = curves(ZV_CURVETYPE_BEZIER, {7}, along(7), 4);
    commit(id);
    GLObject drawable(session);
    ZV_CurveInfo info{};
    info.curveType = ZV_CURVETYPE_BEZIER;
    info.curveCount = 1;
    info.order = 4;
    GLObject::PartData part;
    const GLObject::Attr none;
    drawable.fetchSplines(id, partOf(id), info, {7}, {}, along(7), none, none, part);
    ASSERT_EQ(part.splineVertices.size(), 65u);
    EXPECT_EQ(positionOf(part.splineVertices[32]), (std::vector<float>{3, 1, 0}));
    EXPECT_EQ(positionOf(part.splineVertices[64]), (std::vector<float>{6, 0, 0}));
}

// Order 2 gives straight spans between the control points, and three vertices need 3 + 2 = 5
// knots. Samples 0, 32 and 64 are the control points themselves.
TEST_F(CurveFetch, LinearNurbsRunsThroughItsControlPoints) {
    const std::vector<float> cvs = {0, 0, 0, 1, 2, 0, 3, 2, 1};
    const int id = curves(ZV_CURVETYPE_NURBS, {3}, cvs, 2, {0, 0, 1, 2, 2});
    setFloats(id, "Cd", ZV_ATTROWNER_POINT, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    commit(id);
    GLObject drawable(session);
    const GLObject::PartData& part = fetchOne(drawable, id);
    ASSERT_EQ(part.splineVertices.size(), 65u);
    EXPECT_EQ(positionOf(part.splineVertices[0]), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(positionOf(part.splineVertices[32]), (std::vector<float>{1, 2, 0}));
    EXPECT_EQ(positionOf(part.splineVertices[64]), (std::vector<float>{3, 2, 1}));
    EXPECT_EQ(positionOf(part.splineVertices[16]), (std::vector<float>{0.5f, 1, 0}));
    // Colour is blended like position: sample 16 lies halfway between the red and the green point,
    // with alpha at 1 because none was set.
    const float* halfway = part.splineVertices[16].color;
    EXPECT_EQ((std::vector<float>{halfway[0], halfway[1], halfway[2], halfway[3]}),
              (std::vector<float>{0.5f, 0.5f, 0, 1}));
    EXPECT_TRUE(part.hasColor);
}

TEST_F(CurveFetch, PrimitiveColourHoldsAlongTheCurve) {
    const int id = curves(ZV_CURVETYPE_NURBS, {3}, along(3), 2, {0, 0, 1, 2, 2});
    setFloats(id, "Cd", ZV_ATTROWNER_PRIM, 3, {0.2f, 0.4f, 0.6f});
    commit(id);
    GLObject drawable(session);
    const GLObject::PartData& part = fetchOne(drawable, id);
    ASSERT_EQ(part.splineVertices.size(), 65u);
    // The samples cover both ends and both spans, so a colour that changed from span to span would
    // be seen.
    for (size_t i : {0u, 17u, 50u, 64u}) {
        EXPECT_NEAR(part.splineVertices[i].color[0], 0.2f, 1e-6f) << i;
        EXPECT_NEAR(part.splineVertices[i].color[2], 0.6f, 1e-6f) << i;
    }
}

// Order 3 with three vertices is one span of 33 samples. At sample 16 the basis values are 0.25,
// 0.5 and 0.25. Equal weights of 2 must cancel out and give y = 0.5, where leaving out the
// division would give 1. With a middle weight of 0, y is 0 and x is (0.25 * 2) / 0.5 = 1.
TEST_F(CurveFetch, WeightsPullTheCurve) {
    const std::vector<float> cvs = {0, 0, 0, 1, 1, 0, 2, 0, 0};
    struct Case {
        const char* name;
        std::vector<float> weights;
        float middleY;
    };
    for (const Case& c : {Case{"equal", {2, 2, 2}, 0.5f}, Case{"zero middle", {1, 0, 1}, 0.0f}}) {
        const int id = curves(ZV_CURVETYPE_NURBS, {3}, cvs, 3, {0, 0, 0, 1, 1, 1});
        setFloats(id, "Pw", ZV_ATTROWNER_POINT, 1, c.weights);
        commit(id);
        GLObject drawable(session);
        const GLObject::PartData& part = fetchOne(drawable, id);
        ASSERT_EQ(part.splineVertices.size(), 33u) << c.name;
        EXPECT_NEAR(part.splineVertices[16].position[1], c.middleY, 1e-6f) << c.name;
        EXPECT_NEAR(part.splineVertices[16].position[0], 1.0f, 1e-6f) << c.name;
    }
}

TEST_F(CurveFetch, OrdersOutsideTwoToFifteenAreSkipped) {
    const int id = curves(ZV_CURVETYPE_NURBS, {3}, along(3), 2, {0, 0, 1, 2, 2});
    commit(id);
    const GLObject::Attr none;
    // The two orders just outside the accepted range. The curve is left out altogether: no
    // samples, no vertex flag and no centroid.
    for (int order : {1, 16}) {
        GLObject drawable(session);
        ZV_CurveInfo info{};
        info.curveType = ZV_CURVETYPE_NURBS;
        info.curveCount = 1;
        info.order = order;
        GLObject::PartData part;
        drawable.fetchSplines(id, partOf(id), info, {3}, {0, 1, 2}, along(3), none, none, part);
        EXPECT_TRUE(part.splineVertices.empty()) << order;
        EXPECT_FALSE(part.hasVertices) << order;
        EXPECT_TRUE(drawable.primitiveCentroids().empty()) << order;
    }
}

TEST_F(CurveFetch, CurvesWithFewerVerticesThanTheirOrderAreSkipped) {
    // Knots of curves of 3 and 4 vertices, orders 3 and 4: read as order 4 throughout, the first
    // curve of 2 vertices is skipped and the second keeps its own knots after the first's 6.
    const int id =
        curves(ZV_CURVETYPE_NURBS, {3, 4}, along(7), 0, {0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1}, {3, 4});
    commit(id);

    GLObject drawable(session);
    ZV_CurveInfo info{};
    ASSERT_EQ(zvGetCurveInfo(session, id, 0, &info), ZV_RESULT_SUCCESS);
    info.order = 4;
    GLObject::PartData part;
    const GLObject::Attr none;
    // The skipped curve still uses up 2 vertices and 2 + 4 = 6 knots. The second curve therefore
    // starts at point 2 and reads the last 8 knots, 0 0 0 0 1 1 1 1. It runs from (2, 0, 0) to (5,
    // 1, 0) and is the one curve with a centroid.
    drawable.fetchSplines(id, partOf(id), info, {2, 4}, {}, along(7), none, none, part);
    ASSERT_EQ(part.splineVertices.size(), 33u);
    EXPECT_EQ(positionOf(part.splineVertices[0]), (std::vector<float>{2, 0, 0}));
    EXPECT_EQ(positionOf(part.splineVertices[32]), (std::vector<float>{5, 1, 0}));
    EXPECT_EQ(drawable.primitiveCentroids().size(), 3u);
}
