/*
 * Runs the point tree templates through small callback structs. Splitter supplies the build's
 * split step and fills two arrays indexed by slot: order, a permutation of point indices, and
 * axes, the split axis of a median slot or -1 in leaves. checkRange walks the finished arrays with
 * the same middle-slot rule, and Nearest answers the search callbacks from them; Recorder needs no
 * tree. Nearest must use the leaf size its tree was built with, since leaf slots have no axis to
 * read. Coordinates come from a coarse grid, so ties are frequent and the point index decides
 * them.
 */
#include "geo/spatial/point_tree.h"

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <array>
#include <random>
#include <utility>
#include <vector>

#include "core/cook_stop.h"
#include "support/stop_requests.h"

namespace zv::geo::spatial {
namespace {

using Point = std::array<double, 3>;

// Splits on the widest axis, ties to the lower point index.
template <int32_t Leaf, int32_t Serial>
struct Splitter {
    static constexpr int32_t kLeafSlots = Leaf;
    static constexpr int32_t kSerialSlots = Serial;

    const std::vector<Point>& points;
    std::vector<int32_t>& order;
    std::vector<int>& axes;

    // Needs a non-empty range, as the box starts from the point at lo. It touches order only
    // within [lo, hi) and axes only at mid, so splits of disjoint ranges don't interfere and can
    // run at the same time.
    void split(int32_t lo, int32_t mid, int32_t hi) {
        Point low = points[static_cast<size_t>(order[static_cast<size_t>(lo)])];
        Point high = low;
        for (int32_t i = lo; i < hi; ++i) {
            const Point& p = points[static_cast<size_t>(order[static_cast<size_t>(i)])];
            for (int a = 0; a < 3; ++a) {
                low[a] = std::min(low[a], p[a]);
                high[a] = std::max(high[a], p[a]);
            }
        }
        int axis = 0;
        for (int a = 1; a < 3; ++a) {
            // The strict comparison keeps the lower axis on equal extents: 4, 4, 2 gives axis 0
            // and 2, 5, 5 gives axis 1.
            axis = high[a] - low[a] > high[axis] - low[axis] ? a : axis;
        }
        axes[static_cast<size_t>(mid)] = axis;
        // Leaves [lo, mid) before the median and (mid, hi) after it, each side in no particular
        // order. The index tie-break makes the comparison a strict total order, so the point that
        // lands at mid is fixed even when many share its coordinate.
        std::nth_element(order.begin() + lo, order.begin() + mid, order.begin() + hi,
                         [&](int32_t x, int32_t y) {
                             const double cx = points[static_cast<size_t>(x)][axis];
                             const double cy = points[static_cast<size_t>(y)][axis];
                             return cx < cy || (cx == cy && x < y);
                         });
    }
};

struct Tree {
    std::vector<int32_t> order;
    std::vector<int> axes;
};

// Built with the thread's current stop unless given one.
template <int32_t Leaf, int32_t Serial>
Tree build(const std::vector<Point>& points, const CookStop* stop = nullptr) {
    // An axis of -1 marks a slot that was never the middle of a split; checkRange relies on it for
    // leaves.
    Tree t{std::vector<int32_t>(points.size()), std::vector<int>(points.size(), -1)};
    for (size_t i = 0; i < points.size(); ++i) {
        t.order[i] = static_cast<int32_t>(i);
    }
    Splitter<Leaf, Serial> splitter{points, t.order, t.axes};
    if (stop) {
        buildPointTree(splitter, 0, static_cast<int32_t>(points.size()), *stop);
    } else {
        buildPointTree(splitter, 0, static_cast<int32_t>(points.size()));
    }
    return t;
}

std::vector<Point> randomPoints(int n, uint32_t seed) {
    std::mt19937 rng(seed);
    // Few values, so that many coordinates tie.
    std::uniform_int_distribution<int> value(0, 20);
    std::vector<Point> points(static_cast<size_t>(n));
    for (Point& p : points) {
        // All values are multiples of 0.5 and exact in a double, so equal squared distances
        // compare equal in the search test.
        p = {static_cast<double>(value(rng)), static_cast<double>(value(rng)), 0.5 * value(rng)};
    }
    return points;
}

// Checks that every split range holds its median at its middle slot.
template <int32_t Leaf>
void checkRange(const std::vector<Point>& points, const Tree& t, int32_t lo, int32_t hi) {
    if (hi - lo <= Leaf) {
        for (int32_t i = lo; i < hi; ++i) {
            EXPECT_EQ(t.axes[static_cast<size_t>(i)], -1) << i;
        }
        return;
    }
    const int32_t mid = lo + (hi - lo) / 2;
    const int axis = t.axes[static_cast<size_t>(mid)];
    // Returns from this call only, before key could index a coordinate with -1.
    ASSERT_GE(axis, 0) << mid;
    // Pairs compare by coordinate and then by point index, the order split uses, so the checks
    // below can be strict among equal coordinates.
    const auto key = [&](int32_t slot) {
        const int32_t i = t.order[static_cast<size_t>(slot)];
        return std::pair{points[static_cast<size_t>(i)][axis], i};
    };
    for (int32_t i = lo; i < mid; ++i) {
        EXPECT_LT(key(i), key(mid));
    }
    for (int32_t i = mid + 1; i < hi; ++i) {
        EXPECT_GT(key(i), key(mid));
    }
    checkRange<Leaf>(points, t, lo, mid);
    checkRange<Leaf>(points, t, mid + 1, hi);
}

TEST(SpatialPointTree, SplitRangesHoldTheirMedianAtTheMiddleSlot) {
    const std::vector<Point> points = randomPoints(2000, 5);
    checkRange<1>(points, build<1, 64>(points), 0, 2000);
    checkRange<8>(points, build<8, 64>(points), 0, 2000);
    // Covers the empty range and both sides of the leaf size: 8 points stay one leaf, 9 split at
    // slot 4.
    for (const int n : {0, 1, 2, 8, 9}) {
        const std::vector<Point> few = randomPoints(n, 9);
        checkRange<8>(few, build<8, 64>(few), 0, n);
    }
}

TEST(SpatialPointTree, TheParallelBuildGivesTheSerialTree) {
    const std::vector<Point> points = randomPoints(20000, 6);
    const Tree parallel = build<1, 64>(points);
    Tree serial;
    // An arena of one thread leaves nobody to share the tasks with, so this build runs serially
    // with the same template arguments.
    tbb::task_arena(1).execute([&] { serial = build<1, 64>(points); });
    EXPECT_EQ(parallel.order, serial.order);
    EXPECT_EQ(parallel.axes, serial.axes);
}

// A range of a stretch of slots or more looks at the stop before its split:
// the stop given, else the thread's current one. A smaller build never asks.
TEST(SpatialPointTree, ARequestedStopEndsALargeBuild) {
    const std::vector<Point> points = randomPoints(40000, 8);
    const zv::test::StopAfterPolls asked(0);
    const CookStop stop = asked.stop();
    EXPECT_TRUE(zv::test::stopsInterrupted([&] { build<1, 64>(points, &stop); }));
    EXPECT_TRUE(zv::test::stopsInterrupted([&] {
        // Has to be a named object: a temporary would end before the build and the stop would no
        // longer be current.
        const CookStopScope current(stop);
        build<1, 64>(points);
    }));
    EXPECT_FALSE(zv::test::stopsInterrupted([&] { build<1, 64>(randomPoints(16000, 8), &stop); }));

    const zv::test::StopAfterPolls never(1 << 30);
    const CookStop unrequested = never.stop();
    const Tree plain = build<1, 64>(points);
    const Tree looked = build<1, 64>(points, &unrequested);
    EXPECT_EQ(looked.order, plain.order);
    EXPECT_EQ(looked.axes, plain.axes);
}

// The nearest point, ties to the lower index, through the search callbacks.
struct Nearest {
    static constexpr int32_t kLeafSlots = 8;

