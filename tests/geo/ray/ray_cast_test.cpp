/*
 * Compares castRay with a slow reference on random polygon soups, then pins its edge cases with
 * small hand-built geometry. The tests fill a Soup, call prepare() to get a Scratch over its
 * polygons, and cast against that Scratch, which needs the Soup alive because it points into it. A
 * RayHit with a negative prim stands for a miss. The later tests cover castSampledRay, which casts
 * jittered copies of a ray, and combineHits, which reduces a list of hits to one.
 */
#include "geo/ray/ray_cast.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

#include <cmath>
#include <random>
#include <vector>

#include "geo/ray/ray_fixture.h"

namespace zv::ray_test {
namespace {

using geo::ray::castRay;
using geo::ray::kInf;
using geo::ray::RayHit;
using geo::ray::Scratch;

// Compares exactly, without tolerance, so both sides must come to bit-identical numbers. Misses go
// through it too, which means a missed cast has to carry the same t, u and v as its counterpart.
void expectSameHit(const RayHit& a, const RayHit& b) {
    EXPECT_EQ(a.prim, b.prim);
    EXPECT_EQ(a.t, b.t);
    EXPECT_EQ(a.u, b.u);
    EXPECT_EQ(a.v, b.v);
}

// Every polygon on its own, cast one by one and combined by the acceptance
// rule in collision order.
struct BruteForce {
    // Held by pointer so that each Soup keeps its address while the vector grows: the matching
    // entry in single points at the detail and the strings inside it.
    std::vector<std::unique_ptr<Soup>> soups;
    std::vector<std::unique_ptr<Scratch>> single;

    explicit BruteForce(const Soup& all) {
        for (const auto& poly : all.polygons) {
            soups.push_back(std::make_unique<Soup>());
            soups.back()->add(poly);
            single.push_back(soups.back()->prepare());
        }
    }

