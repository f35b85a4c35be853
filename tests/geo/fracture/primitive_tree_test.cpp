/*
 * These tests cover the box tree that spares a cut from testing primitives one by one. boxSide
 * places one box against one plane, buildPrimitiveTree sorts finite boxes into nodes and lists the
 * others as loose, and walkPrimitiveTree reports ranges of the tree's order as kept or rejected.
 * The build is checked for its layout and for giving equal results on one thread and on many. The
 * walk is checked against a plain loop that classifies each box by itself.
 */
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "geo/fracture/primitive_tree.h"
#include "support/stop_requests.h"

namespace zv::geo::fracture {
namespace {

// Scales the normal to length one but not the offset, so the offset is the plane's distance from
// the origin along the normal. The normal must not be zero.
CutPlane unitPlane(double nx, double ny, double nz, double offset) {
    const double l = std::sqrt(nx * nx + ny * ny + nz * nz);
    return {{nx / l, ny / l, nz / l}, offset, 0};
}

TEST(PrimitiveTree, BoxSide) {
    // A box is its three lowest coordinates followed by its three highest. Side is -1 below the
    // plane, 1 above it and 0 when the box is too close or crosses.
    struct Case {
        const char* what;
        std::vector<double> box;
        CutPlane plane;
        int side;
    };
    // The margin is 0.1. The top corner of the unit box lies at 3 / sqrt(3), about 1.732, along
    // the diagonal. Against 1.9 it stays 0.168 below, which is clear of the margin, while against
    // 1.8 the gap of 0.068 is too small. With a plane that is not a number, neither side can be
    // shown and the answer is 0.
    const Case cases[] = {
        {"below", {0, 0, 0, 1, 1, 1}, unitPlane(1, 0, 0, 2), -1},
        {"above", {3, 0, 0, 4, 1, 1}, unitPlane(1, 0, 0, 2), 1},
        {"across", {0, 0, 0, 4, 1, 1}, unitPlane(1, 0, 0, 2), 0},
        {"touching from below", {0, 0, 0, 2, 1, 1}, unitPlane(1, 0, 0, 2), 0},
        {"within the margin above", {2.05, 0, 0, 3, 1, 1}, unitPlane(1, 0, 0, 2), 0},
        {"diagonal below", {0, 0, 0, 1, 1, 1}, unitPlane(1, 1, 1, 1.9), -1},
        {"diagonal within the margin", {0, 0, 0, 1, 1, 1}, unitPlane(1, 1, 1, 1.8), 0},
        {"diagonal corner across", {0, 0, 0, 1, 1, 1}, unitPlane(1, 1, 1, 1.7), 0},
        {"negative normal above", {-3, 0, 0, -2, 1, 1}, unitPlane(-1, 0, 0, 1), 1},
        {"not a number", {0, 0, 0, 1, 1, 1}, CutPlane{{NAN, 0, 0}, 2, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(boxSide(c.box.data(), c.plane, 0.1), c.side);
    }
}

// Boxes of varied size over [-5, 5]^3 and a few without a finite box.
std::vector<double> randomBoxes(uint32_t seed, int count) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> at(-5, 5);
    std::uniform_real_distribution<double> size(0, 1.5);
    std::vector<double> boxes;
    for (int k = 0; k < count; ++k) {
        double box[6];
        for (int a = 0; a < 3; ++a) {
            box[a] = at(rng);
            // Every seventh box shrinks to a single point. For the others the added size is not
            // negative, so the highest corner never lies under the lowest.
            box[a + 3] = box[a] + (k % 7 == 0 ? 0 : size(rng));
        }
        boxes.insert(boxes.end(), box, box + 6);
    }
    return boxes;
}

TEST(PrimitiveTree, HoldsEveryFiniteBoxOnceAndListsTheRestLoose) {
    std::vector<double> boxes = randomBoxes(3, 200);
    // Each of these is spoiled in its own way below: 5 has a coordinate that is not a number, 17
    // is inside out with infinite bounds, 18 has one infinite side, and 99 ends before it begins
    // on one axis.
    const std::vector<int32_t> loose = {5, 17, 18, 99};
    boxes[6 * 5] = NAN;
    std::fill(boxes.begin() + 6 * 17, boxes.begin() + 6 * 17 + 3, INFINITY);
    std::fill(boxes.begin() + 6 * 17 + 3, boxes.begin() + 6 * 18, -INFINITY);
    boxes[6 * 18 + 4] = INFINITY;
    boxes[6 * 99 + 3] = boxes[6 * 99] - 1;
    PrimitiveTree tree;
    buildPrimitiveTree(boxes.data(), 200, tree);
    EXPECT_EQ(std::vector<int32_t>(tree.loose.begin(), tree.loose.end()), loose);
    // Order and loose together, once sorted, must read 0 to 199. A primitive that was lost or held
    // twice would shift the sequence.
    std::vector<int32_t> all(tree.order.begin(), tree.order.end());
    all.insert(all.end(), loose.begin(), loose.end());
    std::sort(all.begin(), all.end());
    for (int32_t k = 0; k < 200; ++k) {
        EXPECT_EQ(all[static_cast<size_t>(k)], k);
    }
    // Reach is the largest absolute coordinate among the held boxes. The loose ones stay out, or
    // the infinite ones would make it useless. Taking a maximum rounds nothing, so exact
    // comparison is right.
    double reach = 0;
    for (int32_t k : tree.order) {
        for (int c = 0; c < 6; ++c) {
            reach = std::max(reach, std::fabs(boxes[static_cast<size_t>(6 * k + c)]));
        }
    }
    EXPECT_EQ(tree.reach, reach);

    PrimitiveTree none;
    // The one box given is the one that is not a number, so the tree ends up without nodes and
    // with a reach of 0.
    buildPrimitiveTree(boxes.data() + 6 * 5, 1, none);
    EXPECT_TRUE(none.nodes.empty());
    EXPECT_EQ(none.reach, 0);
}

// Walks the subtree at index: every node once, each inner node's halves
// side by side and its box their union, leaves of at most four.
int32_t checkSubtree(const PrimitiveTree& tree, int32_t index) {
    const PrimitiveTreeNode& node = tree.nodes[static_cast<size_t>(index)];
    // A negative second marks a leaf. An inner node stores its second child there, while its first
    // child needs no index because it comes directly after the node.
    if (node.second < 0) {
        EXPECT_LE(node.count, 4);
        return 1;
    }
    const PrimitiveTreeNode& first = tree.nodes[static_cast<size_t>(index + 1)];
    const PrimitiveTreeNode& second = tree.nodes[static_cast<size_t>(node.second)];
    EXPECT_EQ(first.first, node.first);
    // An odd count leaves the extra box in the second half: nine split into four and five.
    EXPECT_EQ(first.count, node.count / 2);
    EXPECT_EQ(second.first, node.first + first.count);
    EXPECT_EQ(second.count, node.count - first.count);
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(node.box[a], std::min(first.box[a], second.box[a]));
        EXPECT_EQ(node.box[a + 3], std::max(first.box[a + 3], second.box[a + 3]));
    }
    // The return value is the number of nodes in the subtree, which tells where the second half
    // must start. If the four of nine boxes form one leaf, left is 1 and second must be index + 2.
    const int32_t left = checkSubtree(tree, index + 1);
    EXPECT_EQ(node.second, index + 1 + left);
    return 1 + left + checkSubtree(tree, node.second);
}

TEST(PrimitiveTree, LaysOutTheSameNodesOnOneThreadAsOnAll) {
    // The counts lie on both sides of the leaf limit of four, then grow to thousands so that the
    // build has enough work to share among threads.
    for (const int count : {1, 4, 5, 9, 37, 2048, 4099, 9001}) {
        SCOPED_TRACE(count);
        const std::vector<double> boxes = randomBoxes(11, count);
        PrimitiveTree all;
        buildPrimitiveTree(boxes.data(), count, all);
        PrimitiveTree one;
        {
            // The limit holds while this object lives. The braces end it before the next count,
            // whose first build must use all threads again.
            const tbb::global_control single(tbb::global_control::max_allowed_parallelism, 1);
            buildPrimitiveTree(boxes.data(), count, one);
        }
        ASSERT_FALSE(all.nodes.empty());
        // The walk must reach as many nodes as are stored, so none lies outside the tree.
        EXPECT_EQ(checkSubtree(all, 0), static_cast<int32_t>(all.nodes.size()));
        EXPECT_EQ(all.nodes.front().count, static_cast<int32_t>(all.order.size()));
        EXPECT_EQ(all.order, one.order);
        EXPECT_EQ(all.orderedBoxes, one.orderedBoxes);
        ASSERT_EQ(all.nodes.size(), one.nodes.size());
        for (size_t k = 0; k < all.nodes.size(); ++k) {
            const PrimitiveTreeNode& a = all.nodes[k];
            const PrimitiveTreeNode& b = one.nodes[k];
            // Boxes are compared exactly, since sharing the work among threads must not change any
            // rounding.
            EXPECT_TRUE(std::equal(a.box, a.box + 6, b.box) && a.first == b.first && a.count == b.count &&
                        a.second == b.second)
                << k;
        }
    }
}

// Per box, by itself: the first plane it is not wholly inside of and its
// side there (-1 when inside every plane).
std::pair<int32_t, int> classify(const double* box, const std::vector<CutPlane>& planes, double margin) {
    // Being wholly inside means side -1, so a box that merely touches a plane stops the search
    // just as one beyond it does.
    for (size_t p = 0; p < planes.size(); ++p) {
        const int side = boxSide(box, planes[p], margin);
        if (side >= 0) {
            return {static_cast<int32_t>(p), side};
        }
    }
    return {static_cast<int32_t>(planes.size()), -1};
}

TEST(PrimitiveTree, WalkAgreesWithEachBoxAlone) {
    const std::vector<double> boxes = randomBoxes(11, 500);
    PrimitiveTree tree;
    buildPrimitiveTree(boxes.data(), 500, tree);
    std::mt19937 rng(7);
    std::normal_distribution<double> g(0, 1);
    std::uniform_real_distribution<double> u(-4, 4);
    TrackedVector<int64_t> stack;
    // Lowest corner, then highest, of the region that the odd trials restrict the walk to.
    const double within[6] = {-2, -1, -3, 2, 4, 1};
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<CutPlane> planes;
        for (int p = 0; p < 1 + trial % 9; ++p) {
            planes.push_back(unitPlane(g(rng), g(rng), g(rng), u(rng)));
        }
        const std::vector<double> margins(planes.size(), 0.05);
        const bool cull = trial % 2 == 1;
        // Per primitive: 0 not visited, 1 kept (at keptAt), 2 + plane
        // rejected.
        std::vector<int32_t> seen(500, 0);
        std::vector<int32_t> keptAt(500, -1);
        int32_t visits = 0;
        walkPrimitiveTree(
            tree, boxes.data(), planes.data(), margins.data(), static_cast<int32_t>(planes.size()),
            cull ? within : nullptr, stack,
            [&](int32_t first, int32_t count, int32_t plane) {
                // The range counts positions in tree.order, so the primitive number has to be
                // looked up before it can be used.
                for (int32_t i = first; i < first + count; ++i) {
                    const int32_t k = tree.order[static_cast<size_t>(i)];
                    seen[static_cast<size_t>(k)] = 1;
                    keptAt[static_cast<size_t>(k)] = plane;
                    // Counts every report. Comparing it with the number of distinct primitives
                    // below exposes one that was reported twice.
                    ++visits;
                }
            },
            [&](int32_t first, int32_t count, int32_t plane) {
                for (int32_t i = first; i < first + count; ++i) {
                    seen[static_cast<size_t>(tree.order[static_cast<size_t>(i)])] = 2 + plane;
                    ++visits;
                }
            });
        int32_t visited = 0;
        for (int32_t k = 0; k < 500; ++k) {
            const double* box = boxes.data() + 6 * k;
            bool misses = false;
            for (int a = 0; a < 3; ++a) {
                // A box that just touches the region does not miss it, so the walk has to report
                // it.
                misses = misses || box[a] > within[a + 3] || box[a + 3] < within[a];
            }
            const auto [plane, side] = classify(box, planes, 0.05);
            // Rejection needs a box beyond its first undecided plane. A box that crosses that
            // plane, or is inside them all, is kept.
            const int32_t expected = side > 0 ? 2 + plane : 1;
            const int32_t got = seen[static_cast<size_t>(k)];
            // A box missing within may still come with its node's range.
            if (cull && misses) {
                EXPECT_TRUE(got == 0 || got == expected) << "primitive " << k;
            } else {
                EXPECT_EQ(got, expected) << "primitive " << k;
            }
            if (got == 1) {
                // The plane given with a kept range is where cutting has to start, as the planes
                // before it leave the box wholly inside. For a box inside them all it is the plane
                // count.
                EXPECT_EQ(keptAt[static_cast<size_t>(k)], plane) << "primitive " << k;
            }
            visited += got != 0 ? 1 : 0;
        }
        EXPECT_EQ(visits, visited);
    }
}

// The lists and the build look at the stop; one never requested changes
// nothing.
TEST(PrimitiveTree, ARequestedStopEndsTheBuild) {
    const std::vector<double> boxes = randomBoxes(5, 40000);
    PrimitiveTree tree;
    const zv::test::StopAfterPolls asked(0);
    EXPECT_TRUE(
        zv::test::stopsInterrupted([&] { buildPrimitiveTree(boxes.data(), 40000, tree, asked.stop()); }));
    PrimitiveTree plain;
    buildPrimitiveTree(boxes.data(), 40000, plain);
    const zv::test::StopAfterPolls never(1 << 30);
    // Builds into the tree that the stopped build left behind, so leftovers from that build must
    // not show in the result.
    buildPrimitiveTree(boxes.data(), 40000, tree, never.stop());
    EXPECT_EQ(std::vector<int32_t>(tree.order.begin(), tree.order.end()),
              std::vector<int32_t>(plain.order.begin(), plain.order.end()));
    EXPECT_EQ(std::vector<double>(tree.orderedBoxes.begin(), tree.orderedBoxes.end()),
              std::vector<double>(plain.orderedBoxes.begin(), plain.orderedBoxes.end()));
}

}  // namespace
}  // namespace zv::geo::fracture
