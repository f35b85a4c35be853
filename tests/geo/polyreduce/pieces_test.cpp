/*
 * Checks how the reducer turns the live triangles of each input polygon into output polygons, and
 * how it counts a polygon's connected pieces. The fixture loads a small mesh with init and runs no
 * sweep; a test then kills triangles or edits corners directly in that state, and build fills the
 * fixture's two lists. These belong together: a polygon is a range in corners, and each corner
 * leads through cornerData to a point. So init comes first, then the edits, then build.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geo/polyreduce/polyreduce_meshes.h"
#include "geo/polyreduce/reducer_impl.h"

namespace zv::geo::polyreduce {
namespace {

using test::mesh;

// A strip of n triangles over points 0 .. n + 1 along two rows, all in one polygon.
Input strip(int32_t n) {
    std::vector<math::Vec3d> points;
    for (int32_t i = 0; i < n + 2; ++i) {
        points.push_back({static_cast<double>(i / 2), static_cast<double>(i % 2), 0});
    }
    std::vector<int32_t> triangles;
    for (int32_t i = 0; i < n; ++i) {
        if (i % 2 == 0) {
            // Neighbours run through their shared edge in opposite directions: triangles 0 and 1
            // are (0, 2, 1) and (1, 2, 3), which meet as 2-1 and 1-2.
            triangles.insert(triangles.end(), {i, i + 2, i + 1});
        } else {
            triangles.insert(triangles.end(), {i, i + 1, i + 2});
        }
    }
    return mesh(points, triangles, {0, n});
}

// The square (0, 0)-(3, 3) around the hole (1, 1)-(2, 2), eight triangles in one polygon.
Input annulus() {
    const std::vector<math::Vec3d> points = {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0},
                                             {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}};
    std::vector<int32_t> triangles;
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t o = k;
        const int32_t o1 = (k + 1) % 4;
        // For k = 0 this gives (0, 1, 5) and (0, 5, 4). The last side wraps back to corner 0, so
        // the band closes and has two separate borders.
        triangles.insert(triangles.end(), {o, o1, 4 + o1, o, 4 + o1, 4 + o});
    }
    return mesh(points, triangles, {0, 8});
}

class ReducerPiecesTest : public testing::Test {
protected:
    Reducer::Impl& init(const Input& in) {
        input = in;
        // The reducer holds only a pointer, so the mesh is copied into the fixture to outlive
        // init.
        r.input = &input;
        r.init();
        return r;
    }

    std::vector<int32_t> polygonPoints(size_t i) const {
        std::vector<int32_t> points;
        const Reducer::Polygon& p = polygons[i];
        for (int32_t k = 0; k < p.cornerCount; ++k) {
            points.push_back(
                r.cornerData[static_cast<size_t>(corners[static_cast<size_t>(p.firstCorner + k)])].point);
        }
        return points;
    }

    void build() { r.buildPolygons(polygons, corners); }

    Input input;
    Reducer::Impl r;
    TrackedVector<Reducer::Polygon> polygons;
    TrackedVector<int32_t> corners;
};

const std::vector<math::Vec3d> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {5, 5, 0}};

TEST_F(ReducerPiecesTest, QuadPartners) {
    // A quad, a pair of triangles sharing one point only, and a lone triangle.
    init(mesh(kSquare, {0, 1, 2, 0, 2, 3, 1, 4, 5, 5, 2, 3, 1, 4, 2}, {0, 2, 4, 5}));
    EXPECT_EQ(r.quadPartner(0), 1);
    EXPECT_EQ(r.quadPartner(1), 0);
    EXPECT_EQ(r.quadPartner(2), -1);
    EXPECT_EQ(r.quadPartner(3), -1);
    EXPECT_EQ(r.quadPartner(4), -1);
    r.triangleAlive[1] = 0;
    EXPECT_EQ(r.quadPartner(0), -1);
}

TEST_F(ReducerPiecesTest, IntactQuadAndLoneTriangle) {
    init(mesh(kSquare, {0, 1, 2, 0, 2, 3, 1, 4, 2}, {0, 0, 2, 3}));
    build();
    ASSERT_EQ(polygons.size(), 2u);
    // Polygon 0 has equal start and end, so it is empty and yields nothing; source still counts
    // it.
    EXPECT_EQ(polygons[0].source, 1);
    EXPECT_TRUE(polygons[0].intact);
    EXPECT_EQ(polygonPoints(0), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(polygons[1].source, 2);
    EXPECT_TRUE(polygons[1].intact);
    EXPECT_EQ(polygonPoints(1), (std::vector<int32_t>{1, 4, 2}));
    EXPECT_EQ(polygons[1].firstCorner, 4);
}

TEST_F(ReducerPiecesTest, ReassignedCornerIsNotIntact) {
    init(mesh(kSquare, {0, 1, 2, 0, 2, 3}, {0, 2}));
    r.cornerData[0].origin = -1;
    build();
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_FALSE(polygons[0].intact);
    // The walk starts at the lowest origin, -1 counting last.
    EXPECT_EQ(polygonPoints(0), (std::vector<int32_t>{1, 2, 3, 0}));
}

TEST_F(ReducerPiecesTest, PolygonInTwoPieces) {
    init(strip(5));
    EXPECT_EQ(r.components(0), 1);
    // Triangle 2 is the link in the middle. Without it, triangles 1 and 3 share only point 3, and
    // a shared point does not join pieces.
    r.triangleAlive[2] = 0;
    EXPECT_EQ(r.components(0), 2);
    build();
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygonPoints(0), (std::vector<int32_t>{0, 2, 3, 1}));
    EXPECT_FALSE(polygons[0].intact);
    EXPECT_EQ(polygonPoints(1), (std::vector<int32_t>{3, 4, 6, 5}));
    r.triangleAlive.assign(5, 0);
    EXPECT_EQ(r.components(0), 0);
    r.triangleAlive[4] = 1;
    EXPECT_EQ(r.components(0), 1);
}

TEST_F(ReducerPiecesTest, LongStripsUseEdgeKeys) {
    init(strip(40));
    EXPECT_EQ(r.components(0), 1);
    build();
    ASSERT_EQ(polygons.size(), 1u);
    // Every point of a strip lies on its outline: 40 + 2 = 42.
    EXPECT_EQ(polygons[0].cornerCount, 42);
    EXPECT_TRUE(polygons[0].intact);
    r.triangleAlive[10] = 0;
    r.triangleAlive[30] = 0;
    // The pieces are triangles 0 to 9, 11 to 29 and 31 to 39.
    EXPECT_EQ(r.components(0), 3);
}

TEST_F(ReducerPiecesTest, HoleIsEmittedTriangleByTriangle) {
    init(annulus());
    EXPECT_EQ(r.components(0), 1);
    build();
    // The band is connected but has two borders, so no single outline can describe it. Each
    // triangle comes out alone, triangle i starting at its own corner 3 i.
    ASSERT_EQ(polygons.size(), 8u);
    for (size_t i = 0; i < polygons.size(); ++i) {
        EXPECT_EQ(polygons[i].cornerCount, 3);
        EXPECT_FALSE(polygons[i].intact);
        EXPECT_EQ(corners[static_cast<size_t>(polygons[i].firstCorner)], static_cast<int32_t>(3 * i));
    }
}

TEST_F(ReducerPiecesTest, DeadPolygonsAreSkipped) {
    init(mesh(kSquare, {0, 1, 2, 0, 2, 3, 1, 4, 2}, {0, 2, 3}));
    r.triangleAlive[0] = 0;
    r.triangleAlive[1] = 0;
    build();
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].source, 1);
}

}  // namespace
}  // namespace zv::geo::polyreduce
