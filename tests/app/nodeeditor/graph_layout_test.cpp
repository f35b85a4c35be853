#include "nodeeditor/graph_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>

#include "nodeeditor/graph_layout_rows.h"

namespace {

using graphlayout::ComponentState;
using graphlayout::Edge;
using graphlayout::Node;
using graphlayout::Params;
using graphlayout::Point;

const Params layoutParams{90, 40, 16, 80};

// A box like the editor's: 100 wide with its name to the right, ports centred above and below.
Node box(double x, double y, std::vector<double> inPorts = {50}, std::vector<double> outPorts = {50}) {
    Node node;
    node.left = -20;
    node.right = 120;
    node.inPortX = std::move(inPorts);
    node.outPortX = std::move(outPorts);
    node.inPortY = -8.5;
    node.outPortY = 42.5;
    node.x = x;
    node.y = y;
    return node;
}

// Every node as one component, as layout hands a component to its phases.
ComponentState wholeState(const std::vector<Node>& nodes) {
    ComponentState state{nodes, {}, layoutParams, {}, {}, {}, {}, {}, {}};
    state.members.resize(nodes.size());
    std::iota(state.members.begin(), state.members.end(), 0);
    state.localIndex = state.members;
    return state;
}

void runUpToOrdering(ComponentState& state, const std::vector<Edge>& edges) {
    std::vector<int> all(edges.size());
    std::iota(all.begin(), all.end(), 0);
    graphlayout::breakCycles(state, edges, all);
    graphlayout::assignLayers(state);
    graphlayout::addLayerNodes(state);
    graphlayout::initialOrder(state);
    graphlayout::reduceCrossings(state);
}

struct LayoutCase {
    std::string name;
    std::vector<Node> nodes;
    std::vector<Edge> edges;
    std::vector<Point> expected;
};

TEST(GraphLayout, SmallNetworksGetTheirPositions) {
    const LayoutCase cases[] = {
        {"empty", {}, {}, {}},
        {"single node starts its box at 0", {box(300, 200)}, {}, {{20, 0}}},
        {"unconnected nodes side by side in x order", {box(500, 0), box(100, 0)}, {}, {{240, 0}, {20, 0}}},
        {"chain straight down",
         {box(0, 0), box(0, 50), box(0, 100)},
         {{0, 0, 1, 0}, {1, 0, 2, 0}},
         {{20, 0}, {20, 90}, {20, 180}}},
        {"chain through offset ports stays vertical",
         {box(0, 0), box(0, 50, {30}, {70}), box(0, 100)},
         {{0, 0, 1, 0}, {1, 0, 2, 0}},
         {{20, 0}, {40, 90}, {60, 180}}},
        {"cycle puts the upper node first",
         {box(0, 50), box(0, 10)},
         {{0, 0, 1, 0}, {1, 0, 0, 0}},
         {{20, 90}, {20, 0}}},
        {"cycle at equal height puts the lower index first",
         {box(0, 0), box(0, 0)},
         {{0, 0, 1, 0}, {1, 0, 0, 0}},
         {{20, 0}, {20, 90}}},
        {"self-loops and out-of-range ends are ignored",
         {box(0, 0), box(300, 0)},
         {{0, 0, 0, 0}, {0, 0, 2, 0}, {-1, 0, 1, 0}, {1, 0, 1, 0}},
         {{20, 0}, {240, 0}}},
        {"equal means keep the order of the representatives",
         {box(0, 0), box(0, 0), box(0, 0), box(0, 0)},
         {{0, 0, 3, 0}, {2, 0, 1, 0}},
         {{240, 0}, {20, 90}, {20, 0}, {240, 90}}},
        {"port index outside the list counts as offset 0",
         {box(0, 0), box(0, 50, {30}, {70})},
         {{0, 5, 1, 0}},
         {{50, 0}, {20, 90}}},
        // The chain's wires stay vertical, and the wire that skips two layers passes right
        // of the middle nodes, 16 clear of their boxes.
        {"wire skipping two layers",
         {box(0, 0), box(0, 90), box(0, 180), box(0, 270)},
         {{0, 0, 1, 0}, {1, 0, 2, 0}, {2, 0, 3, 0}, {0, 0, 3, 0}},
         {{108, 0}, {20, 90}, {20, 180}, {108, 270}}},
    };
    for (const LayoutCase& c : cases) {
        const std::vector<Point> points = graphlayout::layout(c.nodes, c.edges, layoutParams);
        ASSERT_EQ(points.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x, c.expected[i].x, 1e-3) << c.name << " node " << i;
            EXPECT_NEAR(points[i].y, c.expected[i].y, 1e-9) << c.name << " node " << i;
        }
    }
}

