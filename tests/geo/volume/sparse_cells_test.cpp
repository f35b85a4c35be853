#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <cmath>
#include <vector>

#include "core/cook_error.h"
#include "geo/volume/sparse_cells.h"
#include "geo/volume/volume_fixture.h"
#include "support/stop_requests.h"

namespace zv::geo::volume {
namespace {

constexpr double kSparseSep = 0.25;

// A closed box from (1, 1, 1) to (3, 2.5, 2) in world units at voxel
// kSparseSep, or to another far corner given in voxels.
void buildBox(Sdf& sdf, FieldBounds& bounds, const math::Vec3d& far = {12, 10, 8}) {
    TrackedVector<Tri> tris = boxTris({4, 4, 4}, far);
    sdf.build(tris, 3, 3, kSparseSep);
    const double lo[3] = {4, 4, 4};
    const double hi[3] = {far.x, far.y, far.z};
    for (int a = 0; a < 3; ++a) {
        bounds.min[a] = lo[a];
        bounds.max[a] = hi[a];
    }
    bounds.voxelSize = kSparseSep;
    bounds.bandOutWorld = bounds.bandInWorld = static_cast<float>(3 * kSparseSep);
}

SparseParms parms() {
    SparseParms p;
    p.sep = kSparseSep;
    p.offset[0] = 0.01;
    return p;
}

TEST(SparseFill, PointsInsideTheBox) {
    for (bool tet : {false, true}) {
        Sdf sdf;
        FieldBounds bounds;
        buildBox(sdf, bounds);
        SparseParms p = parms();
        p.tetrahedral = tet;
        fillSparse(sdf, bounds, p);
        ASSERT_GT(sdf.points.size(), 0u);
        ASSERT_EQ(sdf.points.size() % 3, 0u);
        const double lo[3] = {1, 1, 1};
        const double hi[3] = {3, 2.5, 2};
        for (size_t i = 0; i < sdf.points.size(); i += 3) {
            for (int a = 0; a < 3; ++a) {
                EXPECT_GE(sdf.points[i + a], lo[a] - 1e-5);
                EXPECT_LE(sdf.points[i + a], hi[a] + 1e-5);
            }
        }
        EXPECT_EQ(sdf.cellFlags.capacity(), 0u);
        EXPECT_EQ(sdf.cellFlagsNext.capacity(), 0u);
        if (!tet) {
            // 9 x 7 x 5 lattice points at 0.25 on the closed box, x shifted by 0.01.
            EXPECT_EQ(sdf.points.size() / 3, 8u * 7u * 5u);
        }
    }
}

TEST(SparseFill, DilationPassesFollowTheJitter) {
    // With every value kept, each flagged cell gives its 8 lattice points, so
    // the count shows the cells: no pass for -3, one for 0, two for 1.
    size_t counts[3];
    const double scales[3] = {-3, 0, 1};
    for (int c = 0; c < 3; ++c) {
        Sdf sdf;
        FieldBounds bounds;
        buildBox(sdf, bounds);
        SparseParms p = parms();
        p.jitterScale = scales[c];
        p.iso = 1e6;
        fillSparse(sdf, bounds, p);
        ASSERT_EQ(sdf.points.size() % 24, 0u);
        counts[c] = sdf.points.size() / 24;
    }
    // The box covers voxels 4..12 x 4..10 x 4..8: coarse cells 2..6 x 2..5 x 2..4 hold inside samples.
    EXPECT_EQ(counts[0], 5u * 4u * 3u);
    EXPECT_EQ(counts[1], 5u * 4u * 3u + 2 * (5 * 4 + 5 * 3 + 4 * 3));
    EXPECT_GT(counts[2], counts[1]);
}

// A jitter so negative that its pad closes the coarse box on some axes (one
// axis gives a negative cell count, two a positive one) leaves no cell.
TEST(SparseFill, AnInwardPadPastTheBoxLeavesNoPoints) {
    for (const double scale : {-20.0, -1e9}) {
        for (const bool invert : {false, true}) {
            SCOPED_TRACE(testing::Message() << scale << (invert ? " inverted" : ""));
            Sdf sdf;
            FieldBounds bounds;
            buildBox(sdf, bounds);
            SparseParms p = parms();
            p.jitterScale = scale;
            p.invert = invert;
            fillSparse(sdf, bounds, p);
            EXPECT_TRUE(sdf.points.empty());
            EXPECT_EQ(sdf.cellFlags.capacity(), 0u);
        }
    }
}

TEST(SparseFill, EmptyGrid) {
    for (bool invert : {false, true}) {
        Sdf sdf;
        TrackedVector<Tri> none;
        sdf.build(none, 3, 3, kSparseSep);
        FieldBounds bounds;
        bounds.voxelSize = kSparseSep;
        bounds.bandOutWorld = bounds.bandInWorld = static_cast<float>(3 * kSparseSep);
        bounds.max[0] = bounds.max[1] = bounds.max[2] = 8;
        SparseParms p = parms();
        p.invert = invert;
        fillSparse(sdf, bounds, p);
        EXPECT_EQ(sdf.points.empty(), !invert);
    }
}

TEST(SparseFill, TooLargeBeforeCellMemory) {
    Sdf sdf;
    TrackedVector<Tri> none;
    sdf.build(none, 3, 3, kSparseSep);
    FieldBounds bounds;
    bounds.max[0] = bounds.max[1] = bounds.max[2] = 4000;
    SparseParms p = parms();
    p.invert = true;
    try {
        fillSparse(sdf, bounds, p);
        ADD_FAILURE();
    } catch (const CookError& e) {
        EXPECT_STREQ(e.message, "The volume is too large for this Point Separation.");
    }
    EXPECT_EQ(sdf.cellFlags.capacity(), 0u);
}

// Far from the offset the float lattice indices lose their precision: each
// cell still takes no more indices than it spans, so the fill ends at once,
// and the points it keeps lie where the lattice can place them (none in the
// box), the oversampling passes included.
TEST(SparseFill, AFarOffsetKeepsTheLatticeToTheCells) {
    for (const double offset : {-1e30, 1e30, 3e38, -2e9}) {
        for (const bool invert : {false, true}) {
            SCOPED_TRACE(testing::Message() << offset << (invert ? " inverted" : ""));
            Sdf sdf;
            FieldBounds bounds;
            buildBox(sdf, bounds);
            SparseParms p = parms();
            p.offset[0] = offset;
            p.invert = invert;
            p.doOversampling = true;
            p.oversampling = 3;
            fillSparse(sdf, bounds, p);
            EXPECT_LT(sdf.points.size(), size_t{3} << 20);
            for (size_t i = 0; i < sdf.points.size(); i += 3) {
                EXPECT_FALSE(sdf.points[i] > 0.5f && sdf.points[i] < 3.5f) << sdf.points[i];
            }
        }
    }
}

// The fill looks at the stop by its cells and their passes; a stop that
// never comes changes nothing.
TEST(SparseFill, ARequestedStopEndsTheFill) {
    SparseParms p = parms();
    p.jitterScale = 4;
    p.doOversampling = true;
    p.oversampling = 4;
    const auto fill = [&](const CookStop& stop) {
        Sdf sdf;
        FieldBounds bounds;
        buildBox(sdf, bounds, {100, 90, 80});
        p.stop = stop;
        fillSparse(sdf, bounds, p);
        return std::vector<float>(sdf.points.begin(), sdf.points.end());
    };
    for (const int64_t polls : {0, 3, 40}) {
        const zv::test::StopAfterPolls asked(polls);
        EXPECT_TRUE(zv::test::stopsInterrupted([&] { fill(asked.stop()); })) << polls;
    }
    const zv::test::StopAfterPolls never(1 << 30);
    const std::vector<float> plain = fill({});
    EXPECT_EQ(fill(never.stop()), plain);
    EXPECT_GT(plain.size(), 30000u);
}

TEST(SparseFill, SamePointsOnAnyThreadCount) {
    std::vector<float> runs[2];
    for (int r = 0; r < 2; ++r) {
        tbb::global_control threads(tbb::global_control::max_allowed_parallelism, r == 0 ? 1 : 8);
        Sdf sdf;
        FieldBounds bounds;
        buildBox(sdf, bounds);
        SparseParms p = parms();
        p.jitterScale = 1;
        p.tetrahedral = true;
        p.doDither = true;
        p.ditherAngle = 180;
        p.doOversampling = true;
        p.oversampling = 2.5;
        p.oversamplingBandwidth = 1;
        fillSparse(sdf, bounds, p);
        runs[r].assign(sdf.points.begin(), sdf.points.end());
    }
    EXPECT_FALSE(runs[0].empty());
    EXPECT_EQ(runs[0], runs[1]);
}

TEST(LatticePoints, TetrahedralNeighboursOneSeparationApart) {
    Sdf sdf;
    TrackedVector<Tri> none;
    sdf.build(none, 3, 3, 1.0);
    Field field;
    field.sdf = &sdf;
    SparseParms p = parms();
    p.offset[0] = 0;
    p.sep = 1;
    p.tetrahedral = true;
    LatticeSettings s = latticeSettings(p);
    s.isoValue = 10;  // every value of the empty grid is kept
    TrackedVector<float> out;
    StopCounter passes(CookStop(), kTestsPerLook);
    const LatticeContext ctx{field, s, out, passes};
    emitTetrahedralCell(ctx, {1, 1, 1}, {-3, -3, -3}, {3, 3, 3}, 0, 0, s.minIso);
    ASSERT_GT(out.size(), 30u);
    int atOne = 0;
    for (size_t i = 0; i < out.size(); i += 3) {
        double nearest = HUGE_VAL;
        for (size_t j = 0; j < out.size(); j += 3) {
            if (i != j) {
                const double dx = out[i] - out[j];
                const double dy = out[i + 1] - out[j + 1];
                const double dz = out[i + 2] - out[j + 2];
                nearest = std::min(nearest, std::sqrt(dx * dx + dy * dy + dz * dz));
            }
        }
        EXPECT_GE(nearest, 1 - 1e-5);
        atOne += std::fabs(nearest - 1) < 1e-5;
    }
    EXPECT_EQ(atOne * 3, static_cast<int>(out.size()));
}

TEST(LatticePoints, FaceRuleAndRangeEnds) {
    Sdf sdf;
    TrackedVector<Tri> none;
    sdf.build(none, 3, 3, 1.0);
    Field field;
    field.sdf = &sdf;
    const float v = sdf.bandOutWorld;  // every sample of the empty grid
    struct Case {
        float lower;
        float iso;
        size_t points;
    };
    // Indices 1 and 2 of spacing 0.5 per axis: the lower face belongs to the
    // cell below; values equal to lower or iso are kept.
    for (const Case& c : {Case{-1e23f, 10, 8}, Case{v, v, 8}, Case{-1e23f, std::nextafter(v, 0.0f), 0},
                          Case{std::nextafter(v, 10.0f), 10, 0}}) {
        SparseParms p;
        p.sep = 0.5;
        LatticeSettings s = latticeSettings(p);
        s.isoValue = c.iso;
        TrackedVector<float> out;
        StopCounter passes(CookStop(), kTestsPerLook);
        const LatticeContext ctx{field, s, out, passes};
        emitLatticeBox(ctx, {0.5f, 0.5f, 0.5f}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, 0, 0, c.lower);
        ASSERT_EQ(out.size(), 3 * c.points) << c.lower << " " << c.iso;
        for (float x : out) {
            EXPECT_TRUE(x == 0.5f || x == 1.0f) << x;
        }
    }
}

}  // namespace
}  // namespace zv::geo::volume
