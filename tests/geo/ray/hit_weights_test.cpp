/*
 * Checks how hitWeights() turns a hit's polygon and (u, v) into elements and interpolation
 * weights. The tests write one hit into the scratch by hand instead of searching, then ask for
 * vertex, point or primitive elements.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geo/ray/hit_import.h"
#include "geo/ray/ray_fixture.h"

namespace zv::ray_test {
namespace {

struct WeightCase {
    const char* what;
    int corners;
    float u, v;
    std::vector<double> weights;
};

// A regular polygon of m corners in the xz-plane.
std::vector<V3> ring(int m) {
    std::vector<V3> corners;
    for (int j = 0; j < m; ++j) {
        corners.push_back({std::cos(2 * M_PI * j / m), 0, std::sin(2 * M_PI * j / m)});
    }
    return corners;
}

TEST(RayHitWeights, ByCornerCount) {
    // A quad is bilinear: u = 0.25, v = 0.5 gives corner 0 the weight 0.75 · 0.5 = 0.375. A
    // triangle uses 1 - u - v, u, v. With more corners u runs round the rim, clamped to 0..1, and
    // v towards the centre: 0.3 · 5 = 1.5 lies midway between corners 1 and 2.
    const WeightCase cases[] = {
        {"quad centre", 4, 0.5f, 0.5f, {0.25, 0.25, 0.25, 0.25}},
        {"quad", 4, 0.25f, 0.5f, {0.375, 0.375, 0.125, 0.125}},
        {"triangle", 3, 0.25f, 0.5f, {0.25, 0.25, 0.5}},
        {"pentagon rim", 5, 0.3f, 0, {0, 0.5, 0.5, 0, 0}},
        {"pentagon centre", 5, 0.3f, 1, {0.2, 0.2, 0.2, 0.2, 0.2}},
        {"pentagon u above 1", 5, 1.5f, 0, {1, 0, 0, 0, 0}},
        {"pentagon negative u", 5, -1, 0, {1, 0, 0, 0, 0}},
    };
    for (const WeightCase& c : cases) {
        SCOPED_TRACE(c.what);
        Soup soup;
        // Takes vertices 0 to 3, so the tested polygon is number 1 and its elements start at 4.
        soup.add(square(5, 0, 0));
        soup.add(ring(c.corners));
        auto s = soup.prepare();
        s->resetHits(1);
        s->processed[0] = 1;
        s->hitPrim[0] = 1;
        s->hitUV[0] = {c.u, c.v};
        TrackedVector<int64_t> elements;
        TrackedVector<double> weights;
        const int m = geo::ray::hitWeights(*s, soup.d, 0, geo::AttributeOwner::Vertex, elements, weights);
        ASSERT_EQ(m, c.corners);
        for (int j = 0; j < m; ++j) {
            EXPECT_NEAR(weights[static_cast<size_t>(j)], c.weights[static_cast<size_t>(j)], 1e-7) << j;
            EXPECT_EQ(elements[static_cast<size_t>(j)], 4 + j);
        }
        EXPECT_EQ(geo::ray::hitWeights(*s, soup.d, 0, geo::AttributeOwner::Primitive, elements, weights), 1);
        EXPECT_EQ(elements[0], 1);
        EXPECT_EQ(weights[0], 1.0);
    }
}

TEST(RayHitWeights, HundredCornersSumToOne) {
    Soup soup;
    soup.add(ring(100));
    auto s = soup.prepare();
    s->resetHits(1);
    s->hitPrim[0] = 0;
    s->hitUV[0] = {0.337f, 0.25f};
    TrackedVector<int64_t> elements;
    TrackedVector<double> weights;
    ASSERT_EQ(geo::ray::hitWeights(*s, soup.d, 0, geo::AttributeOwner::Point, elements, weights), 100);
    double sum = 0;
    for (double w : weights) {
        sum += w;
    }
    EXPECT_NEAR(sum, 1.0, 1e-12);
    // 0.337 · 100 = 33.7 falls between corners 33 and 34. Each corner also receives v / 100 =
    // 0.0025 from the centre, which is all that corner 32 gets.
    EXPECT_GT(weights[33], weights[32]);
    EXPECT_GT(weights[34], 0.0025);
}

}  // namespace
}  // namespace zv::ray_test