TEST(GraphLayout, SourceSitsInTheLayerAboveItsOnlySuccessor) {
    const std::vector<Node> nodes = {box(0, 0), box(0, 1), box(0, 2), box(0, 3), box(400, 0)};
    const std::vector<Point> points =
        graphlayout::layout(nodes, {{0, 0, 1, 0}, {1, 0, 2, 0}, {2, 0, 3, 0}, {4, 0, 3, 0}}, layoutParams);
    EXPECT_EQ(points[4].y, 180);
    EXPECT_EQ(points[0].y, 0);
    EXPECT_EQ(points[3].y, 270);
}

TEST(GraphLayout, WireOverThreeLayersGetsTwoDummiesAndOneLayerSegments) {
    const std::vector<Node> nodes = {box(0, 0), box(0, 90), box(0, 180), box(0, 270)};
    ComponentState state = wholeState(nodes);
    runUpToOrdering(state, {{0, 0, 1, 0}, {1, 0, 2, 0}, {2, 0, 3, 0}, {0, 0, 3, 0}});
    ASSERT_EQ(state.nodes.size(), 6u);
    EXPECT_EQ(state.nodes[4].node, -1);
    EXPECT_EQ(state.nodes[4].layer, 1);
    EXPECT_EQ(state.nodes[5].layer, 2);
    EXPECT_EQ(state.nodes[4].edge, 3);
    EXPECT_EQ(state.segments.size(), 6u);
    for (const graphlayout::Segment& segment : state.segments) {
        EXPECT_EQ(state.nodes[static_cast<size_t>(segment.to)].layer,
                  state.nodes[static_cast<size_t>(segment.from)].layer + 1);
    }
    // The chain a -> d1 -> d2 -> d carries the port offsets only at its real ends.
    const graphlayout::Segment& first = state.segments[static_cast<size_t>(state.nodes[0].outSegments[1])];
    EXPECT_EQ(first.to, 4);
    EXPECT_EQ(first.fromPortX, 50);
    EXPECT_EQ(first.toPortX, 0);
    EXPECT_EQ(state.nodes[4].outSegments.size(), 1u);
    EXPECT_EQ(state.nodes[5].inSegments.size(), 1u);
    EXPECT_EQ(graphlayout::countCrossings(state), 0);
}

TEST(GraphLayout, DummiesFurthestLeftShiftTheWholeResult) {
    // The skipping wire leaves a's left edge and enters d's left edge, left of the chain:
    // its dummy boxes reach 2 further left than any real box.
    auto edgeBox = [](double x, double y, std::vector<double> in, std::vector<double> out) {
        Node node = box(x, y, std::move(in), std::move(out));
        node.left = 0;
        node.right = 100;
        return node;
    };
    const std::vector<Node> nodes = {edgeBox(0, 0, {50}, {0, 100}), edgeBox(300, 90, {50}, {50}),
                                     edgeBox(300, 180, {50}, {50}), edgeBox(0, 270, {0, 100}, {50})};
    const std::vector<Edge> edges = {{0, 1, 1, 0}, {1, 0, 2, 0}, {2, 0, 3, 1}, {0, 0, 3, 0}};
    const std::vector<Point> points = graphlayout::layout(nodes, edges, layoutParams);
    double leftmost = points[0].x;
    for (const Point& point : points) {
        leftmost = std::min(leftmost, point.x);
    }
    EXPECT_NEAR(leftmost, 0, 1e-9);

    ComponentState state = wholeState(nodes);
    runUpToOrdering(state, edges);
    graphlayout::assignX(state);
    double realLeft = std::numeric_limits<double>::infinity();
    double dummyLeft = realLeft;
    for (const graphlayout::LayerNode& node : state.nodes) {
        double& least = node.node >= 0 ? realLeft : dummyLeft;
        least = std::min(least, node.x + node.left);
    }
    EXPECT_LT(dummyLeft, realLeft);
}

