/*
 * Compares the point tree with simpler code that must give identical answers: searches with a scan
 * over every point, the layout with a plain recursive build, and builds and searches that watch a
 * stop with ones that do not. A test fills a Detail, wraps it in an input cache and asks
 * findPointTree for a tree by position attribute, group and radius attribute. The cache keeps the
 * tree, so the returned reference needs the cache alive. Several clouds hold many equal distances,
 * since ties are where results could differ.
 */
#include <gtest/gtest.h>

#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/attributes/median_order.h"
#include "support/stop_requests.h"
#include "wrangle/geo_read_rig.h"
#include "wrangle/runtime/input_cache.h"
#include "wrangle/runtime/point_tree.h"

namespace zv::wrangle {
namespace {

using rt::GeoCache;
using rt::PointHit;
using rt::PointHits;

GeoCache& geoCache(const TrackedPtr<InputCache>& cache) {
    return static_cast<GeoCache&>(*cache);
}

// Every point within radius, by the tree's own distance, best maxPoints.
PointHits bruteForce(const geo::Detail& d, const std::vector<float>& radii, const float* p, int32_t maxPoints,
                     float radius, float weight) {
    PointHits all;
    for (int64_t i = 0; i < d.pointCount(); ++i) {
        const float dx = p[0] - static_cast<float>(d.P()->getAsDouble(i, 0));
        const float dy = p[1] - static_cast<float>(d.P()->getAsDouble(i, 1));
        const float dz = p[2] - static_cast<float>(d.P()->getAsDouble(i, 2));
        // The order of the additions matters: float sums depend on it, and the tests compare
        // distances for exact equality. The weighted radius then brings a point nearer: one that
        // is 2 away, with radius 1.5 and weight 0.5, counts as 1.25. The result can be negative,
        // and a negative weight moves points away.
        const float dist = std::sqrt(dz * dz + (dy * dy + dx * dx)) - radii[static_cast<size_t>(i)] * weight;
        if (dist <= radius) {
            all.push_back({dist, static_cast<int32_t>(i)});
        }
    }
    std::sort(all.begin(), all.end(), rt::hitBefore);
    // A negative maxPoints counts as 0; cast to size_t directly, it would become a huge number and
    // nothing would be cut.
    if (all.size() > static_cast<size_t>(std::max(maxPoints, 0))) {
        all.resize(static_cast<size_t>(std::max(maxPoints, 0)));
    }
    return all;
}

// Holds 1501 points with a pscale radius each, and a cache over them. The order of the members
// matters: cloud is built with the address of strings, and at the end the cache goes before the
// cloud it was made from, and the cloud before its strings.
class PointTreeTest : public ::testing::Test {
protected:
    PointTreeTest() : cloud(&strings) {
        // Points on a coarse lattice, so that many distances tie, and some repeated.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> coordinate(-6, 6);
        std::uniform_real_distribution<float> size(0.0f, 1.5f);
        std::vector<testing::Point3> points;
        for (int i = 0; i < 1500; ++i) {
            points.push_back(
                {coordinate(random) * 0.5f, coordinate(random) * 0.25f, coordinate(random) * 1.0f});
            radii.push_back(size(random));
        }
        // Point 1500 sits exactly on point 3 with a radius of its own, so their plain distances
        // tie for any query while the weighted ones may differ.
        points.push_back(points[3]);
        radii.push_back(0.5f);
        testing::buildMesh(cloud, points, {});
        geo::Attribute* pscale =
            cloud.addAttribute(geo::AttributeOwner::Point, "pscale", geo::Storage::Double, 1, 0, nullptr);
        for (size_t i = 0; i < radii.size(); ++i) {
            pscale->setFromDouble(static_cast<int64_t>(i), 0, radii[i]);
        }
        cache = rt::makeInputCache(&cloud);
    }

