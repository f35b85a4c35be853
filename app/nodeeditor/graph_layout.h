// Automatic layered layout of one network: nodes fall into layers top to bottom with
// wires running downwards, few crossings and vertical wires where ports line up.
// Plain records only, so that it runs and is tested without a display.
#pragma once

#include <vector>

namespace graphlayout {

// A node to lay out; every offset is relative to the node's position.
struct Node {
    double left = 0;
    double right = 0;
    std::vector<double> inPortX;
    std::vector<double> outPortX;
    double inPortY = 0;
    double outPortY = 0;
    double x = 0;
    double y = 0;
};

// A wire from output port fromPort of node `from` to input port toPort of node `to`.
struct Edge {
    int from = 0;
    int fromPort = 0;
    int to = 0;
    int toPort = 0;
};

struct Params {
    double layerStep = 0;
    double nodeGap = 0;
    double dummyGap = 0;
    double componentGap = 0;
};

struct Point {
    double x = 0;
    double y = 0;
};

// A component's edge oriented downwards; `from` and `to` are local indices.
struct OrientedEdge {
    int from = 0;
    int to = 0;
    double fromPortX = 0;
    double toPortX = 0;
    bool reversed = false;
    int edge = 0;
};

// A real node (node >= 0) or a dummy node of a wire that spans several layers (node -1).
struct LayerNode {
    int node = -1;
    int edge = -1;
    int layer = 0;
    double left = -2;
    double right = 2;
    double x = 0;
    int order = 0;
    double center = 0;
    std::vector<int> inSegments;
    std::vector<int> outSegments;
};

// A wire piece from one layer to the next; port offsets are 0 at a dummy end.
struct Segment {
    int from = 0;
    int to = 0;
    double fromPortX = 0;
    double toPortX = 0;
};

// The working data of one connected component. Real layer nodes come first, in
// local-index order, so a real node's layer-node index is its local index.
struct ComponentState {
    const std::vector<Node>& input;
    std::vector<int> members;
    Params params;
    std::vector<int> localIndex;
    std::vector<OrientedEdge> edges;
    std::vector<int> layerOf;
    std::vector<LayerNode> nodes;
    std::vector<Segment> segments;
    std::vector<std::vector<int>> layers;
};

// One new position per node, in input order. Invalid edges (an end out of range, or
// both ends the same node) are ignored; port indices outside a node's list count as 0.
std::vector<Point> layout(const std::vector<Node>& nodes, const std::vector<Edge>& edges,
                          const Params& params);

// The phases of one component, in the order layout runs them. The state starts with
// input, members (ascending), params and localIndex filled in.
// Orients the component's edges (indices into edges), reversing the back edges of a
// depth-first search that starts from the topmost node.
void breakCycles(ComponentState& state, const std::vector<Edge>& edges,
                 const std::vector<int>& componentEdges);
// Longest-path layers, each node pulled down to the layer above its highest successor.
void assignLayers(ComponentState& state);
// The real layer nodes, dummy nodes along long wires, and the one-layer segments.
void addLayerNodes(ComponentState& state);
// Fills the layers by the nodes' current centres.
void initialOrder(ComponentState& state);
// Barycentre sweeps and neighbour exchanges; keeps the ordering with the fewest crossings.
void reduceCrossings(ComponentState& state);
// Sets x of every layer node: balanceX, then refineRows when the component has dummy nodes.
void assignX(ComponentState& state);
// Port-aligned positions from four alignments, balanced on the narrowest of them.
void balanceX(ComponentState& state);
// Moves dummy nodes onto their wire's curve and real nodes out of the wires' way, round
// after round; returns whether the real nodes came to rest within the round limit.
bool refineRows(ComponentState& state);

// Crossing segment pairs over all pairs of neighbouring layers.
int countCrossings(const ComponentState& state);
// Exchanges neighbours inside layers while that removes crossings.
void transposeNeighbours(ComponentState& state);
// Re-sorts one layer by the mean port position of its predecessors (or successors).
void orderByBarycentre(ComponentState& state, int layer, bool successors);

}  // namespace graphlayout
