/*
 * Checks brickDistances for one 8x8x8 brick of voxels against a brute-force loop over the same
 * triangles. A seeded generator fills a soup of triangles around the brick, the helper offers each
 * of them as a candidate, and the two results must be equal to the last bit, not merely close. A
 * second test covers a triangle too far away to matter, where the band itself is the answer.
 */
#include "geo/volume/brick_distance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace zv::geo::volume {
namespace {

// Every voxel's distance against the plain minimum over all triangles,
// capped at the band: the culling must neither miss nor change a minimum.
void expectPlainMinimum(const TrackedVector<Tri>& tris, const int64_t origin[3], int32_t band,
                        const std::string& label) {
    TrackedVector<Sdf::Pair> pairs;
    double scale = 0;
    // Each triangle is paired with brick 0, so any culling happens inside brickDistances; scale
    // ends as the largest absolute coordinate of the corners.
    for (size_t t = 0; t < tris.size(); ++t) {
        pairs.push_back({0, static_cast<int32_t>(t)});
        for (const math::Vec3d& c : {tris[t].a, tris[t].b, tris[t].c}) {
            scale = std::max({scale, std::fabs(c.x), std::fabs(c.y), std::fabs(c.z)});
        }
    }
    BrickCandidates scratch;
    double dist[512];
    brickDistances(tris, pairs.data(), static_cast<int32_t>(pairs.size()), origin, band, scale, scratch,
                   dist);
    // Counts voxels closer than the band, since a soup that missed the brick would compare nothing
    // but band values and still pass.
    int near = 0;
    for (int v = 0; v < 512; ++v) {
        // The index packs x, y, z with z fastest: v = 75 = 64 + 8 + 3 is voxel (1, 1, 3) from the
        // origin.
        const math::Vec3d p{static_cast<double>(origin[0] + (v >> 6)),
                            static_cast<double>(origin[1] + ((v >> 3) & 7)),
                            static_cast<double>(origin[2] + (v & 7))};
        double plain = band;
        for (const Tri& t : tris) {
            plain = std::min(plain, distanceToTri(t, p));
        }
        near += plain < band ? 1 : 0;
        ASSERT_EQ(dist[v], plain) << label << " voxel " << v;
    }
    EXPECT_GT(near, 0) << label;
}

// Triangles of one shape around the brick at o: tiny tiles of a wavy sheet,
// slivers, collapsed ones, and large ones crossing the whole brick.
TrackedVector<Tri> soup(int shape, const math::Vec3d& o, std::mt19937& rng) {
    std::uniform_real_distribution<double> in(-4, 12);
    std::uniform_real_distribution<double> small(-0.6, 0.6);
    std::uniform_real_distribution<double> large(-30, 30);
    TrackedVector<Tri> out;
    // Corners pass through float after the shift, so far from the origin they snap to a coarse
    // grid: near 100000 floats are 1/128 apart.
    auto rounded = [&](const math::Vec3d& p) {
        return math::Vec3d{static_cast<float>(o.x + p.x), static_cast<float>(o.y + p.y),
                           static_cast<float>(o.z + p.z)};
    };
    for (int i = 0; i < 400; ++i) {
        const math::Vec3d a{in(rng), in(rng), in(rng)};
        math::Vec3d b = a + math::Vec3d{small(rng), small(rng), small(rng)};
        math::Vec3d c = a + math::Vec3d{small(rng), small(rng), small(rng)};
        if (shape == 0) {
            // 40 tiles along x by 10 along y; i = 85 gives column 5, row 2, so x = -2 and y =
            // -0.8.
            const double x = -4 + 0.4 * (i % 40);
            const double y = -4 + 1.6 * (i / 40);
            const math::Vec3d s{x, y, 3.5 + std::sin(x) + 0.3 * y};
            out.push_back(
                {rounded(s), rounded(s + math::Vec3d{0.4, 0, 0.1}), rounded(s + math::Vec3d{0, 1.6, 0.5})});
            continue;
        }
        if (shape == 1) {
            // c sits 37% along the edge from a to b, a millionth off it, which leaves almost no
            // area.
            c = a + (b - a) * 0.37 + math::Vec3d{1e-6, -1e-6, 0};
        } else if (shape == 2) {
            // Even i collapses all three corners onto a, odd i leaves the segment from a to b. c
            // must be set first, while b still holds its own value.
            c = i % 2 == 0 ? a : b;
            b = i % 2 == 0 ? a : b;
        } else if (shape == 3 && i % 40 == 0) {
            b = a + math::Vec3d{large(rng), large(rng), large(rng)};
            c = a + math::Vec3d{large(rng), large(rng), large(rng)};
        } else if (shape == 3) {
            // Only i = 0, 40, ... 360 add a triangle, ten in all.
            continue;
        }
        out.push_back({rounded(a), rounded(b), rounded(c)});
    }
    return out;
}

TEST(BrickDistance, MatchesPlainMinimum) {
    struct Case {
        const char* name;
        int shape;
        int64_t origin;
        int32_t band;
    };
    const Case cases[] = {
        {"sheet", 0, 0, 3},
        {"sheet wide band", 0, -8, 6},
        {"slivers", 1, 8, 3},
        {"collapsed", 2, 0, 3},
        {"large", 3, 16, 3},
        {"far sheet", 0, 100000, 3},
        {"far slivers", 1, -250000, 4},
    };
    // One generator runs through all cases, so reordering or adding cases changes the triangles of
    // those after it.
    std::mt19937 rng(11);
    for (const Case& c : cases) {
        const int64_t origin[3] = {c.origin, -c.origin, c.origin};
        const math::Vec3d o{static_cast<double>(origin[0]), static_cast<double>(origin[1]),
                            static_cast<double>(origin[2])};
        expectPlainMinimum(soup(c.shape, o, rng), origin, c.band, c.name);
    }
}

TEST(BrickDistance, NoCandidatesGiveTheBand) {
    // The nearest voxel, (7, 7, 7), is 33 away on each axis, far beyond the band of 3.
    const TrackedVector<Tri> far = {{{40, 40, 40}, {41, 40, 40}, {40, 41, 40}}};
    const int64_t origin[3] = {0, 0, 0};
    const Sdf::Pair pair{0, 0};
    BrickCandidates scratch;
    double dist[512];
    brickDistances(far, &pair, 1, origin, 3, 41, scratch, dist);
    EXPECT_TRUE(std::all_of(std::begin(dist), std::end(dist), [](double d) { return d == 3.0; }));
}

}  // namespace
}  // namespace zv::geo::volume