    StringsTable strings;
    geo::Detail cloud;
    std::vector<float> radii;
    TrackedPtr<InputCache> cache;
};

TEST_F(PointTreeTest, SearchesMatchBruteForce) {
    const rt::PointTree& plain = rt::findPointTree(geoCache(cache), "P", "", "");
    const rt::PointTree& weighted = rt::findPointTree(geoCache(cache), "P", "", "pscale");
    ASSERT_EQ(plain.size(), 1501);
    EXPECT_FLOAT_EQ(weighted.maxRadius, *std::max_element(radii.begin(), radii.end()));
    const std::vector<float> none(radii.size(), 0.0f);

    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(-4, 4);
    const int32_t counts[] = {1, 3, 8, 40, 5000};
    const float limits[] = {0.3f, 1.0f, 2.5f, std::numeric_limits<float>::infinity()};
    const float weights[] = {1.0f, 0.5f, -1.0f};
    PointHits hits;
    for (int q = 0; q < 60; ++q) {
        // Lattice positions give exact ties; others do not.
        const float p[3] = {q % 2 ? coordinate(random) : std::round(coordinate(random)) * 0.5f,
                            coordinate(random), q % 3 ? coordinate(random) : 1.0f};
        // In p, x falls on the lattice for even q and z for every third q, while y is free. Ties
        // then come from points that mirror each other in x or z, and from repeated points at any
        // q.
        for (const int32_t k : counts) {
            for (const float limit : limits) {
                plain.search(p, k, limit, 0, 0, hits);
                const PointHits expected = bruteForce(cloud, none, p, k, limit, 0);
                ASSERT_EQ(hits.size(), expected.size()) << q << " " << k << " " << limit;
                for (size_t i = 0; i < hits.size(); ++i) {
                    ASSERT_EQ(hits[i].point, expected[i].point)
                        << q << " " << k << " " << limit << " hit " << i;
                    ASSERT_EQ(hits[i].distance, expected[i].distance);
                }
                for (const float w : weights) {
                    // Slack is the most a radius can shorten a distance: weight 0.5 and a largest
                    // radius of 1.4 give 0.7. A point whose centre is past the limit by up to this
                    // much may still be a hit, so a smaller slack could lose it. A negative weight
                    // only lengthens distances, so 0 is enough.
                    const float slack = std::max(w, 0.0f) * weighted.maxRadius;
                    weighted.search(p, k, limit, slack, w, hits);
                    const PointHits wanted = bruteForce(cloud, radii, p, k, limit, w);
                    ASSERT_EQ(hits.size(), wanted.size()) << q << " " << k << " " << limit << " weight " << w;
                    for (size_t i = 0; i < hits.size(); ++i) {
                        ASSERT_EQ(hits[i].point, wanted[i].point) << q << " " << k << " weight " << w;
                        ASSERT_EQ(hits[i].distance, wanted[i].distance);
                    }
                }
            }
        }
    }
}

// The tree is implicit: the node of a range [lo, hi) is the slot at its middle position, with the
// left subtree in the positions before it and the right one in those after. For 1501 points the
// root is at 750, with children over [0, 750) and [751, 1501).
TEST_F(PointTreeTest, TreeSplitsKeepTheSlotOrder) {
    const rt::PointTree& tree = rt::findPointTree(geoCache(cache), "P", "", "");
    // Every node's left subtree is not after it on its axis and the right one not before it.
    std::vector<std::pair<int32_t, int32_t>> ranges{{0, tree.size()}};
    // Equal coordinates are ordered by slot, which makes the order strict, so both halves can be
    // checked without exceptions for ties.
    const auto before = [&](int32_t a, int32_t b, int axis) {
        const float ca = tree.coords[static_cast<size_t>(a) * 3 + axis];
        const float cb = tree.coords[static_cast<size_t>(b) * 3 + axis];
        return ca < cb || (ca == cb && a < b);
    };
    while (!ranges.empty()) {
        const auto [lo, hi] = ranges.back();
        ranges.pop_back();
        if (hi - lo <= 1) {
            continue;
        }
        const int32_t mid = (lo + hi) / 2;
        const int32_t node = tree.order[static_cast<size_t>(mid)];
        const int axis = tree.splitAxis[static_cast<size_t>(mid)];
        for (int32_t i = lo; i < hi; ++i) {
            const int32_t s = tree.order[static_cast<size_t>(i)];
            if (i < mid) {
                ASSERT_TRUE(before(s, node, axis));
            } else if (i > mid) {
                ASSERT_TRUE(before(node, s, axis));
            }
        }
        ranges.push_back({lo, mid});
        ranges.push_back({mid + 1, hi});
    }
    std::vector<int32_t> slots(tree.order.begin(), tree.order.end());
    std::sort(slots.begin(), slots.end());
    for (int32_t s = 0; s < tree.size(); ++s) {
        ASSERT_EQ(slots[static_cast<size_t>(s)], s);
        ASSERT_EQ(tree.pointIds[static_cast<size_t>(s)], s);
    }
}

TEST_F(PointTreeTest, OneTreePerKeyAcrossThreads) {
    std::vector<const rt::PointTree*> seen(64, nullptr);
    // The remainder of i by 4 picks the key: neither group nor radius, pscale alone, the group 0-9
    // alone, or both, so 64 tasks compete for four trees. Each task writes only its own element of
    // seen, so those writes need no lock.
    tbb::parallel_for(0, 64, [&](int i) {
        const char* radius = i % 2 ? "pscale" : "";
        seen[static_cast<size_t>(i)] =
            &rt::findPointTree(geoCache(cache), "P", i % 4 < 2 ? "" : "0-9", radius);
    });
    for (int i = 4; i < 64; ++i) {
        EXPECT_EQ(seen[static_cast<size_t>(i)], seen[static_cast<size_t>(i % 4)]) << i;
    }
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[0], seen[2]);
    EXPECT_EQ(seen[2]->size(), 10);
    EXPECT_EQ(geoCache(cache).trees.size(), 4u);
}

TEST_F(PointTreeTest, UnusableKeysGiveEmptyTreesThatAreKept) {
    cloud.addAttribute(geo::AttributeOwner::Point, "flat", geo::Storage::Float, 2, 0, nullptr);
    // A position needs three components and flat has two. The empty tree is kept under its key, so
    // the second lookup returns the same address.
    const rt::PointTree& flat = rt::findPointTree(geoCache(cache), "flat", "", "");
    EXPECT_EQ(flat.size(), 0);
    EXPECT_EQ(&rt::findPointTree(geoCache(cache), "flat", "", ""), &flat);
    EXPECT_EQ(rt::findPointTree(geoCache(cache), "P", "@bad", "").size(), 0);
    // A radius attribute that cannot serve leaves the radii at 0.
    cloud.addAttribute(geo::AttributeOwner::Point, "label", geo::Storage::String, 1, 0, nullptr);
    const rt::PointTree& labelled = rt::findPointTree(geoCache(cache), "P", "", "label");
    EXPECT_EQ(labelled.size(), 1501);
    EXPECT_EQ(labelled.maxRadius, 0.0f);
    PointHits hits;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float p[3] = {0, nan, 0};
    labelled.search(p, 4, std::numeric_limits<float>::infinity(), 0, 0, hits);
    EXPECT_TRUE(hits.empty());
}

// The tree's layout built on one thread with the plain median selection:
// the bounds of each range pick the axis of its widest extent.
void referenceBuild(const std::vector<float>& coords, std::vector<int32_t>& order, std::vector<uint8_t>& axes,
                    int32_t lo, int32_t hi) {
    if (hi - lo <= 1) {
        return;
    }
    constexpr float kInf = std::numeric_limits<float>::infinity();
    float low[3] = {kInf, kInf, kInf};
    float high[3] = {-kInf, -kInf, -kInf};
    for (int32_t i = lo; i < hi; ++i) {
        for (int k = 0; k < 3; ++k) {
            const float c = coords[static_cast<size_t>(order[static_cast<size_t>(i)]) * 3 + k];
            // A comparison with NaN is false, so NaN coordinates leave the bounds alone. If a
            // whole range is NaN on an axis, its extent there is minus infinity.
            low[k] = c < low[k] ? c : low[k];
            high[k] = c > high[k] ? c : high[k];
        }
    }
    const float extent[3] = {high[0] - low[0], high[1] - low[1], high[2] - low[2]};
    // Both comparisons are strict, so ties go to the lower axis: extents 4, 4, 4 pick 0 and 2, 5,
    // 5 pick 1.
    int axis = extent[1] > extent[0] ? 1 : 0;
    if (extent[2] > extent[axis]) {
        axis = 2;
    }
    const int32_t mid = lo + (hi - lo) / 2;
    axes[static_cast<size_t>(mid)] = static_cast<uint8_t>(axis);
    // This rearranges order within [lo, hi) around mid, so it has to come before the recursion,
    // which works on the two halves and leaves mid alone.
    geo::attributes::orderAroundMedianSerial(
        order.data() + lo, order.data() + mid, order.data() + hi,
        [&](int32_t s) { return coords[static_cast<size_t>(s) * 3 + axis]; });
    referenceBuild(coords, order, axes, lo, mid);
    referenceBuild(coords, order, axes, mid + 1, hi);
}

// A cloud large enough for the parallel bounds and halves, with ties, signed
// zeros and NaN coordinates: the same tree on one thread and on all, and the
// same as the plain one-thread build.
TEST(PointTreeThreads, TheTreeIsTheSameAtAnyThreadCount) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread checker cannot see oneTBB's workers hand the built halves back";
#endif
    StringsTable strings;
    geo::Detail d(&strings);
    std::mt19937 random(3);
    std::uniform_int_distribution<int> coordinate(-40, 40);
    std::vector<testing::Point3> points;
    for (int i = 0; i < 120000; ++i) {
        // 121 of the 120,000 points get a NaN x. Every fifth z is a zero, negative for even i; the
        // two zeros compare equal, so the tie rule has to place them, not the sign.
        const float x = i % 997 == 0 ? std::numeric_limits<float>::quiet_NaN() : coordinate(random) * 0.25f;
        const float z = i % 5 == 0 ? (i % 2 ? 0.0f : -0.0f) : coordinate(random) * 1.0f;
        points.push_back({x, coordinate(random) * 0.5f, z});
    }
    testing::buildMesh(d, points, {});
    std::vector<float> coords;
    // Every call makes a new cache, since an existing one would return the tree it already keeps.
    // The arrays are copied out because the tree ends with its cache. coords is filled on the way
    // and serves the reference build below.
    const auto treeOn = [&](int threads) {
        const tbb::global_control limit(tbb::global_control::max_allowed_parallelism,
                                        static_cast<size_t>(threads));
        TrackedPtr<InputCache> cache = rt::makeInputCache(&d);
        const rt::PointTree& tree = rt::findPointTree(geoCache(cache), "P", "", "");
        coords.assign(tree.coords.begin(), tree.coords.end());
        return std::make_pair(std::vector<int32_t>(tree.order.begin(), tree.order.end()),
                              std::vector<uint8_t>(tree.splitAxis.begin(), tree.splitAxis.end()));
    };
    const auto one = treeOn(1);
    ASSERT_EQ(one.first.size(), points.size());
    std::vector<int32_t> order(points.size());
    std::iota(order.begin(), order.end(), 0);
    // Ranges of one point never get an axis, so their entries stay at this 0, and the comparison
    // expects the same of the tree.
    std::vector<uint8_t> axes(points.size(), 0);
    referenceBuild(coords, order, axes, 0, static_cast<int32_t>(points.size()));
    EXPECT_EQ(one.first, order);
    EXPECT_EQ(one.second, axes);
    for (const int threads : {2, 3, static_cast<int>(tbb::info::default_concurrency())}) {
        SCOPED_TRACE(threads);
        const auto many = treeOn(threads);
        EXPECT_EQ(many.first, one.first);
        EXPECT_EQ(many.second, one.second);
    }
}

