/*
 * Checks how triangulatePrimitive turns one polygon of a Detail into triangles of local corner
 * numbers. Each cut gets a fresh Detail, while the scratch vector is shared by the cuts of a test.
 * Triangles, quads and polygons expected as a plain fan are compared number by number. Concave
 * polygons are checked by properties instead: corner range, turn against the polygon's own area
 * vector, and total area.
 */
#include "geo/polygons/triangulate_primitive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "geo/merge/merge_test_geometry.h"

namespace zv::geo {
namespace {

using test::V3;
using Plane2 = std::vector<std::array<double, 2>>;

math::Vec3d vec(const V3& p) {
    return {p[0], p[1], p[2]};
}

// The 2D corners placed in the plane of axes (u, v), optionally in reverse order.
std::vector<V3> place(const Plane2& corners, int u, int v, bool reversed) {
    std::vector<V3> out;
    for (const auto& c : corners) {
        V3 p = {0, 0, 0};
        p[u] = c[0];
        p[v] = c[1];
        out.push_back(p);
    }
    if (reversed) {
        std::reverse(out.begin(), out.end());
    }
    return out;
}

std::vector<V3> flat(const Plane2& corners) {
    return place(corners, 0, 1, false);
}

class TriangulatePrimitiveTest : public testing::Test {
protected:
    // Corner i becomes point b + i, while the numbers returned are positions in `corners`, which
    // is how expectCover uses them.
    TrackedVector<int32_t> cut(const std::vector<V3>& corners) {
        Detail d(&strings);
        const int64_t b = test::addPoints(d, corners);
        std::vector<int64_t> points;
        for (size_t i = 0; i < corners.size(); ++i) {
            points.push_back(b + static_cast<int64_t>(i));
        }
        const int64_t prim = test::addPolygon(d, points);
        // Old content shows whether the output is replaced: for fewer than three corners the
        // expected result is empty, so the sevens have to go.
        TrackedVector<int32_t> triangles = {7, 7, 7};
        triangulatePrimitive(d, d.primitiveInfo(prim), scratch, triangles);
        return triangles;
    }

    StringsTable strings;
    TrackedVector<math::Vec3d> scratch;
};

// Twice the vector area of the polygon (Newell's sum).
math::Vec3d areaVector(const std::vector<V3>& c) {
    math::Vec3d s;
    for (size_t i = 0; i < c.size(); ++i) {
        s += math::cross(vec(c[i]), vec(c[(i + 1) % c.size()]));
    }
    return s;
}

// Every triangle turns with the polygon, and their areas add up to its area.
void expectCover(const std::vector<V3>& corners, const TrackedVector<int32_t>& t) {
    // Needs at least three corners, as the unsigned subtraction would wrap below two. Repeated
    // corners count as well: the L with one repeat has 7 corners and must give 5 triangles, 15
    // numbers.
    ASSERT_EQ(t.size(), 3 * (corners.size() - 2));
    const math::Vec3d total = areaVector(corners);
    const double length = std::sqrt(math::dot(total, total));
    // Corners on one line have a zero area vector and so no facing; they must stop here, before
    // the division.
    ASSERT_GT(length, 0);
    const math::Vec3d axis = total / length;
    double sum = 0;
    for (size_t i = 0; i < t.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            ASSERT_GE(t[i + k], 0);
            ASSERT_LT(t[i + k], static_cast<int32_t>(corners.size()));
        }
        const math::Vec3d a = vec(corners[static_cast<size_t>(t[i])]);
        const math::Vec3d b = vec(corners[static_cast<size_t>(t[i + 1])]);
        const math::Vec3d c = vec(corners[static_cast<size_t>(t[i + 2])]);
        // Twice the triangle's area seen along the polygon's normal, negative when it turns
        // against the polygon. length is twice the area as well, so the sum needs no halving: 6
        // for an L of area 3.
        const double turn = math::dot(math::cross(b - a, c - a), axis);
        EXPECT_GE(turn, -1e-12) << "triangle " << i / 3;
        sum += turn;
    }
    EXPECT_NEAR(sum, length, 1e-9);
}

// For n = 5 this is 0 1 2, 0 2 3, 0 3 4; below three corners it is empty.
TrackedVector<int32_t> fanOf(int32_t n) {
    TrackedVector<int32_t> f;
    for (int32_t j = 2; j < n; ++j) {
        f.insert(f.end(), {0, j - 1, j});
    }
    return f;
}

// A circle of n corners in z = 0 whose float positions leave a few corners reflex.
std::vector<V3> floatCircle(int n) {
    std::vector<V3> corners;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979323846 * i / n;
        corners.push_back({static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0});
    }
    return corners;
}

