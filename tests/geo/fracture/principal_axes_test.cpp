/*
 * Fits principal axes to small sets of sites and checks the flat and linear flags, the ascending
 * order of the axis values and the projection onto the best plane. Sites travel as a flat array of
 * x, y, z triples, so the count passed along is the array size over 3. The second test hands the
 * fitted axes to flattenSites, which rewrites the array in place, and then fits the result again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "geo/fracture/principal_axes.h"

namespace zv::geo::fracture {
namespace {

TEST(PrincipalAxes, FlatAndLinearSets) {
    struct Case {
        const char* what;
        std::vector<double> sites;
        bool coplanar, collinear;
    };
    // The square's side (0, r, r) has length 1 and lies in the plane y = z, so its flatness can't
    // be read from a zero extent along one coordinate.
    const double r = 1 / std::sqrt(2.0);
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"tetrahedron", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, false, false},
        {"tilted square", {0, 0, 0, 1, 0, 0, 0, r, r, 1, r, r}, true, false},
        {"line", {0, 0, 0, 1, 1, 1, 2, 2, 2}, true, true},
        {"one site", {4, 5, 6}, true, true},
        // Sites off the number line take no part.
        {"tetrahedron and a NaN site", {0, 0, 0, 1, 0, 0, kNan, 0, 0, 0, 1, 0, 0, 0, 1}, false, false},
        {"square and an infinite site", {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, kInf}, true, false},
        {"only NaN", {kNan, kNan, kNan}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PrincipalAxes a = principalAxes(c.sites.data(), static_cast<int64_t>(c.sites.size() / 3));
        EXPECT_EQ(a.coplanar(), c.coplanar);
        EXPECT_EQ(a.collinear(), c.collinear);
        EXPECT_LE(a.values[a.order[0]], a.values[a.order[1]]);
        EXPECT_LE(a.values[a.order[1]], a.values[a.order[2]]);
        for (int k = 0; k < 3; ++k) {
            // With only NaN sites nothing is left to average, yet the centroid must not become 0 /
            // 0.
            EXPECT_TRUE(std::isfinite(a.centroid[k]));
        }
    }
}

TEST(PrincipalAxes, FlatteningPutsTheSitesOnTheirBestPlane) {
    // Four sites near the plane x + y + z = 3, one of them lifted off it.
    std::vector<double> sites = {3, 0, 0, 0, 3, 0, 0, 0, 3.3, 1, 1, 1, 2, 1, 0};
    const int64_t n = static_cast<int64_t>(sites.size() / 3);
    const PrincipalAxes a = principalAxes(sites.data(), n);
    flattenSites(a, sites.data(), n);
    const int axis = a.order[0];
    // Axes are the columns of vectors, and order[0] picks the one with the least value: the
    // plane's normal.
    const double normal[3] = {a.vectors[0][axis], a.vectors[1][axis], a.vectors[2][axis]};
    EXPECT_NEAR(std::hypot(normal[0], normal[1], normal[2]), 1, 1e-12);
    for (int64_t i = 0; i < n; ++i) {
        double d = 0;
        for (int k = 0; k < 3; ++k) {
            d += (sites[static_cast<size_t>(3 * i + k)] - a.centroid[k]) * normal[k];
        }
        EXPECT_NEAR(d, 0, 1e-12);
    }
    const PrincipalAxes flat = principalAxes(sites.data(), n);
    EXPECT_TRUE(flat.coplanar());
    EXPECT_FALSE(flat.collinear());
}

}  // namespace
}  // namespace zv::geo::fracture
