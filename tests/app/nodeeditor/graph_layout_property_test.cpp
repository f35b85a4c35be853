// Properties of the layout over seeded random networks of up to a few hundred nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "nodeeditor/graph_layout.h"

namespace {

using graphlayout::ComponentState;
using graphlayout::Edge;
using graphlayout::Node;
using graphlayout::Params;
using graphlayout::Point;

// The checks below repeat three of these values as literals: 90 as the height of a layer, 40 as
// the gap between real boxes and 16 as the gap to a wire's box. Change them together.
const Params params{90, 40, 16, 80};

struct Network {
    std::vector<Node> nodes;
    std::vector<Edge> edges;
};

// Boxes with one to three inputs and one or two outputs, at random places, and about
// 1.5 wires per node. Acyclic networks wire only from lower to higher index.
Network randomNetwork(unsigned seed, bool acyclic) {
    // The generator's sequence is fixed by the standard but the distribution's mapping is not, so
    // a seed can give another network under another standard library. Adding or moving a draw
    // changes everything drawn after it.
    std::mt19937 random(seed);
    auto uniform = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    Network network;
    const int n = uniform(1, 300);
    for (int i = 0; i < n; ++i) {
        Node node;
        node.left = -28;
        node.right = 100 + uniform(6, 80);
        const int inputs = uniform(1, 3);
        const int outputs = uniform(1, 2);
        for (int p = 0; p < inputs; ++p) {
            // Ports spread evenly around 50: two inputs land at 29.5 and 70.5, three at about
            // 22.7, 50 and 77.3.
            node.inPortX.push_back(inputs == 1 ? 50 : 50 + (p - (inputs - 1) / 2.0) * 82.0 / inputs);
        }
        for (int p = 0; p < outputs; ++p) {
            node.outPortX.push_back(outputs == 1 ? 50 : 50 + (p - 0.5) * 41.0);
        }
        node.inPortY = -8.5;
        node.outPortY = 42.5;
        node.x = uniform(0, 2000);
        node.y = uniform(0, 2000);
        network.nodes.push_back(node);
    }
    // Integer division rounds down, so 5 nodes get 7 wires. A single node gets none, because the
    // loop also requires n > 1.
    const int wires = n * 3 / 2;
    for (int k = 0; k < wires && n > 1; ++k) {
        int from = uniform(0, n - 1);
        int to = uniform(0, n - 1);
        // Swapping rules out cycles between different nodes. Equal ends stay as they are, so even
        // an acyclic network can hold self-loops, and duplicate wires are possible too.
        if (acyclic && from > to) {
            std::swap(from, to);
        }
        // The ports are drawn without looking at the boxes' port counts, so a wire may name port 2
        // of a box with one input. Braces evaluate left to right, which keeps the order of the two
        // draws fixed.
        network.edges.push_back({from, uniform(0, 1), to, uniform(0, 2)});
    }
    return network;
}

// Treats the whole network as one component, connected or not, so the phases can be called
// directly. Members and local indices are both the identity, which lets the tests use state
// indices as network indices.
ComponentState wholeState(const Network& network) {
    ComponentState state{network.nodes, {}, params, {}, {}, {}, {}, {}, {}};
    state.members.resize(network.nodes.size());
    std::iota(state.members.begin(), state.members.end(), 0);
    state.localIndex = state.members;
    return state;
}

// Returns indices into network.edges, not copies, because breakCycles takes the edge list plus the
// indices to use. Self-loops and ends out of range are dropped; duplicates stay.
std::vector<int> validEdges(const Network& network) {
    std::vector<int> valid;
    const int n = static_cast<int>(network.nodes.size());
    for (size_t i = 0; i < network.edges.size(); ++i) {
        const Edge& e = network.edges[i];
        if (e.from >= 0 && e.from < n && e.to >= 0 && e.to < n && e.from != e.to) {
            valid.push_back(static_cast<int>(i));
        }
    }
    return valid;
}

// Box distance of two layer nodes; negative when they overlap.
double boxGap(const graphlayout::LayerNode& a, const graphlayout::LayerNode& b) {
    // At most one difference is positive for boxes with a positive width, so the arguments can
    // come in either order. Boxes spanning 0 to 100 and 140 to 240 give max(40, -240) = 40.
    return std::max(b.x + b.left - (a.x + a.right), a.x + a.left - (b.x + b.right));
}

// Seeds run from 1 to 16, which takes in the seed 13 named further down.
constexpr unsigned seeds = 16;

// Uses acyclic networks, since with a cycle not every wire could lead down.
TEST(GraphLayoutProperties, OnePointPerNodeOnLayersWithEdgesDown) {
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        const Network network = randomNetwork(seed, true);
        const std::vector<Point> points = graphlayout::layout(network.nodes, network.edges, params);
        ASSERT_EQ(points.size(), network.nodes.size()) << seed;
        double leftmost = INFINITY;
        for (size_t i = 0; i < points.size(); ++i) {
            ASSERT_TRUE(std::isfinite(points[i].x)) << seed;
            // The remainder is compared without tolerance: y must be an exact multiple of the
            // layer height.
            EXPECT_EQ(std::fmod(points[i].y, 90.0), 0.0) << seed;
            leftmost = std::min(leftmost, points[i].x + network.nodes[i].left);
        }
        // A point is the node's origin, not its box edge: with left at -28 the leftmost node has x
        // = 28.
        EXPECT_NEAR(leftmost, 0, 1e-6) << seed;
        for (int index : validEdges(network)) {
            const Edge& e = network.edges[static_cast<size_t>(index)];
            // A wire may skip layers, so one layer is only the least distance.
            EXPECT_GE(points[static_cast<size_t>(e.to)].y, points[static_cast<size_t>(e.from)].y + 90)
                << seed;
        }
    }
}

