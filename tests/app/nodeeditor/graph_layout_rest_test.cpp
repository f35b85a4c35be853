// The wire-aware refinement on the networks of the layout benchmark: it comes to rest, keeps
// the width near the balanced placement and takes real nodes off the wires.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <tuple>

#include "nodeeditor/graph_layout.h"

namespace {

using graphlayout::ComponentState;
using graphlayout::Edge;
using graphlayout::LayerNode;
using graphlayout::Node;
using graphlayout::Params;

const Params params{90, 40, 16, 80};
constexpr int width = 25;

struct Network {
    std::vector<Node> nodes;
    std::vector<Edge> edges;
};

// Chains and merges 25 nodes wide: every node below the top layer has one or two inputs
// from the layer above, a tenth of them from two or three layers up, wrapping around at
// the sides. Boxes are the editor's 100 x 34 with a name to the right.
Network chainsAndMerges(int depth) {
    std::mt19937 random(17);
    auto chance = [&random](double p) {
        return std::uniform_real_distribution<double>(0, 1)(random) < p;
    };
    Network network;
    for (int node = 0; node < width * depth; ++node) {
        const int layer = node / width;
        const int column = node % width;
        const int wires = layer == 0 ? 0 : chance(0.5) ? 2 : 1;
        int previous = -1;
        for (int input = 0; input < wires; ++input) {
            const int up = layer >= 3 && chance(0.1) ? (chance(0.5) ? 2 : 3) : 1;
            int from = (layer - up) * width + (column + input * (1 + static_cast<int>(random() % 3))) % width;
            if (from == previous) {
                from = (layer - up) * width + (column + width - 1) % width;
            }
            network.edges.push_back({from, 0, node, input});
            previous = from;
        }
        Node record;
        record.left = -27.76;
        record.right = 180;
        record.inPortX = wires == 2 ? std::vector<double>{29.5, 70.5} : std::vector<double>(wires, 50.0);
        record.outPortX = {50};
        record.inPortY = -8.5;
        record.outPortY = 42.5;
        record.x = column * 160;
        record.y = layer * 90;
        network.nodes.push_back(record);
    }
    std::sort(network.edges.begin(), network.edges.end(), [](const Edge& a, const Edge& b) {
        return std::tie(a.from, a.fromPort, a.to, a.toPort) < std::tie(b.from, b.fromPort, b.to, b.toPort);
    });
    return network;
}

ComponentState balancedState(const Network& network) {
    ComponentState state{network.nodes, {}, params, {}, {}, {}, {}, {}, {}};
    state.members.resize(network.nodes.size());
    std::iota(state.members.begin(), state.members.end(), 0);
    state.localIndex = state.members;
    std::vector<int> all(network.edges.size());
    std::iota(all.begin(), all.end(), 0);
    graphlayout::breakCycles(state, network.edges, all);
    graphlayout::assignLayers(state);
    graphlayout::addLayerNodes(state);
    graphlayout::initialOrder(state);
    graphlayout::reduceCrossings(state);
    graphlayout::balanceX(state);
    return state;
}

double realWidth(const ComponentState& state) {
    double lo = INFINITY;
    double hi = -INFINITY;
    for (const LayerNode& node : state.nodes) {
        if (node.node >= 0) {
            lo = std::min(lo, node.x + node.left);
            hi = std::max(hi, node.x + node.right);
        }
    }
    return hi - lo;
}

// x of the drawn wire, a cubic leaving A and entering D vertically, at height h.
double wireX(double ax, double ay, double dx, double dy, double h) {
    if (h <= ay) {
        return ax;
    }
    if (h >= dy) {
        return dx;
    }
    const double c = std::clamp((dy - ay) / 2, 40.0, 150.0);
    double lower = 0;
    double upper = 1;
    for (int i = 0; i < 40; ++i) {
        const double t = (lower + upper) / 2;
        const double u = 1 - t;
        const double y =
            u * u * u * ay + 3 * u * u * t * (ay + c) + 3 * u * t * t * (dy - c) + t * t * t * dy;
        (y < h ? lower : upper) = t;
    }
    const double t = (lower + upper) / 2;
    return ax + (dx - ax) * t * t * (3 - 2 * t);
}

// Real nodes whose box a wire crosses between the node's input and output ports.
int nodesOnWires(const ComponentState& state) {
    int count = 0;
    for (const graphlayout::OrientedEdge& edge : state.edges) {
        const LayerNode& from = state.nodes[static_cast<size_t>(edge.from)];
        const LayerNode& to = state.nodes[static_cast<size_t>(edge.to)];
        const double ax = from.x + edge.fromPortX;
        const double ay = from.layer * params.layerStep + 42.5;
        const double dx = to.x + edge.toPortX;
        const double dy = to.layer * params.layerStep - 8.5;
        for (int layer = from.layer + 1; layer < to.layer; ++layer) {
            const double x1 = wireX(ax, ay, dx, dy, layer * params.layerStep - 8.5);
            const double x2 = wireX(ax, ay, dx, dy, layer * params.layerStep + 42.5);
            for (int v : state.layers[static_cast<size_t>(layer)]) {
                const LayerNode& node = state.nodes[static_cast<size_t>(v)];
                if (node.node >= 0 && std::max(x1, x2) >= node.x + node.left &&
                    std::min(x1, x2) <= node.x + node.right) {
                    ++count;
                }
            }
        }
    }
    return count;
}

TEST(GraphLayoutRest, BenchmarkNetworksSettleNearTheBalancedWidthWithFewNodesOnWires) {
    for (int depth : {40, 400}) {
        const Network network = chainsAndMerges(depth);
        ComponentState state = balancedState(network);
        const double balancedWidth = realWidth(state);
        const int balancedOnWires = nodesOnWires(state);
        ASSERT_GT(balancedOnWires, 100) << depth;

        EXPECT_TRUE(graphlayout::refineRows(state)) << depth;
        EXPECT_LE(realWidth(state), 1.25 * balancedWidth) << depth;
        EXPECT_LE(nodesOnWires(state), balancedOnWires / 10) << depth;
    }
}

}  // namespace
