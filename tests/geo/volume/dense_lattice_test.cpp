/*
 * Tests the candidate lattice laid over a box, from its size and alignment to the points kept
 * after filling. Most tests build a closed box as a grid, run fillDenseLattice on it and compare
 * latticePoints, which holds each candidate, with points, which holds the survivors after any
 * jitter. The box is simple enough that the expected side of each point follows from plain
 * comparisons. Further tests call denseLattice, jitterPosition and insideTriangles directly, and
 * the last ones cover thread counts and stop requests.
 */
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/cook_error.h"
#include "geo/volume/dense_lattice.h"
#include "geo/volume/inside.h"
#include "geo/volume/jitter.h"
#include "geo/volume/volume_fixture.h"
#include "support/stop_requests.h"

namespace zv::geo::volume {
namespace {

constexpr double kSep = 0.5;

// A closed box in world units and its grid at voxel size sep.
struct BoxFixture {
    Sdf sdf;
    FieldBounds bounds;
    double boxMin[3] = {0.1, 0.25, 0.3};
    double boxMax[3] = {2.1, 3.15, 1.3};

    explicit BoxFixture(double voxel = kSep) {
        // The triangles go in as voxel units, hence the division, while boxMin, boxMax and the
        // points tested against them stay in world units.
        TrackedVector<Tri> tris = boxTris({boxMin[0] / voxel, boxMin[1] / voxel, boxMin[2] / voxel},
                                          {boxMax[0] / voxel, boxMax[1] / voxel, boxMax[2] / voxel});
        sdf.build(tris, 3, 3, voxel);
    }

    // Distance from p to the nearest face, negative outside along some axis.
    double margin(const float* p) const {
        // For p = (1, 1, 0.8) the z faces are nearest, 0.5 away both ways, so the margin is 0.5.
        // Outside, the value is the worst single axis rather than the true distance to the box.
        double m = HUGE_VAL;
        for (int a = 0; a < 3; ++a) {
            m = std::min({m, p[a] - boxMin[a], boxMax[a] - p[a]});
        }
        return m;
    }

    bool inBox(const float* p) const {
        for (int a = 0; a < 3; ++a) {
            // Strict comparisons put points on a face outside, the same rule insideTriangles is
            // held to below. Written as a negation, the test also turns NaN away.
            if (!(p[a] > boxMin[a] && p[a] < boxMax[a])) {
                return false;
            }
        }
        return true;
    }
};

DenseSettings settings(bool tetrahedral) {
    DenseSettings s;
    s.sep = kSep;
    s.tetrahedral = tetrahedral;
    // A different offset on each axis, none a multiple of the spacing, so mixed-up axes or an
    // ignored offset break the alignment check.
    s.offset[0] = 0.05;
    s.offset[1] = -0.3;
    s.offset[2] = 0.2;
    return s;
}

TEST(DenseLattice, AlignedEvenAndCoveringTheBox) {
    const BoxFixture f;
    for (bool tet : {false, true}) {
        SCOPED_TRACE(tet);
        const DenseSettings s = settings(tet);
        int64_t count = 0;
        const DenseLattice l = denseLattice(f.boxMin, f.boxMax, s, count);
        // The tetrahedral lattice keeps 0.5 along x but stretches y to about 0.816 and z to about
        // 0.866.
        const double spacing[3] = {kSep, tet ? 1.632993162 * kSep : kSep, tet ? 1.732050808 * kSep : kSep};
        int64_t perLattice = 1;
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(l.cells[a] % 2, 0);
            const double first = l.centre[a] - 0.5 * l.extent[a];
            const double last = l.centre[a] + 0.5 * l.extent[a];
            EXPECT_LT(first, f.boxMin[a]);
            EXPECT_GT(last, f.boxMax[a]);
            // At least one spare spacing on either side of the box; 1e-9 allows for rounding.
            EXPECT_GE(l.extent[a], f.boxMax[a] - f.boxMin[a] + 2 * spacing[a] - 1e-9);
            // The first plane must lie a whole number of spacings from the offset, so the lattice
            // stays put when the box moves or grows.
            const double steps = (first - s.offset[a]) / spacing[a];
            EXPECT_NEAR(steps, std::round(steps), 1e-5) << a;
            perLattice *= l.cells[a] + 1;
        }
        // n cells have n + 1 points along an axis, and the tetrahedral form is four such lattices
        // together.
        EXPECT_EQ(count, (tet ? 4 : 1) * perLattice);
    }
}

TEST(DenseLattice, EmptyBoxGivesTwentySevenCandidates) {
    // With lo above hi the box has no extent, yet each axis still gets two cells and three points:
    // 3 * 3 * 3 = 27.
    const double lo[3] = {1, 1, 1};
    const double hi[3] = {0, 0, 0};
    int64_t count = 0;
    const DenseLattice l = denseLattice(lo, hi, settings(false), count);
    EXPECT_EQ(count, 27);
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(l.cells[a], 2);
        EXPECT_DOUBLE_EQ(l.extent[a], 2 * kSep);
    }
}

