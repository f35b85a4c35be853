/*
 * Pins down the geometry of single primitives with small cases worked out by hand. The tests go
 * both ways: from (u, v) to vertex weights, positions and normals, and from a point in space
 * through closestOnPrimitive and closestToUV back to (u, v). The hit filled by the first of those
 * two is the input of the second, so they are called in that order on the same corners.
 */
#include "geo/scatter/prim_eval.h"

#include <gtest/gtest.h>

#include <vector>

namespace zv::geo::scatter {
namespace {

// The weights vector must hold n entries. On a tie nearest is the lowest index, as in the quad's
// centre, where four weights of 0.25 give vertex 0.
struct WeightCase {
    PrimShape shape;
    int32_t n;
    double u, v;
    std::vector<double> weights;
    int32_t nearest;
};

TEST(ScatterPrimEval, VertexWeightsTable) {
    // For a triangle v weighs corner 1 and u corner 2. When u + v passes 1 the pair is folded
    // back: (0.75, 0.5) becomes (0.25, 0.5), hence 0.25, 0.5, 0.25. A polygon's v = 1 is its
    // centre, and u = 1 comes round to corner 0. On a curve of 3 points, u = 0.75 is 1.5 segments
    // along, halfway between vertices 1 and 2.
    const WeightCase cases[] = {
        {PrimShape::Triangle, 3, 0.25, 0.25, {0.5, 0.25, 0.25}, 0},
        {PrimShape::Triangle, 3, 0.75, 0.5, {0.25, 0.5, 0.25}, 1},
        {PrimShape::Triangle, 3, 0.7, 0.6, {0.3, 0.4, 0.3}, 1},
        {PrimShape::Quad, 4, 0, 1, {0, 1, 0, 0}, 1},
        {PrimShape::Quad, 4, 1, 0, {0, 0, 0, 1}, 3},
        {PrimShape::Quad, 4, 0.5, 0.5, {0.25, 0.25, 0.25, 0.25}, 0},
        {PrimShape::Polygon, 5, 1, 0, {1, 0, 0, 0, 0}, 0},
        {PrimShape::Polygon, 5, 0.3, 1, {0.2, 0.2, 0.2, 0.2, 0.2}, 0},
        {PrimShape::Curve, 3, 0.5, 0, {0, 1, 0}, 1},
        {PrimShape::Curve, 3, 1, 0, {0, 0, 1}, 2},
        {PrimShape::Curve, 3, 0.75, 0, {0, 0.5, 0.5}, 1},
        {PrimShape::Curve, 2, 0.25, 0, {0.75, 0.25}, 0},
    };
    for (const WeightCase& c : cases) {
        std::vector<double> w(static_cast<size_t>(c.n));
        vertexWeights(c.shape, c.n, w.data(), c.u, c.v);
        for (int32_t k = 0; k < c.n; ++k) {
            EXPECT_NEAR(w[static_cast<size_t>(k)], c.weights[static_cast<size_t>(k)], 1e-12)
                << int(c.shape) << " u " << c.u << " v " << c.v << " k " << k;
        }
        EXPECT_EQ(nearestVertex(w.data(), c.n), c.nearest) << int(c.shape) << " u " << c.u;
    }
}

TEST(ScatterPrimEval, ShapeFromClosedFlagAndCount) {
    EXPECT_EQ(shapeOf(true, 3), PrimShape::Triangle);
    EXPECT_EQ(shapeOf(true, 4), PrimShape::Quad);
    EXPECT_EQ(shapeOf(true, 5), PrimShape::Polygon);
    EXPECT_EQ(shapeOf(true, 2), PrimShape::Curve);
    EXPECT_EQ(shapeOf(false, 4), PrimShape::Curve);
}

TEST(ScatterPrimEval, QuadDiagonalGoesToTheFirstTriangle) {
    const math::Vec3d p[] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    ClosestHit hit;
    // The point hangs above the middle of the diagonal from corner 0 to corner 2, which both
    // triangles share at equal distance, so sub shows how the tie is settled.
    const double d = closestOnPrimitive(4, PrimShape::Quad, p, {0.5, 0.5, 1}, hit);
    EXPECT_DOUBLE_EQ(d, 1.0);
    EXPECT_EQ(hit.sub, 0);
    const UvNormal uv = closestToUV(PrimShape::Quad, 4, hit, p, {0.5, 0.5, 0});
    EXPECT_NEAR(uv.u, 0.5, 1e-12);
    EXPECT_NEAR(uv.v, 0.5, 1e-12);
    // The point off the diagonal lands in the second triangle.
    ClosestHit other;
    closestOnPrimitive(4, PrimShape::Quad, p, {0.9, 0.1, 0}, other);
    EXPECT_EQ(other.sub, 1);
}

TEST(ScatterPrimEval, DegenerateQuadKeepsTheTriangleStart) {
    // All four corners on one line: the tangents are parallel.
    const math::Vec3d p[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    ClosestHit hit;
    closestOnPrimitive(4, PrimShape::Quad, p, {1, 1, 0}, hit);
    ASSERT_GE(hit.sub, 0);
    // Rebuilds (u, v) from the hit's weights. Triangle 0 has corners 0, 1, 2 at (0, 0), (0, 1),
    // (1, 1), so u = w[2] and v = w[1] + w[2]; triangle 1 has corners 0, 2, 3, which swaps the two
    // forms.
    const double u0 = hit.sub == 0 ? hit.w[2] : hit.w[1] + hit.w[2];
    const double v0 = hit.sub == 0 ? hit.w[1] + hit.w[2] : hit.w[1];
    const UvNormal uv = closestToUV(PrimShape::Quad, 4, hit, p, {1, 1, 0});
    EXPECT_EQ(uv.u, u0);
    EXPECT_EQ(uv.v, v0);
}

TEST(ScatterPrimEval, Normals) {
    const math::Vec3d segment[] = {{0, 0, 0}, {1, 0, 0}};
    const NormalSource none;
    EXPECT_EQ(surfaceNormal(none, {0, 0, 2, PrimShape::Curve}, segment, nullptr, 0.5, 0), math::Vec3d{});
    const math::Vec3d flat[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    EXPECT_EQ(surfaceNormal(none, {0, 0, 3, PrimShape::Triangle}, flat, nullptr, 0.2, 0.2), math::Vec3d{});
    const math::Vec3d tri[] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    // The edges from corner 0 have the cross product (0, 0, 4), so a z of 1 shows both the
    // direction and the scaling to unit length.
    const math::Vec3d n = surfaceNormal(none, {0, 0, 3, PrimShape::Triangle}, tri, nullptr, 0.2, 0.2);
    EXPECT_NEAR(n.z, 1.0, 1e-12);
}

TEST(ScatterPrimEval, ClosestOnCurveAndPolygon) {
    const math::Vec3d line[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    ClosestHit hit;
    EXPECT_DOUBLE_EQ(closestOnPrimitive(3, PrimShape::Curve, line, {2, 0.5, 0}, hit), 1.0);
    EXPECT_EQ(hit.sub, 1);
    const UvNormal uv = closestToUV(PrimShape::Curve, 3, hit, line, {2, 0.5, 0});
    // The closest point is (1, 0.5, 0), halfway along segment 1 of 2, so u = (1 + 0.5) / 2.
    EXPECT_DOUBLE_EQ(uv.u, 0.75);
    EXPECT_EQ(uv.v, 0.0);
    EXPECT_EQ(uv.normal, math::Vec3d{});

    const math::Vec3d pentagon[] = {
        {1, 0, 0}, {0.31, 0.95, 0}, {-0.81, 0.59, 0}, {-0.81, -0.59, 0}, {0.31, -0.95, 0}};
    ClosestHit centre;
    closestOnPrimitive(5, PrimShape::Polygon, pentagon, {-0.002, 0, 0}, centre);
    // The point passed here is the origin, not the query, yet the round trip must return x =
    // -0.002: for a polygon the answer has to come from the hit.
    const UvNormal at = closestToUV(PrimShape::Polygon, 5, centre, pentagon, {0, 0, 0});
    double w[5];
    vertexWeights(PrimShape::Polygon, 5, w, at.u, at.v);
    const math::Vec3d p = positionAt(w, pentagon, 5);
    EXPECT_NEAR(p.x, -0.002, 1e-9);
    EXPECT_NEAR(p.y, 0, 1e-9);
}

}  // namespace
}  // namespace zv::geo::scatter