TEST(GraphLayout, DummiesFollowTheirWireExceptOnReversedEdges) {
    // A chain a -> b -> c -> d, a wire from a's right output to d's left input and a wire
    // back from d's right output to a's left input; both long wires have ends apart.
    const std::vector<Node> nodes = {box(0, 0, {10}, {50, 100}), box(0, 90), box(0, 180),
                                     box(0, 270, {0, 50}, {90})};
    ComponentState state = wholeState(nodes);
    runUpToOrdering(state, {{0, 0, 1, 0}, {1, 0, 2, 0}, {2, 0, 3, 1}, {0, 1, 3, 0}, {3, 0, 0, 0}});
    graphlayout::assignX(state);
    int forward = 0;
    int reversed = 0;
    for (const graphlayout::LayerNode& node : state.nodes) {
        if (node.node >= 0) {
            continue;
        }
        if (state.edges[static_cast<size_t>(node.edge)].reversed) {
            ++reversed;
            EXPECT_EQ(node.left, -2);
            EXPECT_EQ(node.right, 2);
        } else {
            ++forward;
            EXPECT_GT(node.right, 2) << "covers its wire's sweep through the row";
            EXPECT_EQ(node.left, -node.right);
        }
    }
    EXPECT_EQ(forward, 2);
    EXPECT_EQ(reversed, 2);
}

TEST(GraphLayout, EqualWidthsTakeTheFirstCandidate) {
    // Two boxes in one layer: every candidate packs them 180 apart; the first keeps a at 0.
    const std::vector<Node> nodes = {box(0, 0), box(0, 0)};
    ComponentState state = wholeState(nodes);
    runUpToOrdering(state, {});
    ASSERT_EQ(state.layers.size(), 1u);
    graphlayout::assignX(state);
    EXPECT_EQ(state.nodes[0].x, 0);
    EXPECT_EQ(state.nodes[1].x, 180);
}

TEST(GraphLayout, SingleNodeComponentIsAtZero) {
    const std::vector<Node> nodes = {box(250, 40)};
    ComponentState state = wholeState(nodes);
    runUpToOrdering(state, {});
    graphlayout::assignX(state);
    EXPECT_EQ(state.nodes[0].x, 0);
}

graphlayout::RowItem realItem(double x) {
    return {{0}, x, -20, 120, x + 50, 1, true};
}

graphlayout::RowItem bundleItem(double left, double right) {
    return {{1}, left + 2, -2, right - left - 2, (left + right) / 2, 1000, false};
}

TEST(GraphLayoutRows, SqueezedNodeLeavesTowardTheCheaperSideAndKeepsGoing) {
    struct SlotCase {
        std::string name;
        std::vector<graphlayout::RowItem> bundles;
        double x;
        int expectedSlot;
    };
    // A box of 140 never fits in the 100 between two bundles.
    const SlotCase cases[] = {
        // Leaving right costs 156 - x, leaving left x + 136: equal at x = 10.
        {"cheaper left", {bundleItem(0, 10), bundleItem(110, 120)}, -30, 0},
        {"cheaper right", {bundleItem(0, 10), bundleItem(110, 120)}, 40, 2},
        {"tie goes left", {bundleItem(0, 10), bundleItem(110, 120)}, 10, 0},
        {"room enough stays", {bundleItem(0, 10), bundleItem(300, 310)}, 70, 1},
        // Going right from slot 1 it meets the equally narrow slot 2 and passes on to 3,
        // though going back left would be cheaper there.
        {"continues right", {bundleItem(0, 10), bundleItem(110, 120), bundleItem(220, 230)}, 40, 3},
        {"continues left", {bundleItem(0, 10), bundleItem(110, 120), bundleItem(220, 230)}, 100, 0},
    };
    for (const SlotCase& c : cases) {
        const std::vector<int> slots = graphlayout::assignSlots({realItem(c.x)}, c.bundles, layoutParams);
        ASSERT_EQ(slots.size(), 1u) << c.name;
        EXPECT_EQ(slots[0], c.expectedSlot) << c.name;
    }
}

