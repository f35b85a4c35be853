/*
 * Exercises the tree building and nearest-first walking templates on a one-dimensional hierarchy,
 * where a box is just an interval. LineBuilder supplies the leaf, split and join steps, and
 * buildLine runs buildTree over it and returns the reordered items, the nodes and the leaf depths
 * together. The tests check that result for node layout, median splits, equality with a
 * single-threaded build and response to a stop. The walk is then compared with a brute-force scan
 * and run on tiny hand-made trees that pin down its visiting order.
 */
#include "geo/spatial/box_tree.h"

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "core/cook_stop.h"
#include "support/stop_requests.h"

namespace zv::geo::spatial {
namespace {

// A hierarchy over points on a line: an item is its coordinate, a node the
// interval of its items.
struct Node {
    double lo = 0;
    double hi = 0;
    // Start of the half-open range [first, first + count) in the builder's items; inner nodes
    // carry one as well as leaves.
    int32_t first = -1;
    // Zero marks a node that no step has written, which the layout test relies on.
    int32_t count = 0;
    // Negative in a leaf. Readers test `left` alone before following either child.
    int32_t left = -1;
    int32_t right = -1;
};

struct LineBuilder {
    // State handed down from a range to its halves; here it only counts the splits above a range.
    struct Range {
        int depth = 0;
    };
    static constexpr int32_t kParallelItems = 64;

    // The builder owns none of these vectors. They must outlive it and have their full size
    // beforehand, because leaf and join write by index and never grow them.
    std::vector<double>& items;
    std::vector<Node>& nodes;
    std::vector<int>& leafDepths;