TEST(GraphLayoutProperties, PhasesKeepEdgesDownCrossingsLowAndBoxesApart) {
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        const Network network = randomNetwork(seed, false);
        ComponentState state = wholeState(network);
        // Each phase builds on what the earlier ones left in the state, so the order of these
        // calls matters.
        graphlayout::breakCycles(state, network.edges, validEdges(network));
        graphlayout::assignLayers(state);
        for (const graphlayout::OrientedEdge& edge : state.edges) {
            EXPECT_GT(state.layerOf[static_cast<size_t>(edge.to)],
                      state.layerOf[static_cast<size_t>(edge.from)])
                << seed;
            const Edge& original = network.edges[static_cast<size_t>(edge.edge)];
            // A wire from 5 to 2 that was reversed must appear in the state as starting at 2.
            EXPECT_EQ(edge.from, edge.reversed ? original.to : original.from) << seed;
        }
        graphlayout::addLayerNodes(state);
        graphlayout::initialOrder(state);
        const int first = graphlayout::countCrossings(state);
        graphlayout::reduceCrossings(state);
        EXPECT_LE(graphlayout::countCrossings(state), first) << seed;

        graphlayout::assignX(state);
        for (const std::vector<int>& layer : state.layers) {
            for (size_t i = 0; i < layer.size(); ++i) {
                const graphlayout::LayerNode& a = state.nodes[static_cast<size_t>(layer[i])];
                EXPECT_EQ(a.order, static_cast<int>(i));
                // Pairs of wire boxes are not checked; the gaps are measured from real nodes only.
                if (a.node < 0) {
                    continue;
                }
                // Real neighbours keep the node gap; every wire box keeps the dummy gap.
                if (i + 1 < layer.size() && state.nodes[static_cast<size_t>(layer[i + 1])].node >= 0) {
                    EXPECT_GE(boxGap(a, state.nodes[static_cast<size_t>(layer[i + 1])]), 40 - 1e-6) << seed;
                }
                // Looks at the whole layer and not just the neighbours, because a wide wire box
                // can reach past the node next to it.
                for (int other : layer) {
                    const graphlayout::LayerNode& b = state.nodes[static_cast<size_t>(other)];
                    if (b.node < 0) {
                        EXPECT_GE(boxGap(a, b), 16 - 1e-6) << seed;
                    }
                }
            }
        }
    }
}

// Dummies are left out, so wires running outside the boxes do not count. Without a real node the
// result would be minus infinity; the networks here have at least one.
double realWidth(const ComponentState& state) {
    double lo = INFINITY;
    double hi = -INFINITY;
    for (const graphlayout::LayerNode& node : state.nodes) {
        if (node.node >= 0) {
            lo = std::min(lo, node.x + node.left);
            hi = std::max(hi, node.x + node.right);
        }
    }
    return hi - lo;
}

// Wires that push nodes ending other wires used to drive rows apart round after round
// (to about 1e17 for seed 13), or to settle two orders of magnitude wider than the
// balanced placement.
TEST(GraphLayoutProperties, RefinementComesToRestNearTheBalancedWidth) {
    for (bool acyclic : {true, false}) {
        for (unsigned seed = 1; seed <= seeds; ++seed) {
            const Network network = randomNetwork(seed, acyclic);
            ComponentState state = wholeState(network);
            graphlayout::breakCycles(state, network.edges, validEdges(network));
            graphlayout::assignLayers(state);
            graphlayout::addLayerNodes(state);
            graphlayout::initialOrder(state);
            graphlayout::reduceCrossings(state);
            graphlayout::balanceX(state);
            // Must be read before refineRows, which moves the nodes in this same state.
            const double balanced = realWidth(state);
            EXPECT_TRUE(graphlayout::refineRows(state)) << seed << " " << acyclic;
            EXPECT_LE(realWidth(state), 2 * balanced) << seed << " " << acyclic;
        }
    }
}

// Coordinates are compared exactly, so even a rounding difference between two runs fails.
TEST(GraphLayoutProperties, SameInputSameOutput) {
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        const Network network = randomNetwork(seed, false);
        const std::vector<Point> first = graphlayout::layout(network.nodes, network.edges, params);
        const std::vector<Point> second = graphlayout::layout(network.nodes, network.edges, params);
        ASSERT_EQ(first.size(), second.size());
        for (size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(first[i].x, second[i].x) << seed;
            EXPECT_EQ(first[i].y, second[i].y) << seed;
        }
    }
}

}  // namespace