TEST(DenseLattice, TooManyPointsBeforeResizing) {
    const double lo[3] = {0, 0, 0};
    struct Case {
        double hi;
        bool tet;
    };
    // The first two sizes overflow any integer count. At 700 one tetrahedral lattice has just
    // under 1e9 points, which fits 32 bits, but the four together have about 3.9e9, which does
    // not.
    for (const Case& c : {Case{1e30, false}, Case{HUGE_VAL, false}, Case{700, true}, Case{1500, false}}) {
        const double hi[3] = {c.hi, c.hi, c.hi};
        Sdf sdf;
        FieldBounds bounds;
        try {
            fillDenseLattice(sdf, bounds, lo, hi, settings(c.tet));
            ADD_FAILURE() << c.hi;
        } catch (const CookError& e) {
            EXPECT_STREQ(e.message, "Too many points.");
        }
        // Zero capacity shows that the error came before any memory was taken for the points.
        EXPECT_EQ(sdf.latticePoints.capacity(), 0u);
        EXPECT_EQ(sdf.points.capacity(), 0u);
    }
}

TEST(DenseLattice, SourcesAndInvert) {
    struct Case {
        VolumeSource source;
        bool convertToFog;
        bool invert;
    };
    const Case cases[] = {
        {VolumeSource::Geometry, false, false}, {VolumeSource::Geometry, false, true},
        {VolumeSource::Auto, true, false},      {VolumeSource::Auto, true, true},
        {VolumeSource::Fog, false, false},      {VolumeSource::Fog, false, true},
        {VolumeSource::Sdf, false, false},      {VolumeSource::Sdf, false, true},
    };
    for (const Case& c : cases) {
        // Gives each case its own number in the failure output, as invert and convertToFog fill
        // the two low bits.
        SCOPED_TRACE(static_cast<int>(c.source) * 4 + c.convertToFog * 2 + c.invert);
        // Sampling the grid is exact only away from the faces.
        BoxFixture f(c.convertToFog ? 0.05 : kSep);
        DenseSettings s = settings(false);
        s.source = c.source;
        s.convertToFog = c.convertToFog;
        s.invert = c.invert;
        fillDenseLattice(f.sdf, f.bounds, f.boxMin, f.boxMax, s);
        const size_t all = f.sdf.keep.size();
        const size_t kept = f.sdf.points.size() / 3;
        size_t inBox = 0;
        for (size_t c2 = 0; c2 < all; ++c2) {
            inBox += f.inBox(&f.sdf.latticePoints[3 * c2]);
        }
        // Without candidates inside the box the comparisons below would hold trivially.
        ASSERT_GT(inBox, 0u);
        if (c.source == VolumeSource::Fog || c.source == VolumeSource::Sdf) {
            // This box yields all candidates for Fog and none for Sdf, and invert swaps the two:
            // Sdf with invert keeps all.
            EXPECT_EQ(kept, (c.source == VolumeSource::Fog) != c.invert ? all : 0u);
            continue;
        }
        if (c.convertToFog) {
            size_t k = 0;
            for (size_t c2 = 0; c2 < all; ++c2) {
                const float* p = &f.sdf.latticePoints[3 * c2];
                // Points within 0.1 of a face, two voxels here, may fall on either side and are
                // not checked one by one.
                if (std::fabs(f.margin(p)) > 0.1) {
                    EXPECT_EQ(f.sdf.keep[c2] != 0, f.inBox(p) != c.invert);
                }
                // The flags are summed as 0 or 1, so the total must equal the number of points
                // written.
                k += f.sdf.keep[c2];
            }
            EXPECT_EQ(k, kept);
            continue;
        }
        // Testing against the triangles has no such blur, so here the count must match exactly.
        EXPECT_EQ(kept, c.invert ? all - inBox : inBox);
        for (size_t p = 0; p < kept; ++p) {
            EXPECT_EQ(f.inBox(&f.sdf.points[3 * p]), !c.invert);
        }
    }
}

