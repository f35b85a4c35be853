/*
 * Checks how a triangle mesh in voxel units becomes a banded signed distance grid, and what is
 * read back from it. The build tests hand triangles to Sdf::build, wrap the grid in a Field and
 * compare Field::value at integer voxels with distances worked out by hand. Field::sample is then
 * tied to those values, and the other field modes are checked mainly by sign. columnCrossing is
 * tested on its own, against a brute-force winding number and on shared edges. The last test
 * compares whole grids built with and without a stop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/cook_error.h"
#include "core/math/closest.h"
#include "geo/volume/field.h"
#include "geo/volume/sdf.h"
#include "geo/volume/volume_fixture.h"
#include "support/stop_requests.h"

namespace zv::geo::volume {
namespace {

// World size of one voxel. Triangles and value() indices are in voxels but distances come back in
// world units, so a point two voxels outside reads 2 * 0.5 = 1.0.
constexpr double kVoxel = 0.5;

// The field only points at s, so s must outlive it. Mode, bounds and offset keep their defaults,
// which leaves value() as the bare distance.
Field plain(const Sdf& s) {
    Field f;
    f.sdf = &s;
    return f;
}

// Either band is raised to at least 3 voxels, and a grid without triangles reads as its outer
// band. A request of 0 becomes 3 and reads 1.5; a request of 5 stays and reads 2.5.
TEST(SdfBuild, EmptyAndBandMinimum) {
    struct Case {
        int bandOut;
        int bandIn;
        int expectOut;
        int expectIn;
    };
    for (const Case& c : {Case{0, 1, 3, 3}, Case{5, 0, 5, 3}, Case{3, 7, 3, 7}}) {
        Sdf s;
        TrackedVector<Tri> none;
        s.build(none, c.bandOut, c.bandIn, kVoxel);
        EXPECT_TRUE(s.empty);
        EXPECT_EQ(s.bandOut, c.expectOut);
        EXPECT_EQ(s.bandIn, c.expectIn);
        EXPECT_EQ(s.maxBand, std::max(c.expectOut, c.expectIn));
        const Field f = plain(s);
        for (int64_t i : {-100, 0, 7, 1000}) {
            EXPECT_FLOAT_EQ(f.value(i, -i, 3), static_cast<float>(kVoxel * c.expectOut));
        }
    }
}

// build swaps the caller's vector with the one the grid holds. The first call therefore leaves the
// caller an empty vector, and the second hands back the 12 triangles of the first cube.
TEST(SdfBuild, SwapsTriangles) {
    Sdf s;
    TrackedVector<Tri> first = boxTris({0, 0, 0}, {10, 10, 10});
    s.build(first, 3, 3, kVoxel);
    EXPECT_TRUE(first.empty());
    TrackedVector<Tri> second = boxTris({0, 0, 0}, {4, 4, 4});
    s.build(second, 3, 3, kVoxel);
    EXPECT_EQ(second.size(), 12u);
    // Corner b of the first box triangle is (0, hi.y, 0), so 10 identifies the first cube; the
    // second would give 4.
    EXPECT_EQ(second[0].b.y, 10.0);
}

TEST(SdfBuild, ClosedCubeValues) {
    // The sign must not depend on which way the triangles face, so both windings share one set of
    // expected values.
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        Sdf s;
        TrackedVector<Tri> tris = boxTris({0, 0, 0}, {10, 10, 10}, reversed);
        s.build(tris, 3, 3, kVoxel);
        ASSERT_FALSE(s.empty);
        const Field f = plain(s);
        // A voxel exactly on the surface reads slightly negative, -1.5e-6 voxels, and so counts as
        // inside.
        const float surface = static_cast<float>(kVoxel * -1.5e-6);
        // Deep inside, on faces, edges and corners, just inside, outside.
        EXPECT_FLOAT_EQ(f.value(5, 5, 5), -s.bandInWorld);
        EXPECT_FLOAT_EQ(f.value(0, 5, 5), surface);
        EXPECT_FLOAT_EQ(f.value(10, 10, 10), surface);
        EXPECT_FLOAT_EQ(f.value(5, 10, 3), surface);
        EXPECT_FLOAT_EQ(f.value(1, 5, 5), static_cast<float>(-kVoxel));
        EXPECT_FLOAT_EQ(f.value(2, 2, 5), static_cast<float>(-2 * kVoxel));
        EXPECT_FLOAT_EQ(f.value(-1, 5, 5), static_cast<float>(kVoxel));
        EXPECT_FLOAT_EQ(f.value(12, 5, 5), static_cast<float>(2 * kVoxel));
        // The nearest feature is the edge x = 0, y = 0, one voxel away on two axes.
        EXPECT_FLOAT_EQ(f.value(-1, -1, 5), static_cast<float>(std::sqrt(2.0) * kVoxel));
        // The offsets from the corner (10, 10, 10) are 1, 2 and 2, so the distance is sqrt(1 + 4 +
        // 4) = 3 voxels, exactly the band width.
        EXPECT_FLOAT_EQ(f.value(11, 12, 12), static_cast<float>(3 * kVoxel));
        EXPECT_FLOAT_EQ(f.value(-2, -1, -1), static_cast<float>(std::sqrt(6.0) * kVoxel));
        // Ten voxels out is past the band of 3, so the value stays at 3 * 0.5 = 1.5, as it does
        // 490 voxels out.
        EXPECT_FLOAT_EQ(f.value(-10, 5, 5), s.bandOutWorld);
        EXPECT_FLOAT_EQ(f.value(500, 5, 5), s.bandOutWorld);
    }
}

// A column through a single sheet crosses it once. By the rule in MatchesWindingNumber the total
// is then 1 and the count below is 0 or 1, so neither side is inside.
TEST(SdfBuild, OpenSquareHasNoInside) {
    Sdf s;
    TrackedVector<Tri> tris = {Tri{{0, 0, 4}, {8, 0, 4}, {8, 8, 4}}, Tri{{0, 0, 4}, {8, 8, 4}, {0, 8, 4}}};
    s.build(tris, 3, 3, kVoxel);
    const Field f = plain(s);
    for (int64_t z = -3; z <= 12; ++z) {
        // x = -2 and 10 miss the square, 1, 4 and 7 pass through it, and x = 4 lies on the
        // diagonal shared by its two triangles.
        for (int64_t x = -2; x <= 10; x += 3) {
            EXPECT_GE(f.value(x, 4, z), static_cast<float>(kVoxel * -1.5e-6)) << x << " " << z;
            if (z != 4) {
                EXPECT_GT(f.value(x, 4, z), 0.0f) << x << " " << z;
            }
        }
    }
}

// The centre of a 64-voxel cube is far beyond the band of any triangle, so its sign has to come
// from the brick as a whole.
TEST(SdfBuild, FarBricksInside) {
    Sdf s;
    TrackedVector<Tri> tris = boxTris({0, 0, 0}, {64, 64, 64});
    s.build(tris, 3, 3, kVoxel);
    const Field f = plain(s);
    int64_t b[3];
    for (int a = 0; a < 3; ++a) {
        // Bricks are 8 voxels a side, so voxel 32 is in brick 4; subtracting the grid's origin,
        // itself in bricks, gives the index within the grid.
        b[a] = (32 >> 3) - s.brickOrigin[a];
    }
    // Slots are laid out with z running fastest and x slowest. The slot -2 goes with a brick that
    // reads as the full inner band.
    EXPECT_EQ(s.brickSlots[static_cast<size_t>((b[0] * s.brickCount[1] + b[1]) * s.brickCount[2] + b[2])],
              -2);
    EXPECT_FLOAT_EQ(f.value(32, 33, 34), -s.bandInWorld);
    EXPECT_FLOAT_EQ(f.value(-20, 33, 34), s.bandOutWorld);
}

TEST(SdfBuild, TooManyBricks) {
    struct Case {
        math::Vec3d hi;
        bool fails;
    };
    // Over 2^31 bricks; over 2^28 brick columns.
    const Case cases[] = {{{40000, 40000, 800}, true},
                          {{48000, 48000, 0}, true},
                          {{1e30, 1, 1}, true},
                          {{HUGE_VAL, 1, 1}, true},
                          {{40, 40, 40}, false}};
    // The limit depends on the space spanned, not on the triangle count. At 8 voxels a brick the
    // first case spans 5000 x 5000 x 100 = 2.5e9 bricks, above 2^31 = 2147483648. 1e30 and
    // infinity fit no integer type, so they must be caught while still floating point.
    for (const Case& c : cases) {
        Sdf s;
        TrackedVector<Tri> tris = {Tri{{0, 0, 0}, {c.hi.x, 0, 0}, {0, c.hi.y, c.hi.z}}};
        if (c.fails) {
            try {
                s.build(tris, 3, 3, kVoxel);
                ADD_FAILURE() << c.hi.x;
            } catch (const CookError& e) {
                EXPECT_STREQ(e.message, "The volume is too large for this Point Separation.");
            }
        } else {
            EXPECT_NO_THROW(s.build(tris, 3, 3, kVoxel));
        }
    }
}

// Capacity rather than size is checked, because clear has to give the memory back. The staging
// triangles are not part of the built grid and survive it.
TEST(SdfBuild, ClearReleases) {
    Sdf s;
    TrackedVector<Tri> tris = boxTris({0, 0, 0}, {10, 10, 10});
    s.build(tris, 3, 3, kVoxel);
    s.staging = boxTris({0, 0, 0}, {1, 1, 1});
    s.clear();
    EXPECT_TRUE(s.empty);
    EXPECT_EQ(s.values.capacity(), 0u);
    EXPECT_EQ(s.tris.capacity(), 0u);
    EXPECT_EQ(s.columnTris.capacity(), 0u);
    EXPECT_EQ(s.staging.size(), 12u);
    EXPECT_FLOAT_EQ(plain(s).value(5, 5, 5), s.bandOutWorld);
}

// sample takes world positions and value takes voxel indices; on a voxel the two must agree
// exactly in modes 0 to 3.
TEST(FieldTest, SampleAtVoxelsAndModes) {
    Sdf s;
    TrackedVector<Tri> tris = boxTris({0, 0, 0}, {10, 10, 10});
    s.build(tris, 3, 3, kVoxel);
    FieldBounds box;
    for (int a = 0; a < 3; ++a) {
        box.min[a] = -4;
        box.max[a] = 14;
    }
    box.voxelSize = kVoxel;
    box.bandOutWorld = box.bandInWorld = static_cast<float>(3 * kVoxel);
    for (int mode = 0; mode < 4; ++mode) {
        Field f = plain(s);
        f.mode = mode;
        f.bounds = &box;
        f.offset = 0.75f;
        // Steps past both ends of the box at -4 and 14. Multiples of 0.5 are exact in binary, so
        // no rounding excuses a difference.
        for (int64_t i = -6; i <= 16; i += 2) {
            for (int64_t k : {-1, 0, 3, 5}) {
                EXPECT_EQ(f.sample(i * kVoxel, 5 * kVoxel, k * kVoxel), f.value(i, 5, k)) << mode << " " << i;
            }
        }
    }
    // Mode 1 is negative in the part of the box that the cube leaves free. Voxel -2 is two voxels
    // from both the cube at 0 and the box face at -4, giving -1.0; voxel -8 is outside the box and
    // positive.
    Field inverted = plain(s);
    inverted.mode = 1;
    inverted.bounds = &box;
    EXPECT_GT(inverted.value(5, 5, 5), 0.0f);
    EXPECT_LT(inverted.value(-2, 5, 5), 0.0f);
    EXPECT_GT(inverted.value(-8, 5, 5), 0.0f);
    EXPECT_FLOAT_EQ(inverted.value(-2, 5, 5), static_cast<float>(-2 * kVoxel));

    // Mode 2 keeps a shell just under the surface: voxel 1 is 0.5 deep, within the offset of 1.0,
    // while voxel 5 is deeper and voxel -1 is outside.
    Field inner = plain(s);
    inner.mode = 2;
    inner.offset = 1.0f;  // two voxels
    EXPECT_LT(inner.value(1, 5, 5), 0.0f);
    EXPECT_GT(inner.value(5, 5, 5), 0.0f);
    EXPECT_GT(inner.value(-1, 5, 5), 0.0f);
    // Mode 3 is the same shell on the outer side: voxel -1 is 0.5 away and kept, voxel -3 is 1.5
    // away and not.
    Field outer = inner;
    outer.mode = 3;
    EXPECT_LT(outer.value(-1, 5, 5), 0.0f);
    EXPECT_GT(outer.value(-3, 5, 5), 0.0f);
    EXPECT_GT(outer.value(5, 5, 5), 0.0f);

    // Halfway between two voxels.
    const Field f = plain(s);
    // The neighbours at -2 and -1 read 1.0 and 0.5, so the blend is 0.75.
    EXPECT_FLOAT_EQ(f.sample(-1.5 * kVoxel, 5 * kVoxel, 5 * kVoxel), static_cast<float>(1.5 * kVoxel));
}

// Winding number of a closed mesh at p by brute force: the solid angle sum.
double windingNumber(const TrackedVector<Tri>& tris, const math::Vec3d& p) {
    double sum = 0;
    for (const Tri& t : tris) {
        const math::Vec3d a = t.a - p;
        const math::Vec3d b = t.b - p;
        const math::Vec3d c = t.c - p;
        const double la = std::sqrt(dot(a, a));
        const double lb = std::sqrt(dot(b, b));
        const double lc = std::sqrt(dot(c, c));
        const double num = dot(a, cross(b, c));
        const double den = la * lb * lc + dot(a, b) * lc + dot(b, c) * la + dot(c, a) * lb;
        // num / den is the tangent of half the triangle's solid angle; atan2 keeps the right
        // quadrant when den is negative. The sum has no clear meaning on the surface itself, so
        // callers skip such points.
        sum += 2 * std::atan2(num, den);
    }
    return sum / (4 * M_PI);
}

bool nearSurface(const TrackedVector<Tri>& tris, const math::Vec3d& p) {
    for (const Tri& t : tris) {
        double u = 0;
        double v = 0;
        double w = 0;
        math::closestOnTriangle(p, t.a, t.b, t.c, u, v, w);
        const math::Vec3d d = p - (t.a * u + t.b * v + t.c * w);
        // A squared distance, so the tolerance is 1e-6 voxels.
        if (dot(d, d) < 1e-12) {
            return true;
        }
    }
    return false;
}

// A closed star-shaped polyhedron on a lattice of directions: vertices
// shared by fans, with radii drawn at random and integer-aligned corners.
TrackedVector<Tri> randomClosedMesh(std::mt19937& rng) {
    const int rings = 4;
    const int segments = 6;
    std::uniform_int_distribution<int> radius(3, 6);
    std::vector<math::Vec3d> verts;
    verts.push_back({0, 0, static_cast<double>(radius(rng))});
    for (int r = 1; r < rings; ++r) {
        const double phi = M_PI * r / rings;
        for (int s = 0; s < segments; ++s) {
            const double th = 2 * M_PI * s / segments;
            const double rad = radius(rng);
            // Rounding puts the corners on integer columns, which forces the test's columns
            // through vertices and edges.
            verts.push_back({std::round(rad * std::sin(phi) * std::cos(th)),
                             std::round(rad * std::sin(phi) * std::sin(th)),
                             std::round(rad * std::cos(phi))});
        }
    }
    verts.push_back({0, 0, -static_cast<double>(radius(rng))});
    auto at = [&](int r, int s) {
        // Index 0 is the top pole and rings start at 1. The modulo joins the last segment to the
        // first: at(1, 6) is 1, the same vertex as at(1, 0).
        return 1 + (r - 1) * segments + (s % segments);
    };
    TrackedVector<Tri> tris;
    const int bottom = static_cast<int>(verts.size()) - 1;
    for (int s = 0; s < segments; ++s) {
        tris.push_back(
            {verts[0], verts[static_cast<size_t>(at(1, s))], verts[static_cast<size_t>(at(1, s + 1))]});
        for (int r = 1; r + 1 < rings; ++r) {
            const auto a = verts[static_cast<size_t>(at(r, s))];
            const auto b = verts[static_cast<size_t>(at(r + 1, s))];
            const auto c = verts[static_cast<size_t>(at(r + 1, s + 1))];
            const auto d = verts[static_cast<size_t>(at(r, s + 1))];
            // Both halves turn the same way as the pole triangles; a mixed winding would stop the
            // signed crossings from cancelling.
            tris.push_back({a, b, c});
            tris.push_back({a, c, d});
        }
        tris.push_back({verts[static_cast<size_t>(at(rings - 1, s))], verts[static_cast<size_t>(bottom)],
                        verts[static_cast<size_t>(at(rings - 1, s + 1))]});
    }
    return tris;
}

TEST(ColumnCrossing, MatchesWindingNumber) {
    std::mt19937 rng(7);
    for (int mesh = 0; mesh < 6; ++mesh) {
        const TrackedVector<Tri> tris = randomClosedMesh(rng);
        // Integer columns pass through shared vertices and edges.
        for (int x = -7; x <= 7; ++x) {
            for (int y = -7; y <= 7; ++y) {
                for (double z : {-6.5, -2.25, 0.5, 1.75, 4.5}) {
                    const math::Vec3d p{static_cast<double>(x), static_cast<double>(y), z};
                    int below = 0;
                    int total = 0;
                    for (const Tri& t : tris) {
                        double h = 0;
                        int o = 0;
                        if (columnCrossing(t, x, y, h, o)) {
                            total += o;
                            // A crossing counts +1 through an upward-facing triangle and -1
                            // through a downward-facing one. Entering at -3 and leaving at 3 gives
                            // -1 below z = 0.5, which is inside, and -1 + 1 = 0 below z = 4.5,
                            // which is outside.
                            below += z > h ? o : 0;
                        }
                    }
                    // What a column enters it must leave; a shared edge counted twice or missed
                    // would break this sum.
                    EXPECT_EQ(total, 0);
                    if (nearSurface(tris, p)) {
                        continue;
                    }
                    const double w = windingNumber(tris, p);
                    EXPECT_EQ(below != 0 && below != total, std::abs(w) > 0.5)
                        << mesh << " " << x << " " << y;
                }
            }
        }
    }
}

TEST(ColumnCrossing, SharedEdgeCountedOnce) {
    // Two triangles of a square sharing the diagonal from (0,0) to (4,4); a
    // fan of four around (2,2).
    const std::vector<std::vector<Tri>> meshes = {
        {Tri{{0, 0, 1}, {4, 0, 1}, {4, 4, 1}}, Tri{{0, 0, 1}, {4, 4, 1}, {0, 4, 1}}},
        {Tri{{2, 2, 0}, {0, 0, 0}, {4, 0, 0}}, Tri{{2, 2, 0}, {4, 0, 0}, {4, 4, 0}},
         Tri{{2, 2, 0}, {4, 4, 0}, {0, 4, 0}}, Tri{{2, 2, 0}, {0, 4, 0}, {0, 0, 0}}},
    };
    for (const auto& mesh : meshes) {
        // Equal x and y put the column on a shared diagonal, and (2, 2) hits the centre of the
        // fan, where four triangles meet; exactly one may claim it.
        for (double x : {0.5, 1.0, 2.0, 3.0, 3.5}) {
            for (double y : {0.5, 1.0, 2.0, 3.0, 3.5}) {
                int hits = 0;
                for (const Tri& t : mesh) {
                    double h = 0;
                    int o = 0;
                    if (columnCrossing(t, x, y, h, o)) {
                        ++hits;
                        EXPECT_EQ(o, 1);
                    }
                }
                EXPECT_EQ(hits, 1) << x << " " << y;
            }
        }
    }
    double h = 0;
    int o = 0;
    // Clockwise seen from +z, hence -1. The plane is z = (x + y) / 2, so the height at (1, 1) is
    // 1.
    EXPECT_TRUE(columnCrossing(Tri{{0, 0, 0}, {0, 4, 2}, {4, 0, 2}}, 1, 1, h, o));
    EXPECT_EQ(o, -1);
    EXPECT_DOUBLE_EQ(h, 1.0);
    // Seen along z this triangle is a line, so it has no crossing even though the column passes
    // through its corner b.
    EXPECT_FALSE(columnCrossing(Tri{{0, 0, 0}, {1, 1, 2}, {2, 2, 5}}, 1, 1, h, o));
}

// The build looks at the stop by the triangles, the columns under them, the
// bricks they reach and the pairs; one never requested changes nothing.
TEST(SdfBuild, ARequestedStopEndsTheBuild) {
    const auto build = [](const CookStop& stop) {
        TrackedVector<Tri> tris = boxTris({4, 4, 4}, {200, 180, 160});
        Sdf s;
        s.build(tris, 3, 3, 0.1, stop);
        // Slots and values together describe the grid, so equal pairs mean equal builds.
        return std::make_pair(std::vector<int32_t>(s.brickSlots.begin(), s.brickSlots.end()),
                              std::vector<float>(s.values.begin(), s.values.end()));
    };
    // Stopping after five polls as well as at once requires the build to keep looking at the stop
    // while it works.
    for (const int64_t polls : {0, 5}) {
        const zv::test::StopAfterPolls asked(polls);
        EXPECT_TRUE(zv::test::stopsInterrupted([&] { build(asked.stop()); })) << polls;
    }
    const zv::test::StopAfterPolls never(1 << 30);
    EXPECT_EQ(build(never.stop()), build({}));
}

}  // namespace
}  // namespace zv::geo::volume
