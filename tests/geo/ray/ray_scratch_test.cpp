/*
 * Checks what a Scratch derives from collision geometry before rays are cast: corner totals,
 * widened positions, polygon shapes and the bounding tree. Most tests go through Soup::prepare,
 * which lists the polygons, copies positions, counts and gathers corners and then builds; a few
 * call a single step on a hand-made Detail. Tree tests read nodes from index 0, the root, and
 * follow left and right down to leaves, whose records are slices of leafOrder. Several builds are
 * repeated on one thread, because the tree must not depend on the thread count.
 */
#include "geo/ray/ray_scratch.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "core/strings_table.h"
#include "geo/ray/ray_cast.h"
#include "geo/ray/ray_fixture.h"

namespace zv::ray_test {
namespace {

using geo::ray::Scratch;

// Leaf contents in depth-first order, each leaf sorted, so that trees whose
// interior nodes are numbered differently compare equal.
std::vector<std::vector<int32_t>> leaves(const Scratch& s) {
    std::vector<std::vector<int32_t>> out;
    // A std::function because the lambda has to call itself by name.
    std::function<void(int32_t)> walk = [&](int32_t n) {
        const Scratch::Node& node = s.nodes[static_cast<size_t>(n)];
        // A negative left marks a leaf; first and count then give its slice of leafOrder.
        if (node.left < 0) {
            std::vector<int32_t> leaf(s.leafOrder.begin() + node.first,
                                      s.leafOrder.begin() + node.first + node.count);
            std::sort(leaf.begin(), leaf.end());
            out.push_back(leaf);
            return;
        }
        walk(node.left);
        walk(node.right);
    };
    walk(0);
    return out;
}

// A row of n unit squares along x.
std::unique_ptr<Scratch> row(Soup& soup, int n) {
    // A spacing of 2 gives the squares distinct centroids that increase with their index, so the
    // expected leaves can be written down by index.
    for (int i = 0; i < n; ++i) {
        soup.add(square(2.0 * i, 0, 0));
    }
    return soup.prepare();
}

// Corner numbers are 32-bit: a total of exactly 2^31 corners or more is
// refused before anything is allocated. The counts are read from the
// primitive records alone, so records claiming about 2^30 vertices each
// stand for the real size.
TEST(RayScratch, CornerTotalsFromTwoToThe31AreRefused) {
    StringsTable strings;
    geo::Detail d(&strings);
    d.setPointCount(3);
    d.setVertexAndPrimitiveCounts(3, 3);
    const struct {
        int32_t second;
        // The second and third rows total 3 + (2^30 - 3) + 2^30 = 2^31 and 3 + 2^30 + 2^30 = 2^31
        // + 3. Summed in 32 bits both would wrap, so they test the limit itself and a value just
        // past it.
        bool fits;
    } rows[] = {{3, true}, {(1 << 30) - 3, false}, {1 << 30, false}};
    for (const auto& row : rows) {
        d.setPrimitive(0, 0, 3, true);
        d.setPrimitive(1, 0, row.second, true);
        d.setPrimitive(2, 0, 1 << 30, true);
        Scratch s(nullptr);
        s.prims = {0, 1};
        // The huge third primitive is listed only in the refused rows. In the first row its record
        // exists but is not in prims, so it must not count and the total stays 6.
        if (!row.fits) {
            s.prims.push_back(2);
        }
        EXPECT_EQ(s.countCorners(d), row.fits) << row.second;
        EXPECT_EQ(s.cornerStart.empty(), !row.fits) << row.second;
    }
}

// The listing counts the corners of the polygons it takes: a total from
// 2^31 on is refused with no corner arrays sized, a smaller one gives the
// corner starts. Open and two-corner primitives are left out.
TEST(RayScratch, ListingRefusesCornerTotalsFromTwoToThe31) {
    StringsTable strings;
    geo::Detail d(&strings);
    d.setPointCount(3);
    d.setVertexAndPrimitiveCounts(3, 4);
    const int32_t kMax = std::numeric_limits<int32_t>::max();
    // The totals are 3 + 3 = 6, 3 + 4 = 7, then 3 + (2^31 - 3) = 2^31 exactly and 3 + (2^31 - 1) =
    // 2^31 + 2. The open primitive with 5 vertices and the one with 2 add nothing to them.
    const struct {
        int32_t second;
        bool fits;
    } rows[] = {{3, true}, {4, true}, {kMax - 2, false}, {kMax, false}};
    for (const auto& row : rows) {
        d.setPrimitive(0, 0, 3, true);
        d.setPrimitive(1, 0, 5, false);
        d.setPrimitive(2, 0, row.second, true);
        d.setPrimitive(3, 0, 2, true);
        Scratch s(nullptr);
        EXPECT_EQ(s.listPrims(d, true), row.fits) << row.second;
        // The list of polygons is the same whether or not the total is refused; the refusal shows
        // in the return value and the empty cornerStart.
        EXPECT_EQ(s.prims, (TrackedVector<int32_t>{0, 2})) << row.second;
        if (row.fits) {
            // There is one entry more than there are polygons: the last is the total, so polygon k
            // owns the corners from cornerStart[k] up to cornerStart[k + 1].
            EXPECT_EQ(s.cornerStart, (TrackedVector<int32_t>{0, 3, 3 + row.second})) << row.second;
            EXPECT_EQ(s.corners.size(), static_cast<size_t>(3 + row.second)) << row.second;
        } else {
            EXPECT_TRUE(s.cornerStart.empty()) << row.second;
        }
    }
}

// Page ranges of the position copy may hold many pages, most of all on one
// thread: every point is widened, none written past its page buffer.
TEST(RayScratch, PositionCopyCoversRangesOfManyPages) {
    constexpr int64_t kPoints = int64_t{1} << 20;
    StringsTable strings;
    geo::Detail d(&strings);
    d.setPointCount(kPoints);
    for (int64_t p = 0; p < kPoints; ++p) {
        for (int c = 0; c < 3; ++c) {
            // Each component gets its own offset, so swapped axes would show: point 3 is (1.5,
            // 2.5, 3.5). Multiples of one half in this range are exact in float, which allows an
            // exact comparison after widening.
            d.positions().set(p, c, static_cast<float>(p) * 0.5f + static_cast<float>(c));
        }
    }
    // One thread tends to get the longest ranges, the default count shorter ones; both must fill
    // the same array.
    for (int threads : {1, tbb::info::default_concurrency()}) {
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(threads));
        Scratch s(nullptr);
        s.copyPositions(d);
        ASSERT_EQ(s.positions.size(), static_cast<size_t>(kPoints));
        for (int64_t p = 0; p < kPoints; ++p) {
            const V3 expected{static_cast<float>(p) * 0.5f, static_cast<float>(p) * 0.5f + 1.0f,
                              static_cast<float>(p) * 0.5f + 2.0f};
            // Stops at the first wrong point instead of reporting up to a million of them.
            ASSERT_EQ(s.positions[static_cast<size_t>(p)], expected) << p << " on " << threads << " threads";
        }
    }
}

// Even without polygons there is a root, a leaf with count 0 and an infinite min.x, so code that
// starts at node 0, as leaves() does, needs no special case. Casting against it is an ordinary
// miss.
TEST(RayScratch, EmptyCollisionHasOneDefaultNodeAndMisses) {
    Soup soup;
    auto s = soup.prepare();
    ASSERT_EQ(s->nodes.size(), 1u);
    EXPECT_LT(s->nodes[0].left, 0);
    EXPECT_EQ(s->nodes[0].count, 0);
    EXPECT_TRUE(std::isinf(s->nodes[0].min.x));
    EXPECT_TRUE(s->leafOrder.empty());
    EXPECT_EQ(geo::ray::castRay(*s, {0.5, 1, 0.5}, {0, -1, 0}, false, 0, geo::ray::kInf).prim, -1);
}

TEST(RayScratch, SmallCountsMakeOneLeafAndFiveSplitTwoThree) {
    for (int n = 1; n <= 5; ++n) {
        Soup soup;
        auto s = row(soup, n);
        // The array has room for 2 * n nodes whatever the tree needs: five squares use 3 of 10.
        // The number in use is nodeCounter, not nodes.size().
        ASSERT_EQ(s->nodes.size(), static_cast<size_t>(2 * n)) << n;
        const Scratch::Node& root = s->nodes[0];
        if (n <= 4) {
            EXPECT_LT(root.left, 0) << n;
            EXPECT_EQ(root.first, 0);
            EXPECT_EQ(root.count, n);
        } else {
            // Five is one more than a leaf holds. The left child gets 5 / 2 = 2 records and the
            // right one the other 3, and the two take the adjacent numbers 1 and 2.
            ASSERT_EQ(root.left, 1);
            EXPECT_EQ(root.right, 2);
            EXPECT_EQ(s->nodes[1].count, 2);
            EXPECT_EQ(s->nodes[2].count, 3);
            EXPECT_EQ(leaves(*s), (std::vector<std::vector<int32_t>>{{0, 1}, {2, 3, 4}}));
        }
    }
}

// Equal centroids give no position to split at, so the records are halved in index order: 9
// becomes 4 and 5, the 4 stay one leaf, and the 5 become 2 and 3.
TEST(RayScratch, IdenticalCentroidsSplitByIndex) {
    Soup soup;
    for (int i = 0; i < 9; ++i) {
        soup.add(square(0, 0, 0));
    }
    auto s = soup.prepare();
    EXPECT_EQ(leaves(*s), (std::vector<std::vector<int32_t>>{{0, 1, 2, 3}, {4, 5}, {6, 7, 8}}));
}

// Leaves are compared by content and depth-first order, and the node totals must agree as well.
// The sizes 4096 and 4097 differ by one record, so an uneven split is covered next to an even one.
TEST(RayScratch, ParallelBuildGivesTheSerialTree) {
    for (int n : {4096, 4097, 20000}) {
        Soup a;
        randomSoup(a, n, 7);
        auto parallel = a.prepare();
        std::unique_ptr<Scratch> serial;
        {
            // Holds TBB to one thread while it lives. The same seed makes the second soup
            // identical to the first, so the thread count is all that differs.
            tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
            Soup b;
            randomSoup(b, n, 7);
            serial = b.prepare();
        }
        EXPECT_EQ(leaves(*parallel), leaves(*serial)) << n;
        EXPECT_EQ(parallel->nodeCounter.load(), serial->nodeCounter.load()) << n;
    }
}

// The nodes in use form one tree, each below the root the child of exactly
// one node, and their numbering and contents do not depend on the thread
// count.
TEST(RayScratch, NodesAreNumberedByTheRecordCountAlone) {
    for (int n : {1, 5, 9, 1023, 1025, 4097, 20001}) {
        Soup a;
        randomSoup(a, n, 3);
        auto parallel = a.prepare();
        std::unique_ptr<Scratch> serial;
        {
            tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
            Soup b;
            randomSoup(b, n, 3);
            serial = b.prepare();
        }
        const int32_t used = parallel->nodeCounter.load();
        ASSERT_EQ(used, serial->nodeCounter.load()) << n;
        // A binary tree with L leaves has 2L - 1 nodes, and no leaf is empty here, so 2 * n is a
        // safe upper bound for the node array.
        ASSERT_LE(used, 2 * n) << n;
        // Counts how often each node is named as a child, to prove the tree shape below.
        std::vector<int> parents(static_cast<size_t>(used), 0);
        int32_t leafRecords = 0;
        for (int32_t i = 0; i < used; ++i) {
            const Scratch::Node& p = parallel->nodes[static_cast<size_t>(i)];
            const Scratch::Node& q = serial->nodes[static_cast<size_t>(i)];
            ASSERT_EQ(p.left, q.left) << n << " node " << i;
            EXPECT_EQ(p.first, q.first) << n << " node " << i;
            EXPECT_EQ(p.count, q.count) << n << " node " << i;
            EXPECT_EQ(p.min, q.min) << n << " node " << i;
            EXPECT_EQ(p.max, q.max) << n << " node " << i;
            if (p.left < 0) {
                leafRecords += p.count;
                continue;
            }
            // Children are numbered after their parent, which rules out cycles; the upper bound
            // keeps the two increments below inside parents.
            ASSERT_GT(p.left, i) << n;
            ASSERT_LT(p.right, used) << n;
            ++parents[static_cast<size_t>(p.left)];
            ++parents[static_cast<size_t>(p.right)];
        }
        EXPECT_EQ(parents[0], 0) << n;
        // With no parent for the root and exactly one for each other node, nothing is shared or
        // orphaned. For n = 1 the range is empty and the expected count is 0.
        EXPECT_EQ(std::count(parents.begin() + 1, parents.end(), 1), used - 1) << n;
        // Catches records lost or held twice, which the parent counts cannot see.
        EXPECT_EQ(leafRecords, n) << n;
    }
}

TEST(RayScratch, NodeBoxesContainTheirPaddedRecords) {
    Soup soup;
    randomSoup(soup, 3000, 11);
    auto s = soup.prepare();
    // Walks down with the parent at hand, so that each box is checked against the one that
    // encloses it. The root is passed as its own parent, which makes its first comparison
    // trivially true.
    std::function<void(int32_t, const Scratch::Node&)> check = [&](int32_t n, const Scratch::Node& parent) {
        const Scratch::Node& node = s->nodes[static_cast<size_t>(n)];
        for (int a = 0; a < 3; ++a) {
            EXPECT_LE(parent.min[a], node.min[a]);
            EXPECT_GE(parent.max[a], node.max[a]);
        }
        if (node.left >= 0) {
            // Siblings sit next to each other in the node array.
            EXPECT_EQ(node.right, node.left + 1);
            check(node.left, node);
            check(node.right, node);
            return;
        }
        EXPECT_LE(node.count, 4);
        for (int32_t i = node.first; i < node.first + node.count; ++i) {
            const geo::ray::Box& b = s->primBounds[static_cast<size_t>(s->leafOrder[static_cast<size_t>(i)])];
            // The margin scales with the longest side of the polygon's box: a side of 0.1 requires
            // at least 4e-10 of slack. The tiny constant keeps it above zero for a box without
            // extent.
            const double pad =
                std::max({b.max.x - b.min.x, b.max.y - b.min.y, b.max.z - b.min.z}) * 4e-9 + 1e-300;
            for (int a = 0; a < 3; ++a) {
                EXPECT_LE(node.min[a], b.min[a] - pad);
                EXPECT_GE(node.max[a], b.max[a] + pad);
            }
        }
    };
    check(0, s->nodes[0]);
    // Sorted, leafOrder must read 0 to 2999, so each polygon sits in one leaf slot and none is
    // dropped or repeated.
    std::vector<int32_t> order(s->leafOrder.begin(), s->leafOrder.end());
    std::sort(order.begin(), order.end());
    for (int32_t i = 0; i < 3000; ++i) {
        ASSERT_EQ(order[static_cast<size_t>(i)], i);
    }
}

// Normals point to the side from which the corners run clockwise, so the first quad,
// counter-clockwise from +z, faces -z. Collinear corners have no normal: it is zero and the
// polygon counts as not planar. The two nearly flat quads differ by a factor of ten in the lift of
// one corner and bracket the tolerance.
TEST(RayScratch, PrimitiveGeometry) {
    Soup soup;
    soup.add({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});       // counter-clockwise seen from +z
    soup.add({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});                  // collinear
    soup.add({{0, 0, 0}, {1, 0, 0}, {1, 1, 0.4e-9}, {0, 1, 0}});  // within the planarity tolerance
    soup.add({{0, 0, 0}, {1, 0, 0}, {1, 1, 0.4e-8}, {0, 1, 0}});  // beyond it
    soup.add({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {-1, 1, 0}});
    auto s = soup.prepare();
    EXPECT_EQ(s->primNormals[0], (V3{0, 0, -1}));
    EXPECT_EQ(s->primPlanar[0], 1);
    EXPECT_EQ(s->primCentroids[0], (V3{0.5, 0.5, 0}));
    EXPECT_EQ(s->primNormals[1], (V3{0, 0, 0}));
    EXPECT_EQ(s->primPlanar[1], 0);
    EXPECT_EQ(s->primPlanar[2], 1);
    EXPECT_EQ(s->primPlanar[3], 0);
    EXPECT_EQ(s->primPlanar[4], 1);
    EXPECT_EQ(s->primBounds[4].min, (V3{-1, 0, 0}));
    EXPECT_EQ(s->primBounds[4].max, (V3{2, 2, 0}));
    // Running sums of the corner counts 4, 3, 4, 4 and 5, with the total at the end.
    EXPECT_EQ(s->cornerStart, (TrackedVector<int32_t>{0, 4, 7, 11, 15, 20}));
    // Corner 7 is the first of polygon 2, and the soup numbers its vertices consecutively across
    // polygons, so it is vertex 7.
    EXPECT_EQ(s->cornerVertices[7], 7);
}

// Polygons of up to 16 corners take their shape from a copy of the corners
// on the stack, larger ones from the corner list: both give the same.
TEST(RayScratch, CornersAndShapesOfSmallAndLargePolygons) {
    Soup soup;
    // 16 and 17 lie on either side of the switch between the two paths; 3 and 40 lie well inside
    // each.
    const std::vector<int> sizes = {3, 16, 17, 40};
    for (size_t p = 0; p < sizes.size(); ++p) {
        std::vector<V3> ring;
        for (int j = 0; j < sizes[p]; ++j) {
            const double a = 2 * M_PI * j / sizes[p];
            // Rounding to float here means the stored positions lose nothing, so corners and
            // centroids can be compared exactly. The offset of 3 per polygon keeps the unit
            // circles apart.
            ring.push_back({static_cast<float>(3.0 * p + std::cos(a)), static_cast<float>(std::sin(a)), 0.5});
        }
        soup.add(ring);
    }
    auto s = soup.prepare();
    int64_t vertex = 0;
    for (size_t p = 0; p < sizes.size(); ++p) {
        const std::vector<V3>& ring = soup.polygons[p];
        const auto k = static_cast<size_t>(s->cornerStart[p]);
        ASSERT_EQ(s->cornerStart[p + 1] - s->cornerStart[p], sizes[p]);
        V3 sum{};
        for (size_t j = 0; j < ring.size(); ++j) {
            EXPECT_EQ(s->corners[k + j], ring[j]) << sizes[p] << " corners, " << j;
            EXPECT_EQ(s->cornerVertices[k + j], vertex++) << sizes[p] << " corners, " << j;
            // Added up in corner order, because floating-point sums depend on the order and the
            // centroid is compared exactly.
            sum += ring[j];
        }
        EXPECT_EQ(s->primCentroids[p], sum / static_cast<double>(ring.size())) << sizes[p];
        EXPECT_NEAR(s->primNormals[p].z, -1.0, 1e-12) << sizes[p];
        EXPECT_EQ(s->primPlanar[p], 1) << sizes[p];
    }
}

// Every third polygon has NaN x coordinates, and NaN compares false with everything, so it has no
// place in an ordering by centroid. The build must still put each of the 40 records into leafOrder
// once, and the NaN boxes must not hide finite neighbours from rays.
TEST(RayScratch, NanCornersBuildAndFinitePolygonsStillHit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Soup soup;
    for (int i = 0; i < 40; ++i) {
        if (i % 3 == 0) {
            soup.add({{nan, 0, 0}, {nan, 1, 0}, {nan, 0, 1}});
        } else {
            soup.add(square(2.0 * i, 0, 0));
        }
    }
    auto s = soup.prepare();
    std::vector<int32_t> order(s->leafOrder.begin(), s->leafOrder.end());
    std::sort(order.begin(), order.end());
    for (int32_t i = 0; i < 40; ++i) {
        ASSERT_EQ(order[static_cast<size_t>(i)], i);
    }
    // Steps through 1, 4, 7 and so on up to 37, all finite squares that directly follow a NaN
    // polygon. Each ray starts one unit above the square's centre.
    for (int i = 1; i < 40; i += 3) {
        const auto hit = geo::ray::castRay(*s, {2.0 * i + 0.5, 1, 0.5}, {0, -1, 0}, false, 0, geo::ray::kInf);
        EXPECT_EQ(hit.prim, i);
        EXPECT_EQ(hit.t, 1.0);
    }
}

}  // namespace
}  // namespace zv::ray_test