TEST(DenseLattice, JitterZeroAndOrder) {
    for (double scale : {0.0, 0.5}) {
        BoxFixture f;
        DenseSettings s = settings(true);
        s.jitterScale = scale;
        s.jitterSeed = 3.5;
        // Fog keeps every candidate, so points and latticePoints stay parallel and can be
        // subtracted index by index.
        s.source = VolumeSource::Fog;
        fillDenseLattice(f.sdf, f.bounds, f.boxMin, f.boxMax, s);
        ASSERT_EQ(f.sdf.points.size(), f.sdf.latticePoints.size());
        size_t moved = 0;
        for (size_t i = 0; i < f.sdf.points.size(); ++i) {
            const float d = f.sdf.points[i] - f.sdf.latticePoints[i];
            // Jitter moves a coordinate by at most half of scale times spacing: 0.125 for scale
            // 0.5.
            EXPECT_LE(std::fabs(d), 0.5f * static_cast<float>(scale * kSep) + 1e-6f);
            moved += d != 0.0f;
        }
        EXPECT_EQ(moved > 0, scale > 0);
    }
}

TEST(DenseLattice, SamePointsOnAnyThreadCount) {
    std::vector<float> runs[2];
    for (int r = 0; r < 2; ++r) {
        // The limit holds only while this object lives, so it must stay in scope across the fill:
        // one thread first, then up to eight.
        tbb::global_control threads(tbb::global_control::max_allowed_parallelism, r == 0 ? 1 : 8);
        BoxFixture f;
        DenseSettings s = settings(true);
        s.jitterScale = 0.8;
        fillDenseLattice(f.sdf, f.bounds, f.boxMin, f.boxMax, s);
        runs[r].assign(f.sdf.points.begin(), f.sdf.points.end());
    }
    EXPECT_FALSE(runs[0].empty());
    EXPECT_EQ(runs[0], runs[1]);
}

TEST(JitterPosition, HashedPerAxis) {
    const float pos[6] = {1, 2, 3, 4, 5, 6};
    // Index 1 picks the second point, (4, 5, 6), and a scale of zero must return it bit for bit.
    const math::Vec3f same = jitterPosition(pos, 1, 9, 0.0f, 1.0);
    EXPECT_EQ(same, (math::Vec3f{4, 5, 6}));
    const math::Vec3f a = jitterPosition(pos, 1, 9, 1.0f, 1.0);
    // Changing either the id, 9 to 10, or the seed, 1 to 2, must give another position, while
    // equal arguments repeat it.
    const math::Vec3f b = jitterPosition(pos, 1, 10, 1.0f, 1.0);
    const math::Vec3f c = jitterPosition(pos, 1, 9, 1.0f, 2.0);
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a, jitterPosition(pos, 1, 9, 1.0f, 1.0));
    for (int i = 0; i < 3; ++i) {
        EXPECT_LE(std::fabs(a[i] - pos[3 + i]), 0.5f);
    }
}

TEST(InsideTriangles, SurfaceAndColumns) {
    const BoxFixture f(0.1);
    struct Case {
        math::Vec3f p;
        bool inside;
    };
    const Case cases[] = {
        {{1.0f, 1.0f, 0.8f}, true},   {{0.1f, 1.0f, 0.8f}, false},  // on a face
        {{1.0f, 1.0f, 1.3f}, false},                                // on the top
        {{1.0f, 1.0f, 2.5f}, false},                                // crossings only below
        {{1.0f, 1.0f, -1.0f}, false},                               // crossings only above
        {{5.0f, 1.0f, 0.8f}, false},                                // beyond the box
    };
    StopCounter steps(CookStop(), kStepsPerLook);
    for (const Case& c : cases) {
        EXPECT_EQ(insideTriangles(f.sdf, c.p, steps), c.inside) << c.p.x << " " << c.p.z;
    }
    // A grid that was never built has no triangles, so no point is inside.
    Sdf empty;
    EXPECT_FALSE(insideTriangles(empty, {0, 0, 0}, steps));
}

// Every pass over the candidates looks at the stop; one never requested
// changes nothing.
TEST(DenseLattice, ARequestedStopEndsTheFill) {
    const auto fill = [](const CookStop& stop) {
        BoxFixture box(0.05);
        DenseSettings s = settings(false);
        // At this spacing about 40 * 58 * 20 = 46400 candidates fall in the box, well over the
        // 16384 points asked for at the end.
        s.sep = 0.05;
        s.stop = stop;
        fillDenseLattice(box.sdf, box.bounds, box.boxMin, box.boxMax, s);
        return std::vector<float>(box.sdf.points.begin(), box.sdf.points.end());
    };
    const zv::test::StopAfterPolls asked(0);
    EXPECT_TRUE(zv::test::stopsInterrupted([&] { fill(asked.stop()); }));
    const zv::test::StopAfterPolls never(1 << 30);
    const std::vector<float> plain = fill({});
    EXPECT_EQ(fill(never.stop()), plain);
    EXPECT_GT(plain.size(), 3u * 16384);
}

}  // namespace
}  // namespace zv::geo::volume
