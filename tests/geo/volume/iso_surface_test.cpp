/*
 * Tests isoSurface, which cuts each grid cell into six tetrahedra and writes the surface as
 * separate triangles into a Detail. Hand-made grids of a single cell pin down triangle counts,
 * positions and order, while grids built from boxes cover threads, bricks stored without values,
 * and stops. Results are compared as flat lists of coordinates, so the order of the triangles
 * counts as much as their shape.
 */
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/volume/iso_surface.h"
#include "geo/volume/volume_fixture.h"
#include "support/stop_requests.h"

namespace zv::geo::volume {
namespace {

StringsTable strings;

// One brick over voxels 0..7 with every value 1 and a box of one cell, so
// that only the cell at the origin is visited.
Sdf oneCell(double voxel) {
    Sdf s;
    // These fields are set by hand in place of build: slot 0 points at the first 512 values, and
    // hi = 1 leaves one cell per axis.
    s.empty = false;
    s.voxelSize = voxel;
    for (int a = 0; a < 3; ++a) {
        s.lo[a] = 0;
        s.hi[a] = 1;
        s.brickCount[a] = 1;
    }
    s.brickSlots = {0};
    s.values.assign(512, 1.0f);
    return s;
}

float& corner(Sdf& s, int c) {
    // Bit 0 of c steps along x (stride 64), bit 1 along y (stride 8), bit 2 along z (stride 1).
    // Corner 3 is (1, 1, 0) at index 72, corner 7 is (1, 1, 1) at 73.
    return s.values[static_cast<size_t>((c & 1) * 64 + ((c >> 1) & 1) * 8 + ((c >> 2) & 1))];
}

math::Vec3f pointOf(const Detail& d, int64_t i) {
    // positions() needs a non-const Detail, so the const is cast away; the attribute is only read
    // here.
    const PageAttribute<float>& P = const_cast<Detail&>(d).positions();
    return {P.get(i, 0), P.get(i, 1), P.get(i, 2)};
}

void expectTriangleSoup(const Detail& d) {
    // A failed ASSERT leaves this helper only, and the calling test carries on.
    ASSERT_EQ(d.vertexCount(), d.pointCount());
    ASSERT_EQ(d.primitiveCount() * 3, d.pointCount());
    for (int64_t t = 0; t < d.primitiveCount(); ++t) {
        EXPECT_EQ(d.primStart.get(t, 0), 3 * t);
        EXPECT_EQ(d.primVertexCount.get(t, 0), 3);
        EXPECT_EQ(d.primClosed.get(t, 0), 1);
    }
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        // Vertex v uses point v, so neighbouring triangles repeat their corners instead of sharing
        // points.
        EXPECT_EQ(d.vertexPoint.get(v, 0), v);
    }
}

TEST(IsoSurface, CellCases) {
    struct Case {
        std::vector<int> inside;
        float insideValue;
        float iso;
        int64_t triangles;
    };
    const Case cases[] = {
        {{1}, 0.0f, 0.5f, 2},      // corner 1 lies in two tetrahedra, one triangle each
        {{0}, 0.0f, 0.5f, 6},      // corner 0 lies in all six
        {{0, 1}, 0.0f, 0.5f, 8},   // two tetrahedra with k = 2, four with k = 1
        {{0, 7}, 0.0f, 0.5f, 12},  // k = 2 in all six
        {{1}, 0.5f, 0.5f, 0},      // a corner at iso counts as outside
        {{}, 0.0f, 1.0f, 0},       // the maximum equals iso, nothing below it
        {{1}, 0.0f, 1.0f, 2},      // the maximum equals iso: still processed
    };
    for (const Case& c : cases) {
        // One corner below iso cuts a tetrahedron in one triangle, two corners (k = 2) in a quad
        // made of two. Corners 0 and 1 together give 2 * 2 + 4 * 1 = 8.
        Sdf s = oneCell(2.0);
        for (int i : c.inside) {
            corner(s, i) = c.insideValue;
        }
        Field f;
        f.sdf = &s;
        Detail d(&strings);
        // Starts filled so that the capacity check below proves isoSurface releases the caller's
        // buffer.
        TrackedVector<float> buffer(7, 1.0f);
        isoSurface(f, c.iso, d, buffer);
        EXPECT_EQ(d.primitiveCount(), c.triangles) << c.inside.size() << " " << c.iso;
        expectTriangleSoup(d);
        EXPECT_EQ(buffer.capacity(), 0u);
    }
}

TEST(IsoSurface, PlacementAndSplitQuads) {
    Sdf s = oneCell(2.0);
    corner(s, 1) = 0.0f;
    Field f;
    f.sdf = &s;
    Detail d(&strings);
    TrackedVector<float> buffer;
    isoSurface(f, 0.5f, d, buffer);
    // Tetrahedron (0, 1, 3, 7): E(1, 0), E(1, 3), E(1, 7) halfway, times 2.
    ASSERT_EQ(d.pointCount(), 6);
    // Corner 1 is (1, 0, 0) and corner 0 the origin; halfway is 0.5 voxel, and the voxel size of 2
    // makes it x = 1.
    EXPECT_EQ(pointOf(d, 0), (math::Vec3f{1, 0, 0}));
    EXPECT_EQ(pointOf(d, 1), (math::Vec3f{2, 1, 0}));
    EXPECT_EQ(pointOf(d, 2), (math::Vec3f{2, 1, 1}));

    Sdf two = oneCell(1.0);
    corner(two, 0) = 0.0f;
    corner(two, 1) = 0.0f;
    Field g;
    g.sdf = &two;
    Detail e(&strings);
    isoSurface(g, 0.25f, e, buffer);
    // A = E(0, 3), B = E(0, 7), C = E(1, 7), D = E(1, 3): (A, B, C), (A, C, D).
    ASSERT_GE(e.pointCount(), 6);
    // The quad's two triangles repeat A and C, the ends of the shared diagonal, as points 0 and 3
    // and points 2 and 4.
    EXPECT_EQ(pointOf(e, 0), pointOf(e, 3));
    EXPECT_EQ(pointOf(e, 2), pointOf(e, 4));
    // Values run from 0 to 1, so iso 0.25 lies a quarter of the way along each edge from the
    // inside corner.
    EXPECT_EQ(pointOf(e, 0), (math::Vec3f{0.25f, 0.25f, 0}));
    EXPECT_EQ(pointOf(e, 2), (math::Vec3f{1, 0.25f, 0.25f}));
}

TEST(IsoSurface, EmptyAndFlatGrids) {
    Sdf empty;
    Field f;
    f.sdf = &empty;
    Detail d(&strings);
    // An empty grid must leave the Detail as it was, hence four points to find again, but still
    // release the buffer.
    d.setPointCount(4);
    TrackedVector<float> buffer(9, 0.0f);
    isoSurface(f, 0.0f, d, buffer);
    EXPECT_EQ(d.pointCount(), 4);
    EXPECT_EQ(buffer.capacity(), 0u);

    Sdf flat = oneCell(1.0);
    // No extent along x means no cells, so even a corner below iso yields nothing.
    flat.hi[0] = 0;
    corner(flat, 0) = -1.0f;
    Field g;
    g.sdf = &flat;
    Detail e(&strings);
    isoSurface(g, 0.0f, e, buffer);
    EXPECT_EQ(e.pointCount(), 0);
    EXPECT_EQ(e.primitiveCount(), 0);
}

TEST(IsoSurface, SameOrderOnAnyThreadCount) {
    Sdf s;
    TrackedVector<Tri> tris = boxTris({0, 0, 0}, {9, 7, 5});
    s.build(tris, 3, 3, 0.25);
    Field f;
    f.sdf = &s;
    std::vector<float> runs[2];
    for (int r = 0; r < 2; ++r) {
        tbb::global_control threads(tbb::global_control::max_allowed_parallelism, r == 0 ? 1 : 8);
        Detail d(&strings);
        TrackedVector<float> buffer;
        isoSurface(f, 0.1f, d, buffer);
        expectTriangleSoup(d);
        for (int64_t i = 0; i < d.pointCount(); ++i) {
            const math::Vec3f p = pointOf(d, i);
            runs[r].insert(runs[r].end(), {p.x, p.y, p.z});
        }
    }
    EXPECT_GT(runs[0].size(), 0u);
    // Exact equality: the points must come out in the same order, whatever way the work was split.
    EXPECT_EQ(runs[0], runs[1]);
}

// A copy of s whose bricks without values hold their value at every voxel.
Sdf materialised(const Sdf& s) {
    Sdf full = s;
    for (int32_t& slot : full.brickSlots) {
        if (slot < 0) {
            // A negative slot marks a brick without stored values: -2 stands for wholly inside,
            // the others here for outside.
            const float v = slot == -2 ? -s.bandInWorld : s.bandOutWorld;
            // Taken before the insert, so it names the block about to be added: with 1024 values
            // stored, the new slot is 2.
            slot = static_cast<int32_t>(full.values.size() / 512);
            full.values.insert(full.values.end(), 512, v);
        }
    }
    return full;
}

std::vector<float> surfacePoints(const Field& f, float iso) {
    Detail d(&strings);
    TrackedVector<float> buffer;
    isoSurface(f, iso, d, buffer);
    std::vector<float> out;
    for (int64_t i = 0; i < d.pointCount(); ++i) {
        const math::Vec3f p = pointOf(d, i);
        out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
}

TEST(IsoSurface, BricksWithoutValuesMatchFilledOnes) {
    struct Case {
        int32_t mode;
        float offset;
        float iso;
    };
    // Two boxes far apart, the inverting box's face crossing the gap.
    Sdf s;
    TrackedVector<Tri> tris = boxTris({0.3, 0.4, 0.6}, {29.5, 25.2, 23.7});
    const TrackedVector<Tri> second = boxTris({60.2, 0.4, 0.6}, {70.7, 25.2, 23.7});
    tris.insert(tris.end(), second.begin(), second.end());
    s.build(tris, 3, 3, 0.25);
    const Sdf full = materialised(s);
    // Confirms that the grid really has bricks without values; otherwise both fields would be
    // alike and the test would show nothing.
    ASSERT_GT(full.values.size(), s.values.size());
    FieldBounds bounds;
    bounds.voxelSize = 0.25;
    for (int a = 0; a < 3; ++a) {
        bounds.min[a] = -5;
        // In voxel units, like the triangles: x = 45.5 lies between the first box, which ends at
        // 29.5, and the second, which starts at 60.2.
        bounds.max[a] = a == 0 ? 45.5 : 20;
    }
    for (const Case& c : {Case{0, 0, 0.1f}, Case{0, 0, -0.5f}, Case{2, 0.5f, 0.1f}, Case{3, 0.25f, -0.1f},
                          Case{1, 0, 0.1f}}) {
        // Both fields point at the grids and bounds instead of copying them, and differ in nothing
        // but the grid.
        const Field sparse{&s, &bounds, c.mode, c.offset};
        const Field filled{&full, &bounds, c.mode, c.offset};
        const std::vector<float> got = surfacePoints(sparse, c.iso);
        EXPECT_GT(got.size(), 0u) << c.mode << " " << c.iso;
        EXPECT_EQ(got, surfacePoints(filled, c.iso)) << c.mode << " " << c.iso;
    }
}

// Every slab looks at the stop by its cells; one never requested changes
// nothing.
TEST(IsoSurface, ARequestedStopEndsTheSlabs) {
    Sdf s;
    // Thin along x but 125 voxels wide in y and z, so each layer across x has over 15000 cells.
    TrackedVector<Tri> tris = boxTris({0, 0, 0}, {4, 125, 125});
    s.build(tris, 3, 3, 0.25);
    Field f;
    f.sdf = &s;
    const auto surface = [&](const CookStop& stop) {
        Detail d(&strings);
        TrackedVector<float> buffer;
        isoSurface(f, 0.1f, d, buffer, stop);
        std::vector<float> points;
        for (int64_t i = 0; i < d.pointCount(); ++i) {
            const math::Vec3f p = pointOf(d, i);
            points.insert(points.end(), {p.x, p.y, p.z});
        }
        return points;
    };
    const zv::test::StopAfterPolls asked(0);
    EXPECT_TRUE(zv::test::stopsInterrupted([&] { surface(asked.stop()); }));
    const zv::test::StopAfterPolls never(1 << 30);
    const std::vector<float> plain = surface({});
    EXPECT_EQ(surface(never.stop()), plain);
    EXPECT_GT(plain.size(), 0u);
}

}  // namespace
}  // namespace zv::geo::volume
