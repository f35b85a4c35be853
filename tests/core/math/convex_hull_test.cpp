/*
 * Tests the convex hull builder, which turns a point array into triangles of point indices. Small
 * inputs have known answers, while larger ones are checked through properties that hold for a
 * closed, outward-facing surface, because the way flat sides are split into triangles is not
 * fixed. Inputs that span no volume must leave the triangle list empty. One test passes its own
 * scratch object twice to show that reuse does not change the result.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/math/convex_hull.h"

namespace zv::math {
namespace {

using Triangle = std::array<int32_t, 3>;

// Every face points outwards (no input point above it) and every edge is
// shared with exactly one face running it the other way.
void expectClosedOutwardHull(const std::vector<Vec3<double>>& pts, const HullTriangles& tris) {
    // Counts directed edges: the key (from, to) keeps the two directions of an edge apart, which
    // is what lets the winding be checked.
    std::map<std::pair<int, int>, int> edges;
    for (const Triangle& t : tris) {
        const Vec3<double> n = cross(pts[t[1]] - pts[t[0]], pts[t[2]] - pts[t[0]]);
        // A zero normal would pass the plane test below for every point, so slivers without area
        // are ruled out first.
        EXPECT_GT(lengthSquared(n), 0.0);
        for (const Vec3<double>& p : pts) {
            // n is not normalised, so the slack is a distance multiplied by twice the triangle's
            // area.
            EXPECT_LE(dot(p - pts[t[0]], n), 1e-9);
        }
        for (int k = 0; k < 3; ++k) {
            // The modulo closes the loop: k = 2 records the edge from t[2] back to t[0].
            ++edges[{t[k], t[(k + 1) % 3]}];
        }
    }
    for (const auto& [e, count] : edges) {
        // A count of 2 means that two faces run the same edge the same way, so one of them is
        // flipped or repeated.
        EXPECT_EQ(count, 1);
        const auto back = edges.find({e.second, e.first});
        EXPECT_TRUE(back != edges.end() && back->second == 1) << e.first << "-" << e.second;
    }
}

// The cross product's length is the area of a parallelogram, hence the half for each triangle.
double surfaceArea(const std::vector<Vec3<double>>& pts, const HullTriangles& tris) {
    double a = 0;
    for (const Triangle& t : tris) {
        a += 0.5 * length(cross(pts[t[1]] - pts[t[0]], pts[t[2]] - pts[t[0]]));
    }
    return a;
}

TEST(ConvexHullTest, UnitTetrahedron) {
    const std::vector<Vec3<double>> pts{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    HullTriangles tris;
    convexHull(pts.data(), 4, tris);
    // Fixes face order and starting corner as well as shape. The first face 0, 2, 1 has the normal
    // y × x = -z, which points away from corner 3.
    const std::vector<Triangle> expected{{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};
    ASSERT_EQ(tris.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(tris[i], expected[i]) << i;
    }
}

TEST(ConvexHullTest, UnitCube) {
    std::vector<Vec3<double>> pts;
    for (int x = 0; x < 2; ++x) {
        for (int y = 0; y < 2; ++y) {
            for (int z = 0; z < 2; ++z) {
                pts.push_back({double(x), double(y), double(z)});
            }
        }
    }
    HullTriangles tris;
    convexHull(pts.data(), 8, tris);
    // Six square sides of two triangles each. The area check below holds whichever diagonal splits
    // a side.
    EXPECT_EQ(tris.size(), 12u);
    expectClosedOutwardHull(pts, tris);
    EXPECT_NEAR(surfaceArea(pts, tris), 6.0, 1e-12);
}

TEST(ConvexHullTest, InteriorDuplicateAndSurfacePointsContributeNothing) {
    // The first five points are the corners. (2, 2, 2) lies beyond the plane x + y + z = 2 through
    // corners 1, 2 and 3, so it hides none of the others. Points added after them have indices
    // from 5 up, which is what the final loop relies on.
    std::vector<Vec3<double>> pts{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {2, 2, 2}};
    pts.push_back({0.5, 0.5, 0.5});  // inside
    pts.push_back({2, 0, 0});        // duplicate
    pts.push_back({1, 0, 0});        // on an edge
    pts.push_back({0.5, 0.5, 0});    // on a face
    HullTriangles tris;
    convexHull(pts.data(), static_cast<int32_t>(pts.size()), tris);
    expectClosedOutwardHull(pts, tris);
    for (const Triangle& t : tris) {
        for (int32_t i : t) {
            EXPECT_LT(i, 5) << "point " << i << " is not a hull corner";
        }
    }
}

TEST(ConvexHullTest, PointsOnSphereAllBecomeCorners) {
    std::vector<Vec3<double>> pts;
    for (int i = 0; i < 60; ++i) {
        // z falls from 59/60 to -59/60 in steps of 1/30, so no point sits on a pole and no two
        // coincide.
        const double z = 1.0 - (2.0 * i + 1.0) / 60.0;
        const double r = std::sqrt(1.0 - z * z), phi = 2.399963229728653 * i;
        pts.push_back({r * std::cos(phi), r * std::sin(phi), z});
    }
    HullScratch scratch;
    HullTriangles tris;
    convexHull(pts.data(), 60, tris, scratch);
    expectClosedOutwardHull(pts, tris);
    // With V - E + F = 2 and E = 3F / 2, F is 2V - 4, here 116. A missed corner would lower the
    // count.
    EXPECT_EQ(tris.size(), 2u * 60 - 4);  // Euler: every point is a corner

    // A reused scratch gives the same hull.
    HullTriangles again;
    convexHull(pts.data(), 60, again, scratch);
    EXPECT_EQ(again, tris);
}

struct DegenerateCase {
    const char* name;
    std::vector<Vec3<double>> pts;
};

class ConvexHullDegenerateTest : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(ConvexHullDegenerateTest, EmptiesTheList) {
    const DegenerateCase& c = GetParam();
    // Starts with old triangles so that a call that returns early without clearing the list fails.
    HullTriangles tris{{1, 2, 3}, {4, 5, 6}};
    convexHull(c.pts.data(), static_cast<int32_t>(c.pts.size()), tris);
    EXPECT_TRUE(tris.empty());
}

// The rows fail at successive stages: too few points, no second distinct point, no third point off
// the line, no fourth point off the plane. In the last row the first two points are equal, so a
// direction must be sought further on.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvexHullDegenerateTest,
    ::testing::Values(DegenerateCase{"None", {}},
                      DegenerateCase{"ThreePoints", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
                      DegenerateCase{"FiveEqual", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
                      DegenerateCase{"Collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {-1, -1, -1}}},
                      DegenerateCase{"Coplanar", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5, 2, 0}}},
                      DegenerateCase{"FirstRepeatedThenCollinear",
                                     {{0, 0, 0}, {0, 0, 0}, {0, 0, 3}, {0, 0, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zv::math