TEST(PointTreeNaN, PointsWithNaNCoordinatesDoNotHideOthers) {
    StringsTable strings;
    geo::Detail d(&strings);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<testing::Point3> points;
    for (int i = 0; i < 200; ++i) {
        points.push_back(i % 3 == 0 ? testing::Point3{nan, static_cast<float>(i), 0}
                                    : testing::Point3{static_cast<float>(i), 0, 0});
    }
    testing::buildMesh(d, points, {});
    TrackedPtr<InputCache> cache = rt::makeInputCache(&d);
    const rt::PointTree& tree = rt::findPointTree(static_cast<GeoCache&>(*cache), "P", "", "");
    PointHits hits;
    for (int i = 1; i < 200; i += 3) {
        // Point i is 0.25 away and its neighbour i + 1 is 0.75 away, while i - 1 has a NaN x, so
        // the answer is unique.
        const float p[3] = {static_cast<float>(i) + 0.25f, 0, 0};
        tree.search(p, 1, std::numeric_limits<float>::infinity(), 0, 0, hits);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].point, i);
    }
}

// 40,000 points on a coarse lattice, so that distances tie: the build and a
// search that keeps more than a stretch of hits look at the stop, and give
// the tree and the hits a build and a search without looks give.
TEST(PointTreeStop, LargeBuildsAndSearchesLookAndChangeNothing) {
    StringsTable strings;
    geo::Detail d(&strings);
    std::vector<testing::Point3> points;
    for (int i = 0; i < 40000; ++i) {
        // 37, 23 and 11 share no factor, so the pattern repeats after 9361 points and each
        // position is held by four or five points, whose distances tie for any query.
        points.push_back({static_cast<float>(i % 37), static_cast<float>(i % 23) * 0.5f,
                          static_cast<float>(i % 11) * 2.0f});
    }
    testing::buildMesh(d, points, {});
    TrackedPtr<InputCache> plainCache = rt::makeInputCache(&d);
    const rt::PointTree& plain = rt::findPointTree(static_cast<GeoCache&>(*plainCache), "P", "", "");
    for (const int64_t polls : {0, 2}) {
        // A fresh cache for each stop, or the tree could already be there and no build would run.
        // With polls 2 the third look finds the stop, so the build must look at least three times.
        TrackedPtr<InputCache> cache = rt::makeInputCache(&d);
        const zv::test::StopAfterPolls stop(polls);
        EXPECT_TRUE(zv::test::stopsInterrupted(
            [&] { rt::findPointTree(static_cast<GeoCache&>(*cache), "P", "", "", nullptr, stop.stop()); }));
    }
    const zv::test::StopAfterPolls never(std::numeric_limits<int64_t>::max());
    TrackedPtr<InputCache> cache = rt::makeInputCache(&d);
    const rt::PointTree& watched =
        rt::findPointTree(static_cast<GeoCache&>(*cache), "P", "", "", nullptr, never.stop());
    EXPECT_EQ(watched.order, plain.order);
    EXPECT_EQ(watched.splitAxis, plain.splitAxis);

    const float inf = std::numeric_limits<float>::infinity();
    // The centre of the lattice, where points mirrored on any axis tie as well. The farthest
    // corner is about 21.3 away, so the limit of 12 leaves some points out.
    const float p[3] = {18.0f, 5.5f, 10.0f};
    PointHits hits;
    for (const int32_t k : {20000, 40000}) {
        for (const float limit : {inf, 12.0f}) {
            SCOPED_TRACE(std::to_string(k) + " " + std::to_string(limit));
            for (const int64_t polls : {0, 1}) {
                const zv::test::StopAfterPolls stop(polls);
                EXPECT_TRUE(zv::test::stopsInterrupted(
                    [&] { watched.search(p, k, limit, 0, 0, hits, stop.stop()); }));
            }
            PointHits expected;
            expected.reserve(static_cast<size_t>(k));
            // query is called directly over the whole tree, and its hits are sorted here to match
            // the order search gives. Equal visit counts show that looking at the stop does not
            // change the path taken.
            const uint64_t expectedVisits = plain.query(0, plain.size(), p, k, expected, limit, 0, 0);
            std::sort(expected.begin(), expected.end(), rt::hitBefore);
            EXPECT_EQ(watched.search(p, k, limit, 0, 0, hits, never.stop()), expectedVisits);
            ASSERT_EQ(hits.size(), expected.size());
            for (size_t i = 0; i < hits.size(); ++i) {
                ASSERT_EQ(hits[i].point, expected[i].point) << i;
                ASSERT_EQ(hits[i].distance, expected[i].distance) << i;
            }
        }
    }
}

}  // namespace
}  // namespace zv::wrangle
