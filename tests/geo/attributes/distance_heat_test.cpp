/*
 * Checks approximate surface distances found by solving for heat flow, together with the triangle
 * mesh they are solved on. A test builds geometry, marks starts and perhaps a domain, then either
 * runs the whole computation or only the mesh step, and looks at the distances, solver iteration
 * counts, triangles or edge lengths left in the shared scratch. Tolerances are wide where the
 * method only approximates and tight where symmetry forces equal values. The last tests pin down
 * which primitives are refused and which are passed over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/cook_error.h"
#include "geo/attributes/distance_heat.h"
#include "geo/attributes/distance_heat_mesh.h"
#include "geo/attributes/distance_test_geometry.h"

namespace zv::geo::attributes {
namespace {

using distance_test::DistanceGeometry;
using distance_test::Poly;

class HeatDistances : public DistanceGeometry {
public:
    // With `all` set the domain group may stay empty, as build leaves it; with false the points in
    // `domain` decide which primitives take part.
    std::vector<double> run(bool all = true) {
        computeHeatDistances(d, s, domain, all, starts, starts.memberCount() > 0);
        return {s.distance.begin(), s.distance.end()};
    }

    // Only a CookError is turned into text; another exception would escape and fail the test. A
    // run that succeeds gives a text that cannot equal the expected message.
    std::string failure(bool all = true) {
        try {
            run(all);
        } catch (const CookError& e) {
            return e.message;
        }
        return "no failure";
    }

    // A flat grid of side x side points, unit spacing, as quads.
    void grid(int side) {
        std::vector<std::array<double, 3>> points;
        std::vector<Poly> polys;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                points.push_back({double(x), double(y), 0});
                // The last column and row start no quad. The corners may name points not pushed
                // yet, since the geometry is built only after the loops. For side 11 the first
                // quad is 0 1 12 11.
                if (x + 1 < side && y + 1 < side) {
                    const int p = x + side * y;
                    polys.push_back({{p, p + 1, p + 1 + side, p + side}});
                }
            }
        }
        build(points, polys);
    }
};

constexpr const char* kNotAMesh = "Unsupported input type. Input must be a mesh.";

TEST_F(HeatDistances, FlatGridApproachesTheStraightDistance) {
    grid(11);
    // Point 60 is 5 + 11 * 5, the centre of the grid at (5,5).
    startAt({60});
    const std::vector<double> d = run();
    EXPECT_EQ(d[60], 0.0);
    for (int p = 0; p < 121; ++p) {
        // Column and row come back from the index by remainder and integer division. The allowance
        // grows with distance: a corner at sqrt(50), about 7.07, may be off by about 0.91.
        const double exact = std::hypot(p % 11 - 5, p / 11 - 5);
        EXPECT_NEAR(d[p], exact, 0.1 * exact + 0.2) << "point " << p;
    }
    EXPECT_GT(s.solveIterations[0], 0);
    EXPECT_GT(s.solveIterations[1], 0);
    EXPECT_GT(s.solveIterations[2], 0);
}

TEST_F(HeatDistances, EquilateralCornersAreEqual) {
    build({{0, 0, 0}, {1, 0, 0}, {0.5, std::sqrt(0.75), 0}}, {{{0, 1, 2}}});
    startAt({0});
    const std::vector<double> d = run();
    EXPECT_EQ(d[0], 0.0);
    EXPECT_GT(d[1], 0.0);
    // Both corners lie alike to the start, so they must agree closely even though their common
    // value is only approximate and is not checked.
    EXPECT_NEAR(d[1], d[2], 1e-9);
}

TEST_F(HeatDistances, ObtusePairIsFlippedIntrinsically) {
    // The two thin triangles share the edge 0 1 of length 2 and have obtuse angles at 2 and 3
    // opposite it. Flipping replaces that edge by 2 3, which is 0.2 + 0.2 = 0.4 long.
    build({{0, 0, 0}, {2, 0, 0}, {1, 0.2, 0}, {1, -0.2, 0}}, {{{0, 1, 2}}, {{0, 3, 1}}});
    buildIntrinsicMesh(d, s, domain, true);
    int64_t diagonals = 0;
    for (const double l : s.lengths) {
        EXPECT_GT(std::fabs(l - 2), 1e-6) << "the long edge stays";
        diagonals += std::fabs(l - 0.4) < 1e-6 ? 1 : 0;
    }
    // Lengths are kept per triangle side, so the one new diagonal is counted once in each of its
    // two triangles.
    EXPECT_EQ(diagonals, 2);
    for (size_t h = 0; h < s.twins.size(); ++h) {
        // A negative twin marks a side on the border. The diagonal is the only inner edge here, so
        // a side with a twin must be 0.4 long, and its twin must point back to it.
        if (s.twins[h] >= 0) {
            EXPECT_EQ(s.twins[s.twins[h]], static_cast<int32_t>(h));
            EXPECT_NEAR(s.lengths[h], 0.4, 1e-6);
        }
    }
}

TEST_F(HeatDistances, ClosedSurfaceSolvesHeatOnce) {
    // A unit cube of six quads.
    build({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
          {{{0, 3, 2, 1}}, {{4, 5, 6, 7}}, {{0, 1, 5, 4}}, {{1, 2, 6, 5}}, {{2, 3, 7, 6}}, {{3, 0, 4, 7}}});
    startAt({0});
    const std::vector<double> d = run();
    // The cube has no border, so the second solve has nothing to do and reports no iterations; the
    // flat grid, which has a border, needs it.
    EXPECT_EQ(s.solveIterations[1], 0);
    EXPECT_GT(s.solveIterations[0], 0);
    // The three neighbours of the start lie alike; the far corner lies
    // farthest.
    EXPECT_NEAR(d[1], d[3], 0.1);
    EXPECT_NEAR(d[1], d[4], 0.1);
    for (int p = 1; p < 6; ++p) {
        // Point 6 at (1,1,1) is opposite the start at the origin.
        EXPECT_LT(d[p], d[6]) << "point " << p;
    }
}

TEST_F(HeatDistances, PiecesWithoutStartsAndPointsOutsideTheMesh) {
    // Two triangles that share no point, and point 6, which belongs to neither.
    build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}, {9, 9, 9}},
          {{{0, 1, 2}}, {{3, 4, 5}}});
    startAt({0});
    const std::vector<double> d = run();
    EXPECT_EQ(d[0], 0.0);
    EXPECT_GT(d[1], 0.5);
    for (int p = 3; p < 6; ++p) {
        // Heat cannot reach the second triangle from a start in the first, and NaN marks its
        // points as having no distance. A point outside the mesh gets 0 instead, so the two cases
        // can be told apart.
        EXPECT_TRUE(std::isnan(d[p])) << "point " << p;
    }
    EXPECT_EQ(d[6], 0.0);
    // Without any start every mesh point is NaN.
    starts.clear();
    const std::vector<double> none = run();
    for (int p = 0; p < 6; ++p) {
        EXPECT_TRUE(std::isnan(none[p])) << "point " << p;
    }
    EXPECT_EQ(none[6], 0.0);
}

TEST_F(HeatDistances, QuadsSplitAlongTheShorterDiagonalAndPolygonsByEars) {
    struct Case {
        const char* what;
        std::vector<std::array<double, 3>> points;
        std::vector<int32_t> triangles;
    };
    // The square's diagonals tie and 0 2 is taken. In the rhombus 0 2 is 2 long and 1 3 only 0.6,
    // so 1 3 is taken. The pentagon first loses corner 2 as triangle 1 2 3, then the remaining 0 1
    // 3 4 is split along 0 3.
    const Case cases[] = {
        {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3}},
        {"rhombus", {{0, 0, 0}, {1, -0.3, 0}, {2, 0, 0}, {1, 0.3, 0}}, {0, 1, 3, 1, 2, 3}},
        {"pentagon", {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 2, 0}, {-1, 1, 0}}, {1, 2, 3, 0, 1, 3, 0, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int64_t> ring;
        for (size_t i = 0; i < c.points.size(); ++i) {
            ring.push_back(static_cast<int64_t>(i));
        }
        build(c.points, {{ring}});
        buildIntrinsicMesh(d, s, domain, true);
        // The lists are compared as they stand, so the order of the triangles and the corner each
        // begins with count too, not just the choice of diagonals.
        EXPECT_EQ(std::vector<int32_t>(s.triangles.begin(), s.triangles.end()), c.triangles);
    }
}

TEST_F(HeatDistances, PrimitivesThatAreNoConvexPolygonsFail) {
    // Point 1 at (1,0.5) lies inside triangle 0 2 3, which makes the quad 0 1 2 3 bend inwards
    // there.
    const std::vector<std::array<double, 3>> points = {{0, 0, 0}, {1, 0.5, 0}, {2, 0, 0}, {1, 2, 0}};
    struct Case {
        const char* what;
        Poly poly;
    };
    const Case cases[] = {
        {"concave quad", {{0, 1, 2, 3}}},
        {"open polygon", {{0, 2, 3}, false}},
        {"two points", {{0, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The good triangle in front shows that a single unsuitable primitive is enough to refuse
        // the whole input.
        build(points, {{{0, 2, 3}}, c.poly});
        EXPECT_EQ(failure(), kNotAMesh);
        // Also with a start point.
        startAt({0});
        EXPECT_EQ(failure(), kNotAMesh);
    }
    build(points, {{{0, 2, 3}}});
    const double knots[] = {0, 0, 0, 1, 1, 1};
    // The primitive keeps its three points but is now a Bezier curve, so the refusal must come
    // from its type.
    d.setCurvePrimitive(0, static_cast<int32_t>(PrimitiveType::Bezier), 0, 3, true, 3, knots, 6);
    EXPECT_EQ(failure(), kNotAMesh);
}

TEST_F(HeatDistances, UnusedPrimitivesAreNeitherCheckedNorMeshed) {
    // A concave quad of points 4..7 beside a triangle 0..2; point 3 alone.
    build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 3, 3}, {5, 0, 0}, {6, 0.5, 0}, {7, 0, 0}, {6, 2, 0}},
          {{{0, 1, 2}}, {{4, 5, 6, 7}}});
    // Only point 1 is in the domain, yet the whole triangle 0 1 2 is meshed, as the start at 0 and
    // the distance at 1 show. The quad has no point in the domain, so its concave shape raises no
    // error.
    domain.add(1);
    startAt({0});
    const std::vector<double> d = run(false);
    EXPECT_EQ(d[0], 0.0);
    EXPECT_GT(d[1], 0.5);
    for (int p = 3; p < 8; ++p) {
        EXPECT_EQ(d[p], 0.0) << "point " << p;
    }
    // One corner of the quad in the domain makes the quad count as used, and now its shape is
    // refused.
    domain.add(5);
    EXPECT_EQ(failure(false), kNotAMesh);
}

}  // namespace
}  // namespace zv::geo::attributes