struct ExactCase {
    const char* name;
    std::vector<V3> corners;
    TrackedVector<int32_t> expected;
};

TEST_F(TriangulatePrimitiveTest, DirectCutsAndFans) {
    // A quad's triangles run k, k+1, k+2 and k+2, k+3, k, modulo 4, which splits it from k to k+2.
    // A reflex corner has to be an end of that diagonal: with corner 1 reflex, the line from 0 to
    // 2 lies outside the shape, so k = 1 gives 1 2 3, 3 0 1. The five-corner cases, the line and
    // the bow tie among them, expect the plain fan.
    const ExactCase cases[] = {
        {"triangle", flat({{0, 0}, {1, 0}, {0, 1}}), {0, 1, 2}},
        {"convex quad", flat({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), {0, 1, 2, 2, 3, 0}},
        {"quad reflex at 1", flat({{0, 0}, {1, 0.5}, {2, 0}, {1, 2}}), {1, 2, 3, 3, 0, 1}},
        {"quad reflex at 3", flat({{2, 0}, {1, 2}, {0, 0}, {1, 0.5}}), {3, 0, 1, 1, 2, 3}},
        {"non-planar quad", {{0, 0, 0}, {1, 0, 0.3}, {1, 1, 0}, {0, 1, 0.3}}, {0, 1, 2, 2, 3, 0}},
        {"convex pentagon", flat({{0, 0}, {2, 0}, {3, 1}, {1, 3}, {-1, 1}}), fanOf(5)},
        {"collinear convex", flat({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}), fanOf(5)},
        {"repeated convex", flat({{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}}), fanOf(5)},
        {"all on a line", flat({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}), fanOf(5)},
        {"bow tie", flat({{0, 0}, {4, 0}, {0, 2}, {4, 2}, {2, 3}}), fanOf(5)},
        {"two corners", flat({{0, 0}, {1, 0}}), {}},
        {"no corner", {}, {}},
    };
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cut(c.corners), c.expected);
    }
}

TEST_F(TriangulatePrimitiveTest, ConcavePolygonsAreClippedInTheirPlane) {
    // The L's fan from (2, 0) would cross its notch at (1, 1).
    const Plane2 l = {{2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}};
    // The axis pairs are in cyclic order, so the L faces the positive third axis in each;
    // reversing its corners turns it to the negative one.
    const int planes[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    for (const auto& plane : planes) {
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::to_string(plane[0]) + std::to_string(plane[1]) + (reversed ? " reversed" : ""));
            const std::vector<V3> corners = place(l, plane[0], plane[1], reversed);
            const TrackedVector<int32_t> t = cut(corners);
            EXPECT_NE(t, fanOf(6));
            expectCover(corners, t);
        }
    }
    const struct {
        const char* name;
        std::vector<V3> corners;
        bool bent;
    } cases[] = {
        {"L, corner on an edge", flat({{2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 1}, {0, 0}, {1, 0}}),
         false},
        {"L, repeated corner", flat({{2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 2}, {0, 0}}), false},
        {"L, corner repeated twice", flat({{2, 0}, {2, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}}),
         false},
        {"L, last corner repeats the first", flat({{2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}, {2, 0}}),
         false},
        {"comb",
         flat({{5, 0},
               {5, 3},
               {4, 3},
               {4, 1},
               {3, 1},
               {3, 3},
               {2, 3},
               {2, 1},
               {1, 1},
               {1, 3},
               {0, 3},
               {0, 0}}),
         false},
        {"non-planar L", {{2, 0, 0}, {2, 1, 0.1}, {1, 1, 0}, {1, 2, 0.1}, {0, 2, 0}, {0, 0, 0.1}}, true},
        {"circle of 30000 corners rounded to floats", floatCircle(30000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case has a reflex corner: none is cut as the plain fan.
        EXPECT_NE(cut(c.corners), fanOf(static_cast<int32_t>(c.corners.size())));
        std::vector<V3> measured = c.corners;
        if (c.bent) {
            // Cover measured in the plane the polygon faces.
            for (V3& p : measured) {
                // Only z is dropped and the corner order stays, so the triangles cut from the bent
                // polygon still index this flattened copy.
                p[2] = 0;
            }
        }
        expectCover(measured, cut(c.corners));
    }
}

}  // namespace
}  // namespace zv::geo