    // Needs at least one item, since min_element over an empty range returns an end iterator that
    // must not be dereferenced. Items 5, 2, 9 over [0, 3) give lo 2, hi 9, first 0 and count 3.
    void leaf(int32_t node, int32_t begin, int32_t end, Range range) {
        Node& out = nodes[static_cast<size_t>(node)];
        out.lo = *std::min_element(items.begin() + begin, items.begin() + end);
        out.hi = *std::max_element(items.begin() + begin, items.begin() + end);
        out.first = begin;
        out.count = end - begin;
        leafDepths[static_cast<size_t>(node)] = range.depth;
    }
    std::pair<Range, Range> split(int32_t begin, int32_t mid, int32_t end, Range range) {
        // Partitions without fully sorting: nothing before `mid` is greater than the item at
        // `mid`, and nothing after it is smaller. Items equal to the median can end up in both
        // halves.
        std::nth_element(items.begin() + begin, items.begin() + mid, items.begin() + end);
        return {{range.depth + 1}, {range.depth + 1}};
    }
    // Reads the intervals of both children, so it may run only after both have been written. It
    // records no depth, which leaves an inner node's entry in leafDepths at -1.
    void join(int32_t node, int32_t begin, int32_t end, int32_t left, int32_t right) {
        Node& out = nodes[static_cast<size_t>(node)];
        // The values follow the declaration order of Node's fields, so reordering those fields
        // would silently change what is stored.
        out = {std::min(nodes[static_cast<size_t>(left)].lo, nodes[static_cast<size_t>(right)].lo),
               std::max(nodes[static_cast<size_t>(left)].hi, nodes[static_cast<size_t>(right)].hi),
               begin,
               end - begin,
               left,
               right};
    }
};

// The items are in the order the build left them, and node ranges index that order, not the
// caller's original one.
struct LineTree {
    std::vector<double> items;
    std::vector<Node> nodes;
    std::vector<int> leafDepths;
};

// Built with the thread's current stop unless given one.
template <Layout L>
LineTree buildLine(std::vector<double> items, const CookStop* stop = nullptr) {
    LineTree t{std::move(items), {}, {}};
    const auto n = static_cast<int32_t>(t.items.size());
    // The node array is sized exactly from the item count before the builder takes its references.
    t.nodes.assign(static_cast<size_t>(nodeCount(n)), Node{});
    t.leafDepths.assign(t.nodes.size(), -1);
    LineBuilder builder{t.items, t.nodes, t.leafDepths};
    if (stop) {
        buildTree<L>(builder, n, {}, *stop);
    } else {
        buildTree<L>(builder, n);
    }
    return t;
}

std::vector<double> randomLine(int n, uint32_t seed) {
    std::mt19937 rng(seed);
    // Draws whole numbers from a span about a third as wide as the item count, so larger lines
    // must contain duplicates: 3000 items share 1002 possible values. That exercises ties in
    // splits and searches.
    std::uniform_int_distribution<int> value(0, n / 3 + 1);
    std::vector<double> items(static_cast<size_t>(n));
    for (double& x : items) {
        x = value(rng);
    }
    return items;
}

// Checks node i over [begin, end) and its subtree; returns the nodes it spans.
int32_t checkSubtree(const LineTree& t, Layout layout, int32_t i, int32_t free, int32_t begin, int32_t end) {
    const Node& node = t.nodes[static_cast<size_t>(i)];
    EXPECT_EQ(node.first, begin) << i;
    EXPECT_EQ(node.count, end - begin) << i;
    if (end - begin <= kLeafItems) {
        EXPECT_LT(node.left, 0) << i;
        return 1;
    }
    // Rounds down, so the right half takes the odd item: nine items split into four and five.
    const int32_t mid = begin + (end - begin) / 2;
    const int32_t leftNodes = nodeCount(mid - begin);
    if (layout == Layout::Preorder) {
        // The left subtree directly follows its parent and the right one starts after it. With
        // nine items the left child is leaf 1, spanning one node, so the right child is 2.
        EXPECT_EQ(node.left, i + 1) << i;
        EXPECT_EQ(node.right, i + 1 + leftNodes) << i;
        return 1 + checkSubtree(t, layout, node.left, 0, begin, mid) +
               checkSubtree(t, layout, node.right, 0, mid, end);
    }
    EXPECT_EQ(node.left, free) << i;
    EXPECT_EQ(node.right, free + 1) << i;
    checkSubtree(t, layout, node.left, free + 2, begin, mid);
    // The pair uses two slots and the left root is already one of them, so the left subtree needs
    // leftNodes - 1 more. For nine items free is 1 and leftNodes is 1, so the right child's own
    // pair starts at 3.
    checkSubtree(t, layout, node.right, free + 1 + leftNodes, mid, end);
    return 1 + nodeCount(mid - begin) + nodeCount(end - mid);
}

TEST(SpatialBoxTreeNodeCount, FollowsTheHalvingRule) {
    // Nine items give 1 + 1 + 3 = 5 nodes, from a leaf of four and a range of five that splits
    // once more.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {4, 1}, {5, 3}, {8, 3}, {9, 5}, {16, 7}, {17, 9}};
    for (const auto& [n, nodes] : cases) {
        EXPECT_EQ(nodeCount(n), nodes) << n;
    }
    std::vector<int32_t> reference(5000);
    for (int n = 0; n < 5000; ++n) {
        // Filling upwards works because each entry needs only smaller ones; entry 5 reads entries
        // 2 and 3.
        reference[n] = n <= 4 ? 1 : 1 + reference[n / 2] + reference[n - n / 2];
        ASSERT_EQ(nodeCount(n), reference[n]) << n;
    }
}

TEST(SpatialBoxTree, LaysOutNodesInPreorderOrInPairs) {
    for (const Layout layout : {Layout::Preorder, Layout::Paired}) {
        for (const int n : {1, 4, 5, 9, 37, 300, 1000}) {
            const LineTree t = layout == Layout::Preorder ? buildLine<Layout::Preorder>(randomLine(n, n))
                                                          : buildLine<Layout::Paired>(randomLine(n, n));
            // The root is node 0 and the first free slot is 1. The spanned total must match the
            // allocated size, so no slot is left over.
            EXPECT_EQ(checkSubtree(t, layout, 0, 1, 0, n), static_cast<int32_t>(t.nodes.size())) << n;
            // Every node is written once, every leaf sits where its range puts it.
            for (size_t i = 0; i < t.nodes.size(); ++i) {
                EXPECT_GT(t.nodes[i].count, 0) << n << " node " << i;
            }
        }
    }
}

TEST(SpatialBoxTree, SplitsAtTheMedianAndTheParallelBuildGivesTheSerialTree) {
    const std::vector<double> items = randomLine(3000, 7);
    const LineTree t = buildLine<Layout::Paired>(items);
    for (const Node& node : t.nodes) {
        if (node.left < 0) {
            continue;
        }
        const Node& l = t.nodes[static_cast<size_t>(node.left)];
        const Node& r = t.nodes[static_cast<size_t>(node.right)];
        EXPECT_EQ(l.count, node.count / 2);
        // Equality is allowed because copies of the median may lie on both sides of the split.
        EXPECT_LE(l.hi, r.lo);
        EXPECT_EQ(node.lo, std::min(l.lo, r.lo));
        EXPECT_EQ(node.hi, std::max(l.hi, r.hi));
    }
    // The build permutes its items, so sorting both copies shows that none was lost or repeated.
    std::vector<double> sorted = t.items;
    std::vector<double> expected = items;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    LineTree serial;
    // An arena with a concurrency of one leaves no second thread to share the work. The item order
    // can still match exactly, since the halves are disjoint and each split depends only on its
    // own range.
    tbb::task_arena(1).execute([&] { serial = buildLine<Layout::Paired>(items); });
    EXPECT_EQ(serial.items, t.items);
    ASSERT_EQ(serial.nodes.size(), t.nodes.size());
    for (size_t i = 0; i < t.nodes.size(); ++i) {
        EXPECT_TRUE(serial.nodes[i].first == t.nodes[i].first && serial.nodes[i].left == t.nodes[i].left &&
                    serial.nodes[i].lo == t.nodes[i].lo && serial.nodes[i].hi == t.nodes[i].hi)
            << i;
    }
    // Each half receives the state its range's split gave it: the leaf's depth.
    std::vector<std::pair<int32_t, int>> stack{{0, 0}};
    // Depths are recounted from the root with an explicit stack and compared at leaves only, where
    // the builder recorded them.
    while (!stack.empty()) {
        const auto [i, depth] = stack.back();
        stack.pop_back();
        const Node& node = t.nodes[static_cast<size_t>(i)];
        if (node.left < 0) {
            EXPECT_EQ(t.leafDepths[static_cast<size_t>(i)], depth) << i;
            continue;
        }
        stack.push_back({node.left, depth + 1});
        stack.push_back({node.right, depth + 1});
    }
}

// A range of a stretch of items or more looks at the stop before its split:
// the stop given, else the thread's current one. A smaller build never asks.
TEST(SpatialBoxTree, ARequestedStopEndsALargeBuild) {
    const std::vector<double> items = randomLine(40000, 13);
    const zv::test::StopAfterPolls asked(0);
    const CookStop stop = asked.stop();
    EXPECT_TRUE(zv::test::stopsInterrupted([&] { buildLine<Layout::Paired>(items, &stop); }));
    EXPECT_TRUE(zv::test::stopsInterrupted([&] {
        // The scope ends with this lambda, so it does not cover the build of `plain` further down.
        const CookStopScope current(stop);
        buildLine<Layout::Preorder>(items);
    }));
    // The same stop is passed again, yet 16000 items must finish: the two sizes bracket the
    // stretch at which a range starts to look.
    EXPECT_FALSE(
        zv::test::stopsInterrupted([&] { buildLine<Layout::Paired>(randomLine(16000, 13), &stop); }));

    const zv::test::StopAfterPolls never(1 << 30);
    const CookStop unrequested = never.stop();
    const LineTree plain = buildLine<Layout::Paired>(items);
    // Looking at a stop that is not requested must leave the tree identical to the plain build.
    const LineTree looked = buildLine<Layout::Paired>(items, &unrequested);
    EXPECT_EQ(looked.items, plain.items);
    ASSERT_EQ(looked.nodes.size(), plain.nodes.size());
    for (size_t i = 0; i < plain.nodes.size(); ++i) {
        EXPECT_TRUE(looked.nodes[i].first == plain.nodes[i].first &&
                    looked.nodes[i].left == plain.nodes[i].left && looked.nodes[i].lo == plain.nodes[i].lo &&
                    looked.nodes[i].hi == plain.nodes[i].hi)
            << i;
    }
}

// Squared distance from q to the node's interval, zero inside it: for [2, 5], q = 7 gives 4 and q
// = 3 gives 0. No item in the node can be nearer, so skipping nodes by this value cannot lose the
// nearest one.
double intervalDistance2(const Node& node, double q) {
    const double gap = q < node.lo ? node.lo - q : (q > node.hi ? q - node.hi : 0.0);
    return gap * gap;
}

TEST(SpatialBoxTree, NearestFirstWalkFindsTheBruteForceNearestWithIndexTies) {
    const LineTree t = buildLine<Layout::Preorder>(randomLine(2000, 11));
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> query(-50.0, 800.0);
    for (int trial = 0; trial < 200; ++trial) {
        // Every fourth query lies midway between two whole numbers, so neighbours tie: 10.5 is
        // equally far from 10 and 11.
        const double q = trial % 4 == 0 ? std::floor(query(rng)) + 0.5 : query(rng);
        double best = std::numeric_limits<double>::infinity();
        int32_t found = -1;
        int leaves = 0;
        // The bound callback returns the current `best`, which shrinks as leaves are scanned, so
        // later nodes can be skipped.
        walkNearestFirst(
            [&](int32_t i, int32_t& left, int32_t& right) {
                left = t.nodes[static_cast<size_t>(i)].left;
                right = t.nodes[static_cast<size_t>(i)].right;
                return left >= 0;
            },
            [&](int32_t i) { return intervalDistance2(t.nodes[static_cast<size_t>(i)], q); },
            [&] { return best; },
            [&](int32_t i) {
                ++leaves;
                const Node& node = t.nodes[static_cast<size_t>(i)];
                for (int32_t k = node.first; k < node.first + node.count; ++k) {
                    const double d =
                        (t.items[static_cast<size_t>(k)] - q) * (t.items[static_cast<size_t>(k)] - q);
                    // On equal distance the lower index wins, whatever order the leaves come in.
                    // This needs the walk to enter nodes lying exactly at the bound too.
                    if (d < best || (d == best && k < found)) {
                        best = d;
                        found = k;
                    }
                }
            });
        double bruteBest = std::numeric_limits<double>::infinity();
        int32_t brute = -1;
        for (int32_t k = 0; k < static_cast<int32_t>(t.items.size()); ++k) {
            const double d = (t.items[static_cast<size_t>(k)] - q) * (t.items[static_cast<size_t>(k)] - q);
            // The strict comparison keeps the first of equal items, the same lowest-index rule,
            // and both searches index the reordered items.
            if (d < bruteBest) {
                bruteBest = d;
                brute = k;
            }
        }
        ASSERT_EQ(found, brute) << q;
        // Halving 2000 items nine times gives 512 leaves of three or four items, so a count under
        // 40 shows that most are skipped.
        EXPECT_LT(leaves, 40) << q;
    }
}

TEST(SpatialBoxTree, NearestFirstWalkTakesTheNearerChildFirstAndTheRightOneOnATie) {
    // Root 0 with children 1 and 2, both leaves; distances chosen per case.
    struct Case {
        double left;
        double right;
        std::vector<int32_t> order;
    };
    const Case cases[] = {{1.0, 2.0, {1, 2}}, {2.0, 1.0, {2, 1}}, {1.0, 1.0, {2, 1}}};
    for (const Case& c : cases) {
        std::vector<int32_t> visited;
        walkNearestFirst(
            [](int32_t i, int32_t& left, int32_t& right) {
                left = 1;
                right = 2;
                // The return value alone tells an inner node from a leaf; the child indices are
                // filled in for leaves as well.
                return i == 0;
            },
            [&](int32_t i) { return i == 0 ? 0.0 : (i == 1 ? c.left : c.right); },
            [] { return std::numeric_limits<double>::infinity(); }, [&](int32_t i) { visited.push_back(i); });
        EXPECT_EQ(visited, c.order) << c.left << " " << c.right;
    }
    // A node farther than the bound when its turn comes is passed over.
    std::vector<int32_t> visited;
    double bound = std::numeric_limits<double>::infinity();
    walkNearestFirst(
        [](int32_t i, int32_t& left, int32_t& right) {
            left = 1;
            right = 2;
            return i == 0;
        },
        [](int32_t i) { return i == 0 ? 0.0 : (i == 1 ? 1.0 : 3.0); }, [&] { return bound; },
        [&](int32_t i) {
            visited.push_back(i);
            // Visiting node 1 lowers the bound to 2, so node 2 at distance 3 is skipped although
            // the bound was still infinite when the walk began.
            bound = 2.0;
        });
    EXPECT_EQ(visited, (std::vector<int32_t>{1}));
}

}  // namespace
}  // namespace zv::geo::spatial
