/*
 * Tests the search that sends output points onto a collision soup, either along a direction or to
 * the closest polygon, and moves them there. Search collects the soup, the output detail and the
 * settings; its run() prepares the scratch, writes the points, clears the hits and calls
 * findAllPointHits(). Results come back in two places: polygon, distance, uv and normal in the
 * scratch, and the moved positions in the detail's "P". Tables cover exact cases, and a
 * brute-force loop over random soups checks the hierarchy walk. The last two tests cover point
 * groups and position pages shared with a copy.
 */
#include "geo/ray/point_hits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "geo/ray/ray_fixture.h"

namespace zv::ray_test {
namespace {

using geo::ray::PointHitSettings;

// Output points searched against a collision soup.
struct Search {
    Soup soup;
    std::unique_ptr<geo::ray::Scratch> scratch;
    // Declared before out, which takes its address when constructed and is destroyed first.
    StringsTable strings;
    geo::Detail out{&strings};
    PointHitSettings settings;

    // Expects the soup and the settings, apart from P, to be filled in already. The points must be
    // written before the search, and the hits reset for the same count, as the search fills one
    // entry per point.
    void run(const std::vector<V3>& points) {
        scratch = soup.prepare();
        out.setPointCount(static_cast<int64_t>(points.size()));
        for (std::size_t i = 0; i < points.size(); ++i) {
            for (int c = 0; c < 3; ++c) {
                // Positions are stored as floats. Coordinates such as 0.5 survive exactly, while
                // 0.3 comes back as 0.3f.
                out.positions().set(static_cast<int64_t>(i), c, static_cast<float>(points[i][c]));
            }
        }
        settings.P = &out.positions();
        scratch->resetHits(out.pointCount());
        geo::ray::findAllPointHits(*scratch, settings, out.pointCount());
    }
    V3 position(int64_t p) const {
        const geo::Attribute* a = out.P();
        return {a->getAsDouble(p, 0), a->getAsDouble(p, 1), a->getAsDouble(p, 2)};
    }
    int32_t prim(int64_t p) const { return scratch->hitPrim[static_cast<size_t>(p)]; }
    float dist(int64_t p) const { return scratch->hitDist[static_cast<size_t>(p)]; }
};

// One projected point: its setup, the expected hit and where it ends.
struct ProjectCase {
    std::string name;
    std::vector<std::vector<V3>> polygons;
    V3 point;
    V3 dir;
    // 0 searches along dir, 1 against it and 2 both ways.
    int dirType;
    bool farthest;
    bool moves;
    // The point ends at distance · scale + lift along the ray. With a hit at 4, scale 0 and lift
    // 0.5, it stops 0.5 from its start.
    double scale;
    double lift;
    // -1 stands for a miss, which goes with distance 0 and an unmoved point.
    int32_t prim;
    float dist;
    V3 moved;
    double maxDistance = geo::ray::kInf;
};

TEST(RayPointHits, ProjectTable) {
    const V3 start{0.5, 0, 0.5};
    // The forward row has a direction of length 3 and still expects distance 1, so directions are
    // normalised. When both ways hit at distance 2, the one along dir wins, for closest and
    // farthest alike. A zero direction or a negative maximum distance hits nothing, while a hit
    // exactly at the maximum counts.
    const ProjectCase cases[] = {
        {"zero direction", {square(0, -1, 0)}, start, {0, 0, 0}, 0, false, true, 1, 0, -1, 0, start},
        {"forward", {square(0, -1, 0)}, start, {0, -3, 0}, 0, false, true, 1, 0, 0, 1, {0.5, -1, 0.5}},
        {"reverse up is forward down",
         {square(0, -1, 0)},
         start,
         {0, 1, 0},
         1,
         false,
         true,
         1,
         0,
         0,
         1,
         {0.5, -1, 0.5}},
        {"bidirectional equal closest",
         {square(0, 2, 0), square(0, -2, 0)},
         start,
         {0, 1, 0},
         2,
         false,
         true,
         1,
         0,
         0,
         2,
         {0.5, 2, 0.5}},
        {"bidirectional equal farthest",
         {square(0, 2, 0), square(0, -2, 0)},
         start,
         {0, 1, 0},
         2,
         true,
         true,
         1,
         0,
         0,
         2,
         {0.5, 2, 0.5}},
        {"bidirectional nearer behind",
         {square(0, 3, 0), square(0, -1, 0)},
         start,
         {0, 1, 0},
         2,
         false,
         true,
         1,
         0,
         1,
         1,
         {0.5, -1, 0.5}},
        {"bidirectional farther ahead",
         {square(0, 3, 0), square(0, -1, 0)},
         start,
         {0, 1, 0},
         2,
         true,
         true,
         1,
         0,
         0,
         3,
         {0.5, 3, 0.5}},
        {"scale 0 lift 0.5",
         {square(0, -4, 0)},
         start,
         {0, -1, 0},
         0,
         false,
         true,
         0,
         0.5,
         0,
         4,
         {0.5, -0.5, 0.5}},
        {"not moved", {square(0, -4, 0)}, start, {0, -1, 0}, 0, false, false, 1, 0, 0, 4, start},
        {"miss", {square(3, -1, 0)}, start, {0, -1, 0}, 0, false, true, 1, 0, -1, 0, start},
        {"negative maximum distance",
         {square(0, -1, 0)},
         start,
         {0, -1, 0},
         0,
         false,
         true,
         1,
         0,
         -1,
         0,
         start,
         -2},
        {"hit at the maximum distance",
         {square(0, -1, 0)},
         start,
         {0, -1, 0},
         0,
         false,
         true,
         1,
         0,
         0,
         1,
         {0.5, -1, 0.5},
         1},
    };
    for (const ProjectCase& c : cases) {
        SCOPED_TRACE(c.name);
        Search s;
        for (const auto& poly : c.polygons) {
            s.soup.add(poly);
        }
        s.settings.method = geo::ray::kMethodProject;
        s.settings.dir = c.dir;
        s.settings.dirType = c.dirType;
        s.settings.farthest = c.farthest;
        s.settings.moves = c.moves;
        s.settings.scale = c.scale;
        s.settings.lift = c.lift;
        s.settings.maxDistance = c.maxDistance;
        // The limit is held in two places, and both have to be set to the same value.
        s.settings.cast.tmax = c.maxDistance;
        s.run({c.point});
        // Set for misses as well: it records that the point was searched, not that it hit.
        EXPECT_EQ(s.scratch->processed[0], 1);
        EXPECT_EQ(s.prim(0), c.prim);
        EXPECT_EQ(s.dist(0), c.dist);
        EXPECT_EQ(s.position(0), c.moved);
    }
}

TEST(RayPointHits, DirectionFromAnAttribute) {
    for (bool present : {true, false}) {
        Search s;
        s.soup.add(square(0, -1, 0));
        s.settings.dirSource = geo::ray::kDirAttribute;
        const double down[3] = {0, -1, 0};
        // The point has to exist before the attribute is added, so that it takes the default value
        // down. run() later sets the same count again.
        s.out.setPointCount(1);
        const geo::Attribute* a =
            s.out.addAttribute(geo::AttributeOwner::Point, "aim", geo::Storage::Float, 3, 0, down);
        // The attribute exists in both passes, and only the setting differs. Without one there is
        // no direction, and the point misses.
        s.settings.dirAttrib = present ? a : nullptr;
        s.run({{0.5, 0, 0.5}});
        EXPECT_EQ(s.prim(0), present ? 0 : -1);
    }
}

TEST(RayPointHits, QuadHitNormalAndCoordinates) {
    Search s;
    s.soup.add(square(0, 0, 0));
    s.run({{0.25, 1, 0.75}});
    ASSERT_EQ(s.prim(0), 0);
    // u follows z and v follows x on this square, so the point's x and z appear swapped in uv.
    EXPECT_EQ(s.scratch->hitUV[0][0], 0.75f);
    EXPECT_EQ(s.scratch->hitUV[0][1], 0.25f);
    EXPECT_EQ(s.scratch->hitNormal[0], (std::array<float, 3>{0, 1, 0}));
    EXPECT_EQ(s.scratch->primNormals[0], (V3{0, 1, 0}));
}

struct NearestCase {
    std::string name;
    std::vector<std::vector<V3>> polygons;
    V3 point;
    double maxDistance;
    int32_t prim;
    float dist;
    V3 moved;
};

TEST(RayPointHits, MinimumDistanceTable) {
    const V3 start{0.5, 0, 0.5};
    // The radius includes its limit: 1 is a hit and 1.0001 is not. A negative radius acts like its
    // absolute value, unlike the maximum distance of a projection, which then rejects everything.
    // A point lying on a polygon is a hit at distance 0. Of two polygons equally near, the lower
    // index wins, here 1 before 2.
    const NearestCase cases[] = {
        {"at the radius", {square(0, -1, 0)}, start, 1.0, 0, 1, {0.5, -1, 0.5}},
        {"beyond the radius", {square(0, -1.0001, 0)}, start, 1.0, -1, 0, start},
        {"without a radius", {square(0, -10, 0)}, start, geo::ray::kInf, 0, 10, {0.5, -10, 0.5}},
        {"within a negative radius", {square(0, -1, 0)}, start, -1.0, 0, 1, {0.5, -1, 0.5}},
        {"beyond a negative radius", {square(0, -1.0001, 0)}, start, -1.0, -1, 0, start},
        {"on the polygon", {square(0, 0, 0)}, start, geo::ray::kInf, 0, 0, start},
        {"equal distances",
         {square(3, 0, 0), square(0, 1, 0), square(0, -1, 0)},
         start,
         geo::ray::kInf,
         1,
         1,
         {0.5, 1, 0.5}},
        {"triangle", {{{0, -2, 0}, {4, -2, 0}, {0, -2, 4}}}, start, geo::ray::kInf, 0, 2, {0.5, -2, 0.5}},
    };
    for (const NearestCase& c : cases) {
        SCOPED_TRACE(c.name);
        Search s;
        for (const auto& poly : c.polygons) {
            s.soup.add(poly);
        }
        s.settings.method = geo::ray::kMethodMinimum;
        s.settings.maxDistance = c.maxDistance;
        s.run({c.point});
        EXPECT_EQ(s.prim(0), c.prim);
        EXPECT_EQ(s.dist(0), c.dist);
        EXPECT_EQ(s.position(0), c.moved);
        // A miss leaves prim at -1, which cannot index the normals.
        if (c.prim >= 0) {
            const V3 n = s.scratch->primNormals[static_cast<size_t>(c.prim)];
            EXPECT_EQ(s.scratch->hitNormal[0],
                      (std::array<float, 3>{static_cast<float>(n.x), static_cast<float>(n.y),
                                            static_cast<float>(n.z)}));
        }
    }
}

// The hierarchy walk finds the polygon that a test of every polygon finds:
// the smallest distance within the radius, the lower index on equal ones.
TEST(RayPointHits, MinimumDistanceMatchesEveryPolygonOnRandomSoups) {
    for (const double radius : {geo::ray::kInf, 0.05}) {
        for (const uint32_t seed : {3u, 11u}) {
            SCOPED_TRACE("radius " + std::to_string(radius) + ", seed " + std::to_string(seed));
            Search s;
            randomSoup(s.soup, 3000, seed);
            std::mt19937 rng(seed);
            // Drawn as floats so that storing them in "P" loses nothing, and the loop below
            // measures from the same points as the search.
            std::uniform_real_distribution<float> coordinate(-0.2f, 1.2f);
            std::vector<V3> points;
            for (int i = 0; i < 400; ++i) {
                points.push_back({coordinate(rng), coordinate(rng), coordinate(rng)});
            }
            s.settings.method = geo::ray::kMethodMinimum;
            s.settings.maxDistance = radius;
            s.settings.moves = false;
            s.run(points);
            int hits = 0;
            for (size_t p = 0; p < points.size(); ++p) {
                int32_t best = -1;
                // Squared, as closestOnPolygon() returns a squared distance. An infinite radius
                // stays infinite.
                double bestD2 = radius * radius;
                for (int32_t k = 0; k < s.scratch->collisionCount(); ++k) {
                    double u = 0;
                    double v = 0;
                    V3 closest;
                    const double d2 = geo::ray::closestOnPolygon(*s.scratch, k, points[p], u, v, closest);
                    // The second condition admits a first polygon exactly at the radius. Once one
                    // is held, a later one has to be strictly nearer, and since k rises, ties stay
                    // with the lower index.
                    if (d2 < bestD2 || (d2 == bestD2 && best < 0)) {
                        best = k;
                        bestD2 = d2;
                    }
                }
                ASSERT_EQ(s.prim(static_cast<int64_t>(p)), best) << "point " << p;
                hits += best >= 0 ? 1 : 0;
            }
            // Both outcomes occur under the finite radius.
            EXPECT_GT(hits, 0);
            // An infinite radius lets each point hit, so misses can be demanded only for the
            // finite one.
            if (radius < geo::ray::kInf) {
                EXPECT_LT(hits, static_cast<int>(points.size()));
            }
        }
    }
}

TEST(RayPointHits, PlanarQuadInvertsThePatchAndWarpedQuadUsesNewton) {
    Search planar;
    planar.soup.add(square(0, 0, 0));
    planar.settings.method = geo::ray::kMethodMinimum;
    planar.run({{0.3, 2, 0.7}});
    ASSERT_EQ(planar.prim(0), 0);
    EXPECT_NEAR(planar.scratch->hitUV[0][0], 0.7f, 1e-6);
    EXPECT_NEAR(planar.scratch->hitUV[0][1], 0.3f, 1e-6);

    Search warped;
    // The corner heights alternate between 1 and -1, so no plane holds all four and the flat
    // inversion cannot apply.
    const std::vector<V3> saddle{{0, 0, 1}, {0, 1, -1}, {1, 1, 1}, {1, 0, -1}};
    warped.soup.add(saddle);
    warped.settings.method = geo::ray::kMethodMinimum;
    warped.settings.moves = false;
    const V3 q{0.3, 0.55, 0.1};
    warped.run({q});
    ASSERT_EQ(warped.prim(0), 0);
    ASSERT_EQ(warped.scratch->primPlanar[0], 0);
    double u = 0;
    double v = 0;
    V3 closest;
    const double d2 = geo::ray::closestOnPolygon(*warped.scratch, 0, q, u, v, closest);
    const V3 r = closest - q;
    // pu and pv are the derivatives of the bilinear patch in u and v at the solution. At a closest
    // point inside the patch the offset r is perpendicular to both, which checks the result
    // without knowing the exact answer.
    const V3 pu = (1 - v) * (saddle[3] - saddle[0]) + v * (saddle[2] - saddle[1]);
    const V3 pv = (1 - u) * (saddle[1] - saddle[0]) + u * (saddle[2] - saddle[3]);
    EXPECT_NEAR(math::dot(r, pu), 0.0, 1e-12);
    EXPECT_NEAR(math::dot(r, pv), 0.0, 1e-12);
    EXPECT_FLOAT_EQ(warped.dist(0), static_cast<float>(std::sqrt(d2)));
    EXPECT_EQ(warped.scratch->hitUV[0][0], static_cast<float>(u));
    EXPECT_EQ(warped.position(0), (V3{0.3f, 0.55f, 0.1f}));
}

TEST(RayPointHits, HundredCornerPolygon) {
    Search s;
    std::vector<V3> ring;
    for (int j = 0; j < 100; ++j) {
        const double a = -2 * M_PI * j / 100;
        ring.push_back({std::cos(a), 0, std::sin(a)});
    }
    s.soup.add(ring);
    s.settings.method = geo::ray::kMethodMinimum;
    // The point stands 1 above the flat disc and well inside its rim, about 0.22 from the centre,
    // so the closest point is straight below it.
    s.run({{0.2, 1, 0.1}});
    ASSERT_EQ(s.prim(0), 0);
    EXPECT_NEAR(s.dist(0), 1.0, 1e-6);
    const V3 p = s.position(0);
    EXPECT_NEAR(p.x, 0.2, 1e-6);
    EXPECT_NEAR(p.y, 0.0, 1e-6);
    EXPECT_NEAR(p.z, 0.1, 1e-6);
}

TEST(RayPointHits, UnselectedPointsKeepEverything) {
    Search s;
    s.soup.add(square(0, -1, 0));
    // Both points start at the same place, so selection alone can explain a different result. The
    // group holds just point 1, and everyPoint has to be off for the group to be consulted.
    geo::ElementGroup group(&s.strings, "", geo::AttributeOwner::Point, 2, false, true);
    group.add(1);
    s.settings.everyPoint = false;
    s.settings.group = &group;
    s.run({{0.5, 0, 0.5}, {0.5, 0, 0.5}});
    // 0 tells a point that was skipped from one that was searched and missed, which would have 1.
    EXPECT_EQ(s.scratch->processed[0], 0);
    EXPECT_EQ(s.prim(0), -1);
    EXPECT_EQ(s.position(0), (V3{0.5, 0, 0.5}));
    EXPECT_EQ(s.scratch->processed[1], 1);
    EXPECT_EQ(s.prim(1), 0);
    EXPECT_EQ(s.position(1), (V3{0.5, -1, 0.5}));
}

// Pages of "P" shared with a copy: each page is made private before the
// search, whose tasks write parts of one page side by side.
TEST(RayPointHits, PointsOnSharedPagesMoveWhileTheirCopyKeeps) {
    Search s;
    s.soup.add(square(-1, -1, -1, 4));
    // The steps of run() are written out here because the copy has to be taken between writing the
    // positions and searching.
    s.scratch = s.soup.prepare();
    const int64_t n = 20 * 1024 + 7;
    s.out.setPointCount(n);
    for (int64_t i = 0; i < n; ++i) {
        s.out.positions().set(i, 0, static_cast<float>(i % 1000) / 1000.0f);
        // Integer division puts 1000 points in each row along x and moves z by 0.01 per row. The
        // rows reach z = 0.2, so each point lies above the square.
        s.out.positions().set(i, 2, static_cast<float>(i / 1000) / 100.0f);
    }
    geo::Detail held(&s.strings);
    held = s.out;
    // Taken after the copy, so the search starts from positions that are still shared with held.
    s.settings.P = &s.out.positions();
    s.scratch->resetHits(n);
    geo::ray::findAllPointHits(*s.scratch, s.settings, n);
    for (int64_t i = 0; i < n; ++i) {
        ASSERT_EQ(s.position(i).y, -1.0) << i;
        // y was never written, so the copy must still show 0 although the points beside it have
        // moved to -1. Equal x on the next line shows that making pages private kept the other
        // components.
        ASSERT_EQ(held.P()->getAsDouble(i, 1), 0.0) << i;
        ASSERT_EQ(held.P()->getAsDouble(i, 0), s.position(i).x) << i;
    }
}

}  // namespace
}  // namespace zv::ray_test
