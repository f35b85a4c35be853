/*
 * Checks the tree that finds the closest primitive: its shape, its answers and its response to a
 * stop. The tests fill a Detail, take an InputSurface of it, build over the first count slots and
 * query with that same surface. Answers are held to a plain scan over all slots, including which
 * slot wins a tie. Odd input is covered too: no primitives, equal centroids and positions that are
 * not finite.
 */
#include "geo/scatter/bvh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "geo/scatter/scatter_fixture.h"
#include "geo/scatter/streams.h"
#include "support/stop_requests.h"

namespace zv::geo::scatter {
namespace {

using test::addPolygon;
using test::addQuadGrid;
using test::surfaceOf;

TEST(ScatterBvh, NodeCounts) {
    // Up to four primitives stay in one leaf and larger ranges are halved by count. Nine split
    // into 4 and 5, and the 5 splits again, which makes 5 nodes; ten split into 5 and 5, which
    // makes 7. At depth 60 even 1000 primitives become a leaf.
    const unsigned long expected[] = {1, 1, 1, 1, 1, 3, 3, 3, 3, 5, 7};
    for (int n = 0; n <= 10; ++n) {
        EXPECT_EQ(Bvh::nodeCount(n, 0), expected[n]) << n;
    }
    EXPECT_EQ(Bvh::nodeCount(1000, 60), 1u);
}

// The bounds look at the stop by the vertices walked, the splits of large
// ranges before each split.
TEST(ScatterBvh, ARequestedStopEndsALargeBuild) {
    StringsTable strings;
    Detail d(&strings);
    addQuadGrid(d, 130, 130);
    const InputSurface s = surfaceOf(d);
    const long long count = d.primitiveCount();
    Bvh bvh;
    const zv::test::StopAfterPolls asked(0);
    EXPECT_TRUE(zv::test::stopsInterrupted([&] { bvh.build(count, s, asked.stop()); }));

    Bvh plain;
    plain.build(count, s);
    const zv::test::StopAfterPolls never(1 << 30);
    // Reuses the tree whose build was interrupted: whatever that left behind must not show in the
    // new one.
    bvh.build(count, s, never.stop());
    EXPECT_EQ(bvh.order, plain.order);
    ASSERT_EQ(bvh.nodes.size(), plain.nodes.size());
    for (size_t i = 0; i < plain.nodes.size(); ++i) {
        const BvhNode& a = bvh.nodes[i];
        const BvhNode& b = plain.nodes[i];
        EXPECT_TRUE(a.first == b.first && a.count == b.count && std::equal(a.bmin, a.bmin + 3, b.bmin) &&
                    std::equal(a.bmax, a.bmax + 3, b.bmax))
            << i;
    }
}

TEST(ScatterBvh, SmallTreesAndEmptyTree) {
    StringsTable strings;
    Detail d(&strings);
    addQuadGrid(d, 1, 5);
    const InputSurface s = surfaceOf(d);
    Bvh bvh;
    bvh.build(0, s);
    EXPECT_TRUE(bvh.nodes.empty());
    EXPECT_EQ(bvh.closestPrimitive({0, 0, 0}, s).hit.slot, -1);
    for (long long count = 1; count <= 5; ++count) {
        bvh.build(count, s);
        ASSERT_EQ(bvh.nodes.size(), Bvh::nodeCount(static_cast<int>(count), 0));
        if (count < 5) {
            // A root that is a leaf holds its primitives' count; an inner node holds 0, and its
            // two children follow it here.
            EXPECT_EQ(bvh.nodes[0].count, count);
        } else {
            EXPECT_EQ(bvh.nodes[0].count, 0);
            EXPECT_EQ(bvh.nodes[1].count, 2);
            EXPECT_EQ(bvh.nodes[2].count, 3);
        }
        // The query lies beyond the far end of the shorter rows, so the last slot built is the
        // closest one.
        const ClosestResult r = bvh.closestPrimitive({4.5, 0.5, 1}, s);
        EXPECT_EQ(r.hit.slot, std::min<long long>(count, 5) - 1);
    }
}

TEST(ScatterBvh, TiesGoToTheLowerSlotAndEqualCentroidsStillSplit) {
    StringsTable strings;
    Detail d(&strings);
    // Eight copies of one square: every centroid is the same.
    for (int k = 0; k < 8; ++k) {
        addPolygon(d, {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}});
    }
    const InputSurface s = surfaceOf(d);
    Bvh bvh;
    bvh.build(8, s);
    // No centroid separates the copies, so the halves have to come from the count alone, or the
    // range would never shrink.
    EXPECT_EQ(bvh.nodes.size(), 3u);
    EXPECT_EQ(bvh.nodes[1].count, 4);
    EXPECT_EQ(bvh.nodes[2].count, 4);
    const ClosestResult r = bvh.closestPrimitive({0.5, 0.5, 2}, s);
    EXPECT_EQ(r.hit.slot, 0);
    EXPECT_DOUBLE_EQ(r.distance2, 4.0);
}

TEST(ScatterBvh, MatchesABruteForceScan) {
    StringsTable strings;
    Detail d(&strings);
    // Fixed keys make the same scene on each run. The draws sit in braced lists, which are
    // evaluated left to right, so their order does not depend on the compiler.
    PrimStream rng(1, 2, 3);
    for (int k = 0; k < 600; ++k) {
        const math::Vec3d c{rng.next() * 20, rng.next() * 20, rng.next() * 4};
        const double e = 0.1 + rng.next();
        addPolygon(d, {{{c.x, c.y, c.z}, {c.x + e, c.y, c.z + rng.next()}, {c.x, c.y + e, c.z}}});
        if (k % 3 == 0) {
            addPolygon(d, {{{c.x, c.y, c.z}, {c.x + 2 * e, c.y + e, c.z}}}, false);
        }
    }
    const InputSurface s = surfaceOf(d);
    Bvh bvh;
    const int64_t count = d.primitiveCount();
    bvh.build(count, s);
    for (int q = 0; q < 10000; ++q) {
        const math::Vec3d query{rng.next() * 24 - 2, rng.next() * 24 - 2, rng.next() * 8 - 2};
        double best = std::numeric_limits<double>::infinity();
        int32_t bestSlot = -1;
        for (int64_t slot = 0; slot < count; ++slot) {
            const PrimRecord prim = s.record(slot);
            // Room for three is enough: the scene holds triangles and two-point lines.
            math::Vec3d p[3];
            s.gather(prim, p);
            ClosestHit hit;
            const double dist = closestOnPrimitive(prim.vertexCount, prim.shape, p, query, hit);
            // A strict comparison keeps the lower slot on a tie, the rule the tree has to follow
            // as well.
            if (dist < best) {
                best = dist;
                bestSlot = static_cast<int32_t>(slot);
            }
        }
        const ClosestResult r = bvh.closestPrimitive(query, s);
        ASSERT_EQ(r.hit.slot, bestSlot) << q;
        // Exact, not near: pruning may skip primitives but must not alter the distance.
        ASSERT_EQ(r.distance2, best) << q;
    }
}

TEST(ScatterBvh, PrimitivesWithoutFinitePositionsAreSkipped) {
    StringsTable strings;
    Detail d(&strings);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int k = 0; k < 300; ++k) {
        const double x = k % 3 == 0 ? nan : double(k);
        addPolygon(d, {{{x, 0, 0}, {x + 0.5, 1, 0}, {x, 1, 0}}});
    }
    const InputSurface s = surfaceOf(d);
    Bvh bvh;
    bvh.build(d.primitiveCount(), s);
    for (int k = 0; k < 300; k += 7) {
        const ClosestResult r = bvh.closestPrimitive({k + 0.1, 0.5, 0.25}, s);
        // Slots divisible by 3 have NaN corners, so a query over one goes to a neighbour. Over
        // slot 21, slot 20 is nearer than slot 22 because its slanted edge reaches toward the
        // query; slot 0 has no lower neighbour, so slot 1 answers.
        EXPECT_EQ(r.hit.slot, k == 0 ? 1 : (k % 3 == 0 ? k - 1 : k)) << k;
    }
}

}  // namespace
}  // namespace zv::geo::scatter