    // Each scratch holds one polygon, so its own hits carry index 0; the loop index k replaces it
    // to give the number in the full soup.
    RayHit cast(const V3& o, const V3& d, bool lookfar, double tmin, double tmax) const {
        RayHit best;
        for (int32_t k = 0; k < static_cast<int32_t>(single.size()); ++k) {
            RayHit h = castRay(*single[static_cast<size_t>(k)], o, d, lookfar, tmin, tmax);
            if (h.prim < 0) {
                continue;
            }
            // The strict comparison leaves the earlier polygon in place when distances are equal,
            // so ties go to the lower index for near and far casts alike.
            if (best.prim < 0 || (lookfar ? h.t > best.t : h.t < best.t)) {
                best = {k, h.t, h.u, h.v};
            }
        }
        return best;
    }
};

struct CastCase {
    bool lookfar;
    double tmin;
    double tmax;
};

// The larger soup is split in parallel at its top levels.
TEST(RayCast, MatchesBruteForceOnRandomSoups) {
    // The reference casts once per face, ray and case, so the large soup gets fewer rays: 20000 *
    // 40 * 6 is already 4.8 million single casts.
    const struct {
        int faces;
        uint32_t seed;
        int rays;
    } soups[] = {{400, 3, 300}, {20000, 4, 40}};
    const CastCase cases[] = {{false, 0, kInf},  {true, 0, kInf}, {false, 0.3, kInf},
                              {true, 0.3, kInf}, {false, 0, 0.4}, {true, 0.2, 0.6}};
    for (const auto& soupCase : soups) {
        Soup soup;
        randomSoup(soup, soupCase.faces, soupCase.seed);
        auto s = soup.prepare();
        const BruteForce reference(soup);
        std::mt19937 rng(5);
        // Origins reach 0.2 beyond the unit cube on each side, so rays start both inside and
        // outside the soup.
        std::uniform_real_distribution<double> box(-0.2, 1.2);
        std::normal_distribution<double> gauss;
        int hits = 0;
        for (int r = 0; r < soupCase.rays; ++r) {
            const V3 o{box(rng), box(rng), box(rng)};
            // Every other ray aims at a polygon's centroid.
            const V3 aim = s->primCentroids[static_cast<size_t>(r) % s->primCentroids.size()];
            const V3 d = math::normalized(r % 2 == 0 ? aim - o : V3{gauss(rng), gauss(rng), gauss(rng)});
            for (const CastCase& c : cases) {
                const RayHit got = castRay(*s, o, d, c.lookfar, c.tmin, c.tmax);
                SCOPED_TRACE(testing::Message() << soupCase.faces << " faces, ray " << r << " lookfar "
                                                << c.lookfar << " tmin " << c.tmin);
                expectSameHit(got, reference.cast(o, d, c.lookfar, c.tmin, c.tmax));
                hits += got.prim >= 0;
            }
        }
        // Guards against a comparison of nothing but misses. Six cases per ray allow 1800 hits for
        // 300 rays, and more than 600 are required.
        EXPECT_GT(hits, soupCase.rays * 2) << soupCase.faces;
    }
}

// Distances are measured from the given origin, whatever tmin is: with tmin 0.1 the square at y =
// 0 is skipped and the one at y = -1 still reports 1.0, not 0.9. From y = 2 the squares lie at 2
// and 3. Both limits are inclusive, so a tmax of exactly 2 or 3 keeps the hit at that distance,
// while 1.999 loses even the first.
TEST(RayCast, BiasAndMaximumDistance) {
    Soup soup;
    soup.add(square(0, 0, 0));
    soup.add(square(0, -1, 0));
    auto s = soup.prepare();
    const V3 down{0, -1, 0};
    EXPECT_EQ(castRay(*s, {0.5, 0, 0.5}, down, false, 0, kInf).t, 0.0);
    const RayHit biased = castRay(*s, {0.5, 0, 0.5}, down, false, 0.1, kInf);
    EXPECT_EQ(biased.prim, 1);
    EXPECT_EQ(biased.t, 1.0);
    EXPECT_EQ(castRay(*s, {0.5, 2, 0.5}, down, false, 0, 2).prim, 0);
    EXPECT_EQ(castRay(*s, {0.5, 2, 0.5}, down, true, 0, 3).t, 3.0);
    EXPECT_EQ(castRay(*s, {0.5, 2, 0.5}, down, true, 0, 2.5).t, 2.0);
    EXPECT_EQ(castRay(*s, {0.5, 2, 0.5}, down, false, 0, 1.999).prim, -1);
}

TEST(RayCast, AxisParallelRayOnABoxFace) {
    const geo::ray::Box box{{0, 0, 0}, {1, 1, 1}};
    // Infinite reciprocals stand for the zero x and y components of the direction. The first
    // origin lies exactly on the planes x = 0 and y = 1, where a zero offset times infinity is
    // NaN, and that must not turn the touch into a rejection.
    const V3 inv{1.0 / 0.0, 1.0 / 0.0, 1.0};
    double near = 0;
    double far = kInf;
    EXPECT_TRUE(geo::ray::rayBoxEntry(box, {0, 1, -1}, inv, near, far));
    // Only z narrows the interval: the box spans z from 0 to 1 and the ray starts at -1, which
    // gives 1 and 2.
    EXPECT_EQ(near, 1.0);
    EXPECT_EQ(far, 2.0);
    // The call changes near and far in place, so they need their starting values again before the
    // second box test.
    near = 0;
    far = kInf;
    EXPECT_FALSE(geo::ray::rayBoxEntry(box, {-0.1, 0.5, -1}, inv, near, far));
}

// Polygons 1 and 2 share distance 1, polygons 0 and 3 share distance 2. The near cast must pick 1
// and the far cast 0, whatever order the tree visits them in.
TEST(RayCast, EqualDistancesTakeTheLowerIndex) {
    Soup soup;
    soup.add(square(0, -1, 0));
    soup.add(square(0, 0, 0));
    soup.add(square(0, 0, 0));
    soup.add(square(0, -1, 0));
    // Filler squares off to the side raise the count to 34, too many for one leaf, so ties are
    // settled during a real tree walk.
    for (int i = 0; i < 30; ++i) {
        soup.add(square(5.0 + 2 * i, 0, 0));
    }
    auto s = soup.prepare();
    EXPECT_EQ(castRay(*s, {0.5, 1, 0.5}, {0, -1, 0}, false, 0, kInf).prim, 1);
    EXPECT_EQ(castRay(*s, {0.5, 1, 0.5}, {0, -1, 0}, true, 0, kInf).prim, 0);
}

// Along the diagonal u = v = s the surface height is (1 - 2s)^2, which equals 0.25 at s = 0.25 and
// s = 0.75. The ray starts at s = -0.1, so the roots lie 0.35 and 0.85 diagonal units away, each
// unit being sqrt(2) long.
TEST(RayCast, WarpedQuadHasTwoRoots) {
    Soup soup;
    soup.add({{0, 0, 1}, {0, 1, -1}, {1, 1, 1}, {1, 0, -1}});  // z = (1 - 2u)(1 - 2v)
    auto s = soup.prepare();
    ASSERT_EQ(s->primPlanar[0], 0);
    const V3 o{-0.1, -0.1, 0.25};
    const V3 d = math::normalized(V3{1, 1, 0});
    const RayHit nearHit = castRay(*s, o, d, false, 0, kInf);
    const RayHit farHit = castRay(*s, o, d, true, 0, kInf);
    EXPECT_NEAR(nearHit.t, 0.35 * std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(nearHit.u, 0.25, 1e-12);
    EXPECT_NEAR(farHit.t, 0.85 * std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(farHit.v, 0.75, 1e-12);
    // The near root at about 0.495 falls below the tmin of 0.6, so a nearest cast has to go on to
    // the second root of the same polygon rather than drop the polygon.
    EXPECT_NEAR(castRay(*s, o, d, false, 0.6, kInf).t, farHit.t, 1e-12);
}

// For this polygon v runs from 0 on the rim to 1 at the centroid, and u is the position around the
// perimeter. The midpoint of the edge from corner 2 to corner 3 is 2.5 edges along out of 5.
TEST(RayCast, PentagonPerimeterCoordinates) {
    Soup soup;
    std::vector<V3> corners;
    for (int j = 0; j < 5; ++j) {
        const double a = 2 * M_PI * j / 5;
        corners.push_back({std::cos(a), 0, std::sin(a)});
    }
    soup.add(corners);
    auto s = soup.prepare();
    const V3 down{0, -1, 0};
    const V3 centre = s->primCentroids[0];
    const RayHit atCentre = castRay(*s, {centre.x, 1, centre.z}, down, false, 0, kInf);
    ASSERT_EQ(atCentre.prim, 0);
    EXPECT_NEAR(atCentre.v, 1.0, 1e-12);
    const V3 mid = (corners[2] + corners[3]) * 0.5;
    const RayHit onRim = castRay(*s, {mid.x, 1, mid.z}, down, false, 0, kInf);
    ASSERT_EQ(onRim.prim, 0);
    // The midpoint comes from double corners while the soup stores them as float, hence a looser
    // tolerance than at the centre.
    EXPECT_NEAR(onRim.u, 2.5 / 5, 1e-6);
    EXPECT_NEAR(onRim.v, 0.0, 1e-6);
}

TEST(RayCast, CombineModes) {
    const TrackedVector<RayHit> hits{{4, 1, 0.1, 0}, {5, 2, 0.2, 0}, {6, 3, 0.3, 0}, {7, 4, 0.4, 0}};
    // With four hits the median is the upper of the two middle ones, an actual hit and not a blend
    // of 2 and 3.
    const RayHit median = geo::ray::combineHits(hits, geo::ray::kCombineMedian);
    EXPECT_EQ(median.prim, 6);
    EXPECT_EQ(median.t, 3.0);
    // The distance is the mean, (1 + 2 + 3 + 4) / 4 = 2.5, but prim and u are taken from the
    // second hit: a mean u would be 0.25.
    const RayHit average = geo::ray::combineHits(hits, geo::ray::kCombineAverage);
    EXPECT_EQ(average.prim, 5);
    EXPECT_EQ(average.t, 2.5);
    EXPECT_EQ(average.u, 0.2);
    EXPECT_EQ(geo::ray::combineHits(hits, geo::ray::kCombineShortest).prim, 4);
    EXPECT_EQ(geo::ray::combineHits(hits, geo::ray::kCombineLongest).t, 4.0);
}

TEST(RayCast, SampledRays) {
    Soup soup;
    randomSoup(soup, 500, 9);
    auto s = soup.prepare();
    geo::ray::CastSettings one;
    one.samples = 5;
    // Without jitter the five samples coincide with the plain ray, so combining them must give
    // back exactly its hit.
    one.jitter = 0;
    TrackedVector<RayHit> list;
    const V3 o{0.5, 1.5, 0.5};
    const V3 d{0, -1, 0};
    expectSameHit(geo::ray::castSampledRay(*s, 3, o, d, one, list), castRay(*s, o, d, false, 0, kInf));

    geo::ray::CastSettings jittered = one;
    jittered.jitter = 0.1;
    jittered.seed = -4;
    jittered.combine = geo::ray::kCombineMedian;
    const int n = 2000;
    // Casts one ray per point from a grid of 40 columns and 50 rows above the soup; point 83 is
    // column 3, row 2, at x = 0.075 and z = 0.04. Running it with different thread limits must
    // give equal results, so the jitter may depend on the point number and the settings but not on
    // scheduling.
    const auto run = [&] {
        std::vector<RayHit> out(n);
        tbb::parallel_for(0, n, [&](int p) {
            // The hit list is working storage that the call writes to, so concurrent iterations
            // need one each.
            TrackedVector<RayHit> local;
            const V3 origin{(p % 40) / 40.0, 1.5, (p / 40) / 50.0};
            out[static_cast<size_t>(p)] = geo::ray::castSampledRay(*s, p, origin, d, jittered, local);
        });
        return out;
    };
    const std::vector<RayHit> parallel = run();
    std::vector<RayHit> serial;
    {
        // The limit lasts as long as this object, so the block confines it to the serial run.
        tbb::global_control single(tbb::global_control::max_allowed_parallelism, 1);
        serial = run();
    }
    int differs = 0;
    for (int p = 0; p < n; ++p) {
        expectSameHit(parallel[static_cast<size_t>(p)], serial[static_cast<size_t>(p)]);
        const V3 origin{(p % 40) / 40.0, 1.5, (p / 40) / 50.0};
        const RayHit plain = castRay(*s, origin, d, false, 0, kInf);
        differs += plain.prim != parallel[static_cast<size_t>(p)].prim;
    }
    // Shows that the jitter has an effect: if it were ignored, the parallel and serial runs would
    // agree trivially.
    EXPECT_GT(differs, 0);
}

// The triangle is about 2e-4 wide and the jitter is 5, so the ten samples all pass it by, although
// the unjittered ray hits. The result must then be a miss with an empty list, not a fallback to
// the plain ray.
TEST(RayCast, AllSamplesMissingIsAMiss) {
    Soup soup;
    soup.add({{-1e-4, 0, -1e-4}, {1e-4, 0, -1e-4}, {0, 0, 1e-4}});
    auto s = soup.prepare();
    geo::ray::CastSettings settings;
    settings.samples = 10;
    settings.jitter = 5;
    TrackedVector<RayHit> list;
    const V3 o{0, 1, 0};
    const V3 d{0, -1, 0};
    ASSERT_EQ(castRay(*s, o, d, false, 0, kInf).prim, 0);
    EXPECT_EQ(geo::ray::castSampledRay(*s, 0, o, d, settings, list).prim, -1);
    EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace zv::ray_test