    const std::vector<Point>& points;
    const Tree& tree;
    Point q;
    double best = 1e300;
    int32_t found = -1;
    int offered = 0;

    const Point& at(int32_t slot) const {
        return points[static_cast<size_t>(tree.order[static_cast<size_t>(slot)])];
    }
    static bool enter(int32_t) { return true; }
    // Signed distance from the query to the splitting plane; mid must be a split slot, since axes
    // holds -1 elsewhere.
    double delta(int32_t mid) const {
        const int axis = tree.axes[static_cast<size_t>(mid)];
        return q[axis] - at(mid)[axis];
    }
    static bool nearLeft(double delta) { return delta < 0; }
    // Equality has to pass: with best 4 and delta 2, a point on the far side can lie at distance
    // exactly 4 with a lower index and win the tie.
    bool reachesFar(double delta) const { return delta * delta <= best; }
    void offer(int32_t slot) {
        ++offered;
        const Point& p = at(slot);
        const double d =
            (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]);
        const int32_t i = tree.order[static_cast<size_t>(slot)];
        // The first offer wins through d < best; found is still -1 then, and no index is below it.
        if (d < best || (d == best && i < found)) {
            best = d;
            found = i;
        }
    }
};

TEST(SpatialPointTree, SearchFindsTheBruteForceNearestWithIndexTiesAndPrunes) {
    const std::vector<Point> points = randomPoints(3000, 8);
    const Tree t = build<8, 64>(points);
    std::mt19937 rng(2);
    std::uniform_int_distribution<int> value(-2, 22);
    for (int trial = 0; trial < 300; ++trial) {
        Nearest search{
            points, t, {static_cast<double>(value(rng)), static_cast<double>(value(rng)), 0.5 * value(rng)}};
        searchPointTree(search, 0, static_cast<int32_t>(points.size()));
        double best = 1e300;
        int32_t brute = -1;
        for (size_t i = 0; i < points.size(); ++i) {
            const Point& p = points[i];
            const Point& q = search.q;
            const double d =
                (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]);
            // Scanning indices upwards with a strict comparison keeps the lowest index among
            // equals, the same tie rule as Nearest.
            if (d < best) {
                best = d;
                brute = static_cast<int32_t>(i);
            }
        }
        ASSERT_EQ(search.found, brute) << trial;
        // Without pruning all 3000 slots would be offered, so a bound of a fifth shows that far
        // halves are skipped.
        EXPECT_LT(search.offered, 600) << trial;
    }
}