TEST(GraphLayoutRows, WiresCloserThanTheWidestNodeWithItsGapsBundle) {
    // Wire boxes of 4 at 0, 150 and 400: the first two are 146 apart, the last 246 further.
    const std::vector<graphlayout::LayerNode> nodes(3);
    const std::vector<double> target = {0, 150, 400};
    const std::vector<graphlayout::RowItem> bundles =
        graphlayout::formBundles(nodes, {0, 1, 2}, target, 140, layoutParams);
    ASSERT_EQ(bundles.size(), 2u);
    EXPECT_EQ(bundles[0].members, (std::vector<int>{0, 1}));
    EXPECT_EQ(bundles[0].x, 0);
    EXPECT_EQ(bundles[0].left, -2);
    EXPECT_EQ(bundles[0].right, 152);
    EXPECT_EQ(bundles[0].center, 75);
    EXPECT_EQ(bundles[0].weight, 1000);
    EXPECT_FALSE(bundles[0].real);
    EXPECT_EQ(bundles[1].members, (std::vector<int>{2}));
    EXPECT_EQ(bundles[1].x, 400);
    // With a row whose widest node is 100, a node fits between the first two.
    EXPECT_EQ(graphlayout::formBundles(nodes, {0, 1, 2}, target, 100, layoutParams).size(), 3u);
}

TEST(GraphLayoutRows, AWideWireReachingBackJoinsTheBundlesItComesNear) {
    struct ReachCase {
        std::string name;
        double lastHalfWidth;
        std::vector<std::vector<int>> members;
    };
    // Dummies at 0, 200 and 260; with the widest node 100 the join distance is 132.
    const ReachCase cases[] = {
        {"narrow stays apart", 2, {{0}, {1, 2}}},
        {"reaches the middle one only", 100, {{0}, {1, 2}}},
        {"comes within the join distance of the first", 140, {{0, 1, 2}}},
        {"overlaps the first", 300, {{0, 1, 2}}},
    };
    for (const ReachCase& c : cases) {
        std::vector<graphlayout::LayerNode> nodes(3);
        nodes[2].left = -c.lastHalfWidth;
        nodes[2].right = c.lastHalfWidth;
        const std::vector<double> target = {0, 200, 260};
        const std::vector<graphlayout::RowItem> bundles =
            graphlayout::formBundles(nodes, {0, 1, 2}, target, 100, layoutParams);
        ASSERT_EQ(bundles.size(), c.members.size()) << c.name;
        for (size_t b = 0; b < bundles.size(); ++b) {
            const graphlayout::RowItem& bundle = bundles[b];
            EXPECT_EQ(bundle.members, c.members[b]) << c.name;
            EXPECT_EQ(bundle.x, target[static_cast<size_t>(bundle.members.front())]) << c.name;
            // The box covers the dummies' boxes, and bundles keep the join distance apart.
            double left = INFINITY;
            double right = -INFINITY;
            for (int m : bundle.members) {
                left = std::min(left, target[static_cast<size_t>(m)] + nodes[static_cast<size_t>(m)].left);
                right = std::max(right, target[static_cast<size_t>(m)] + nodes[static_cast<size_t>(m)].right);
            }
            EXPECT_EQ(bundle.x + bundle.left, left) << c.name;
            EXPECT_EQ(bundle.x + bundle.right, right) << c.name;
            if (b > 0) {
                EXPECT_GE(left - (bundles[b - 1].x + bundles[b - 1].right), 132) << c.name;
            }
        }
    }
}

TEST(GraphLayoutRows, TwoNodesInANarrowSlotSendOutTheCheaperEnd) {
    const std::vector<graphlayout::RowItem> bundles = {bundleItem(0, 10), bundleItem(300, 310),
                                                       bundleItem(900, 910)};
    // Each alone fits between 10 and 300; together they need 320. The first leaves left
    // for 176; the last leaves right for 196 at x 150 and for 146 at x 200.
    EXPECT_EQ(graphlayout::assignSlots({realItem(40), realItem(150)}, bundles, layoutParams),
              (std::vector<int>{0, 1}));
    EXPECT_EQ(graphlayout::assignSlots({realItem(40), realItem(200)}, bundles, layoutParams),
              (std::vector<int>{1, 2}));
}

}  // namespace
