/*
 * Checks the numbering and the shape of a sphere made by dividing the twenty faces of an
 * icosahedron. After build(f), index maps row m and place k of a face to a point number shared
 * between faces, triPoints gives a triangle's three numbers and unit gives a point's position. Low
 * frequencies are compared with written-out numbers and coordinates. The parameterised tests
 * instead check what must hold at each tested frequency: all points reached, unit length, a closed
 * surface and one winding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "geo/generators/geodesic.h"

namespace zv::geo::generators {
namespace {

using math::Vec3;
using Points = std::vector<int64_t>;

// Row m holds m + 1 places, so a face gives (f + 1)(f + 2) / 2 numbers, six of them at frequency
// 2. The expected lists below are written in this row order.
Points facePoints(const GeodesicLattice& lattice, int32_t face) {
    Points points;
    const int64_t f = lattice.frequency();
    for (int64_t m = 0; m <= f; ++m) {
        for (int64_t k = 0; k <= m; ++k) {
            points.push_back(lattice.index(face, m, k));
        }
    }
    return points;
}

Points triangle(const GeodesicLattice& lattice, int64_t t) {
    int64_t out[3];
    lattice.triPoints(t, out);
    return {out[0], out[1], out[2]};
}

// Widening to double keeps the later products exact enough, but the stored value still has float
// precision, hence the tolerances of 1e-6.
Vec3<double> unitOf(const GeodesicLattice& lattice, int64_t p) {
    const Vec3<float> u = lattice.unit(p);
    return {u.x, u.y, u.z};
}

// There are 10 f² + 2 points and 20 f² triangles, so 92 and 180 at frequency 3. At the largest
// int32 both pass the int64 range, about 4.6e19 and 9.2e19 against 9.2e18, and must stop at its
// maximum.
TEST(GeodesicLattice, CountsSaturateInsteadOfOverflowing) {
    EXPECT_EQ(GeodesicLattice::pointCount(1), 12);
    EXPECT_EQ(GeodesicLattice::pointCount(2), 42);
    EXPECT_EQ(GeodesicLattice::pointCount(3), 92);
    EXPECT_EQ(GeodesicLattice::triangleCount(3), 180);
    EXPECT_EQ(GeodesicLattice::pointCount(std::numeric_limits<int32_t>::max()),
              std::numeric_limits<int64_t>::max());
    EXPECT_EQ(GeodesicLattice::triangleCount(std::numeric_limits<int32_t>::max()),
              std::numeric_limits<int64_t>::max());
}

TEST(GeodesicLattice, IcosahedronHasUnitVerticesOnTwoRings) {
    const auto& v = icosaVertices();
    EXPECT_EQ(v[0], (Vec3<double>{0, 0, -1}));
    EXPECT_EQ(v[11], (Vec3<double>{0, 0, 1}));
    for (int k = 1; k <= 10; ++k) {
        EXPECT_NEAR(math::length(v[k]), 1.0, 1e-15) << k;
        // Height 1/√5 and ring radius 2/√5 give a length of 1, since 1/5 + 4/5 = 1.
        EXPECT_NEAR(v[k].z, k <= 5 ? -1 / std::sqrt(5.0) : 1 / std::sqrt(5.0), 1e-15) << k;
        // The lower ring starts at 90 degrees and steps down by 72, the upper one starts at 126
        // and steps up. The rings are therefore turned by 36 degrees against each other.
        const double azimuth = k <= 5 ? 90.0 - 72.0 * (k - 1) : 126.0 + 72.0 * (k - 6);
        const double a = azimuth * M_PI / 180.0;
        EXPECT_NEAR(v[k].x, 2 / std::sqrt(5.0) * std::cos(a), 1e-15) << k;
        EXPECT_NEAR(v[k].y, 2 / std::sqrt(5.0) * std::sin(a), 1e-15) << k;
    }
    EXPECT_EQ(icosaFaces()[0], (std::array<int32_t, 3>{2, 1, 0}));
    EXPECT_EQ(icosaFaces()[19], (std::array<int32_t, 3>{7, 6, 11}));
}

TEST(GeodesicLattice, FrequencyOneIsTheIcosahedron) {
    GeodesicLattice lattice;
    EXPECT_EQ(lattice.frequency(), 0);
    lattice.build(1);
    EXPECT_EQ(lattice.frequency(), 1);
    for (int64_t k = 0; k < 12; ++k) {
        const Vec3<float> u = lattice.unit(k);
        const Vec3<double>& v = icosaVertices()[k];
        // The comparison is exact: corner points are the icosahedron's vertices rounded to float,
        // with no further arithmetic on them.
        EXPECT_EQ(u, (Vec3<float>{static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}))
            << k;
    }
    for (int64_t t = 0; t < 20; ++t) {
        const auto& face = icosaFaces()[t];
        EXPECT_EQ(triangle(lattice, t), (Points{face[0], face[1], face[2]})) << t;
    }
}

TEST(GeodesicLattice, FrequencyTwoSharesEdgeAndCornerPoints) {
    GeodesicLattice lattice;
    lattice.build(2);
    EXPECT_EQ(facePoints(lattice, 0), (Points{0, 1, 2, 3, 4, 5}));
    // The rows are {0}, {2, 6} and {5, 7, 8}. Their first places 0, 2 and 5 are the last places of
    // face 0's rows, so the common edge adds no points.
    EXPECT_EQ(facePoints(lattice, 1), (Points{0, 2, 6, 5, 7, 8}));
    EXPECT_EQ(triangle(lattice, 0), (Points{2, 1, 0}));
    EXPECT_EQ(triangle(lattice, 1), (Points{4, 3, 1}));
    EXPECT_EQ(triangle(lattice, 2), (Points{5, 4, 2}));
    // The fourth triangle is the middle one, joining the three edge midpoints 1, 2 and 4.
    EXPECT_EQ(triangle(lattice, 3), (Points{2, 4, 1}));
    const struct {
        int64_t point;
        Vec3<double> at;
    } expected[] = {{0, {0, 0, -1}},
                    {1, {0, 0.525731, -0.850651}},
                    {2, {0.5, 0.162460, -0.850651}},
                    {4, {0.5, 0.688191, -0.525731}}};
    for (const auto& e : expected) {
        const Vec3<double> u = unitOf(lattice, e.point);
        EXPECT_NEAR(u.x, e.at.x, 1e-6) << e.point;
        EXPECT_NEAR(u.y, e.at.y, 1e-6) << e.point;
        EXPECT_NEAR(u.z, e.at.z, 1e-6) << e.point;
    }
}

TEST(GeodesicLattice, FrequencyThreeNumbersInnerPointsPerFace) {
    GeodesicLattice lattice;
    lattice.build(3);
    EXPECT_EQ(facePoints(lattice, 0), (Points{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Face 1 takes 0, 2, 5 and 9 from face 0. Its inner point is 11, numbered in row order among
    // its new edge points.
    EXPECT_EQ(facePoints(lattice, 1), (Points{0, 2, 10, 5, 11, 12, 9, 13, 14, 15}));
}

TEST(GeodesicLattice, EdgePointsDivideTheArcIntoEqualAngles) {
    GeodesicLattice lattice;
    lattice.build(3);
    // The dot product is 1/√5, so the edge spans about 63.43 degrees and its points lie near 21.14
    // and 42.29 degrees from the pole.
    const double theta = std::acos(math::dot(icosaVertices()[0], icosaVertices()[1]));
    // Face 0 is (2, 1, 0): edge (B, C) runs from vertex 1 (m = 3) to the pole (m = 0).
    for (int64_t m = 1; m < 3; ++m) {
        const Vec3<double> u = unitOf(lattice, lattice.index(0, m, 0));
        EXPECT_NEAR(std::acos(std::clamp(math::dot(u, icosaVertices()[0]), -1.0, 1.0)), theta * m / 3.0,
                    1e-6);
    }
}

class GeodesicFrequencyTest : public testing::TestWithParam<int32_t> {};

TEST_P(GeodesicFrequencyTest, EveryPointOnceOnTheUnitSphere) {
    const int32_t f = GetParam();
    GeodesicLattice lattice;
    lattice.build(f);
    const int64_t points = GeodesicLattice::pointCount(f);
    std::vector<int> seen(static_cast<std::size_t>(points), 0);
    for (int32_t face = 0; face < 20; ++face) {
        for (const int64_t p : facePoints(lattice, face)) {
            ASSERT_GE(p, 0);
            ASSERT_LT(p, points);
            // This is a flag and not a count, because points on edges and corners are reached from
            // several faces.
            seen[p] = 1;
        }
    }
    for (int64_t p = 0; p < points; ++p) {
        EXPECT_EQ(seen[p], 1) << p;
        EXPECT_NEAR(math::length(unitOf(lattice, p)), 1.0, 1e-6) << p;
    }
}

TEST_P(GeodesicFrequencyTest, TrianglesCloseTheSurfaceClockwiseFromOutside) {
    const int32_t f = GetParam();
    GeodesicLattice lattice;
    lattice.build(f);
    std::map<std::pair<int64_t, int64_t>, int> directed;
    for (int64_t t = 0; t < GeodesicLattice::triangleCount(f); ++t) {
        const Points tri = triangle(lattice, t);
        const Vec3<double> a = unitOf(lattice, tri[0]);
        const Vec3<double> b = unitOf(lattice, tri[1]);
        const Vec3<double> c = unitOf(lattice, tri[2]);
        // Clockwise seen from outside: the right-handed normal points inwards.
        EXPECT_LT(math::dot(math::cross(b - a, c - a), a + b + c), 0.0) << "triangle " << t;
        for (int i = 0; i < 3; ++i) {
            ++directed[{tri[i], tri[(i + 1) % 3]}];
        }
    }
    // A full count of distinct directed edges, 60 at frequency 1, means that no two triangles run
    // an edge the same way. With the reverse of each present as well, every edge has exactly two
    // neighbours and the surface has no hole.
    EXPECT_EQ(static_cast<int64_t>(directed.size()), 3 * GeodesicLattice::triangleCount(f));
    for (const auto& [edge, count] : directed) {
        EXPECT_EQ(count, 1);
        EXPECT_EQ(directed.count({edge.second, edge.first}), 1u) << edge.first << " " << edge.second;
    }
}

INSTANTIATE_TEST_SUITE_P(Frequencies, GeodesicFrequencyTest, testing::Values(1, 2, 3, 4, 7));

TEST(GeodesicLattice, RebuildKeepsOrReplacesTheWholeLattice) {
    GeodesicLattice lattice;
    lattice.build(4);
    // Point 100 exists at frequency 4, which has 162 points, but not at frequency 2, which has 42.
    const Vec3<float> before = lattice.unit(100);
    lattice.build(4);
    EXPECT_EQ(lattice.unit(100), before);
    lattice.build(2);
    GeodesicLattice fresh;
    fresh.build(2);
    EXPECT_EQ(lattice.frequency(), 2);
    // Frequency 2 has 80 triangles and 42 points, so these loops cover the whole smaller lattice
    // and would find anything left from frequency 4.
    for (int64_t t = 0; t < 80; ++t) {
        EXPECT_EQ(triangle(lattice, t), triangle(fresh, t)) << t;
    }
    for (int64_t p = 0; p < 42; ++p) {
        EXPECT_EQ(lattice.unit(p), fresh.unit(p)) << p;
    }
}

}  // namespace
}  // namespace zv::geo::generators