// Records the slots a search offers.
struct Recorder {
    static constexpr int32_t kLeafSlots = 8;
    std::vector<int32_t> offered;
    bool far = true;
    bool open = true;
    bool enter(int32_t) const { return open; }
    // A constant negative delta makes the left half the near one at each split, which fixes the
    // expected order.
    static double delta(int32_t) { return -1.0; }
    static bool nearLeft(double delta) { return delta < 0; }
    bool reachesFar(double) const { return far; }
    void offer(int32_t slot) { offered.push_back(slot); }
};

TEST(SpatialPointTree, SearchOffersTheMedianBeforeItsHalvesAndStopsWhereEnterRefuses) {
    // Nine slots: the median at 4, then the near half [0, 4) in order, then the far half.
    Recorder all;
    searchPointTree(all, 0, 9);
    EXPECT_EQ(all.offered, (std::vector<int32_t>{4, 0, 1, 2, 3, 5, 6, 7, 8}));
    Recorder near;
    near.far = false;
    searchPointTree(near, 0, 9);
    EXPECT_EQ(near.offered, (std::vector<int32_t>{4, 0, 1, 2, 3}));
    Recorder closed;
    closed.open = false;
    searchPointTree(closed, 0, 9);
    EXPECT_TRUE(closed.offered.empty());
}

}  // namespace
}  // namespace zv::geo::spatial
