// Components, cycle breaking, layering, dummy nodes and the placement of components.
#include "nodeeditor/graph_layout.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>

namespace graphlayout {

namespace {

// A port index that is negative or past the end gives 0, the node's own x origin, so edges may
// name ports the node does not list.
double portOffset(const std::vector<double>& ports, int index) {
    return index >= 0 && index < static_cast<int>(ports.size()) ? ports[static_cast<size_t>(index)] : 0.0;
}

// Finds the representative of v's set. Each step also links v to its grandparent, which shortens
// the path for later searches.
int findRoot(std::vector<int>& parent, int v) {
    while (parent[static_cast<size_t>(v)] != v) {
        parent[static_cast<size_t>(v)] = parent[static_cast<size_t>(parent[static_cast<size_t>(v)])];
        v = parent[static_cast<size_t>(v)];
    }
    return v;
}

// Puts the component's layer nodes side by side from offset on; returns the next offset.
double placeComponent(const ComponentState& state, std::vector<Point>& result, double offset) {
    double minLeft = std::numeric_limits<double>::infinity();
    double maxRight = -std::numeric_limits<double>::infinity();
    for (const LayerNode& node : state.nodes) {
        // left and right are offsets from the node's x. Dummy nodes count too, so long edges stay
        // within their component's strip.
        minLeft = std::min(minLeft, node.x + node.left);
        maxRight = std::max(maxRight, node.x + node.right);
    }
    // The first members.size() layer nodes are the real ones, in the order of members, because
    // addLayerNodes puts them first; the dummies after them get no result.
    for (size_t local = 0; local < state.members.size(); ++local) {
        const LayerNode& node = state.nodes[local];
        result[static_cast<size_t>(state.members[local])] = {node.x - minLeft + offset,
                                                             node.layer * state.params.layerStep};
    }
    // A component reaching from -20 to 80, placed at offset 0 with a gap of 40, makes the next one
    // start at 140.
    return offset + maxRight - minLeft + state.params.componentGap;
}

}  // namespace

// Turns the component's edges into an acyclic set by a depth-first search that reverses each edge
// leading back to a node on the current path. assignLayers depends on this.
void breakCycles(ComponentState& state, const std::vector<Edge>& edges,
                 const std::vector<int>& componentEdges) {
    const std::vector<Node>& input = state.input;
    const size_t k = state.members.size();
    std::vector<int> start(k);
    std::iota(start.begin(), start.end(), 0);
    // The search starts from the nodes with the smallest y, so the input's vertical arrangement
    // influences which edges of a cycle are reversed. Equal y keeps the order of members.
    std::stable_sort(start.begin(), start.end(), [&](int a, int b) {
        return input[static_cast<size_t>(state.members[static_cast<size_t>(a)])].y <
               input[static_cast<size_t>(state.members[static_cast<size_t>(b)])].y;
    });
    std::vector<std::vector<int>> adjacency(k);
    for (size_t i = 0; i < componentEdges.size(); ++i) {
        const Edge& edge = edges[static_cast<size_t>(componentEdges[i])];
        // Holds positions in componentEdges, not indices into edges, so that they also index back.
        adjacency[static_cast<size_t>(state.localIndex[static_cast<size_t>(edge.from)])].push_back(
            static_cast<int>(i));
    }

    enum Colour : char { Unvisited, OnStack, Done };
    std::vector<Colour> colour(k, Unvisited);
    std::vector<bool> back(componentEdges.size(), false);
    // Each entry is a node and its next outgoing edge to try. The explicit stack replaces
    // recursion, whose depth would grow with the length of the paths.
    std::vector<std::pair<int, size_t>> stack;
    for (int first : start) {
        if (colour[static_cast<size_t>(first)] != Unvisited) {
            continue;
        }
        colour[static_cast<size_t>(first)] = OnStack;
        stack.emplace_back(first, 0);
        while (!stack.empty()) {
            // References into the stack: pushing may move the entries, so node and next must not
            // be used after the emplace_back below.
            auto& [node, next] = stack.back();
            const std::vector<int>& out = adjacency[static_cast<size_t>(node)];
            if (next == out.size()) {
                colour[static_cast<size_t>(node)] = Done;
                stack.pop_back();
                continue;
            }
            const int taken = out[next++];
            const Edge& edge = edges[static_cast<size_t>(componentEdges[static_cast<size_t>(taken)])];
            const int target = state.localIndex[static_cast<size_t>(edge.to)];
            if (colour[static_cast<size_t>(target)] == Unvisited) {
                colour[static_cast<size_t>(target)] = OnStack;
                stack.emplace_back(target, 0);
            } else if (colour[static_cast<size_t>(target)] == OnStack) {
                // The target is still on the current path, so this edge closes a cycle: in A to B
                // to C to A, started at A, it is C to A. An edge to a Done node closes none and
                // keeps its direction.
                back[static_cast<size_t>(taken)] = true;
            }
        }
    }

    state.edges.clear();
    state.edges.reserve(componentEdges.size());
    for (size_t i = 0; i < componentEdges.size(); ++i) {
        const Edge& edge = edges[static_cast<size_t>(componentEdges[i])];
        const Node& source = input[static_cast<size_t>(edge.from)];
        const Node& target = input[static_cast<size_t>(edge.to)];
        const int from = state.localIndex[static_cast<size_t>(edge.from)];
        const int to = state.localIndex[static_cast<size_t>(edge.to)];
        const double outX = portOffset(source.outPortX, edge.fromPort);
        const double inX = portOffset(target.inPortX, edge.toPort);
        if (back[i]) {
            // Ends and port offsets are swapped together, so each offset stays with its node. The
            // flag and the original index keep the reversal traceable.
            state.edges.push_back({to, from, inX, outX, true, componentEdges[i]});
        } else {
            state.edges.push_back({from, to, outX, inX, false, componentEdges[i]});
        }
    }
}

// Puts each node one layer below its lowest predecessor, then moves nodes down towards their
// successors. Afterwards each edge leads at least one layer down, which addLayerNodes relies on.
// The edges must be acyclic, since nodes on a cycle would never enter the queue.
void assignLayers(ComponentState& state) {
    const size_t k = state.members.size();
    std::vector<std::vector<int>> successors(k);
    std::vector<int> inDegree(k, 0);
    for (const OrientedEdge& edge : state.edges) {
        successors[static_cast<size_t>(edge.from)].push_back(edge.to);
        ++inDegree[static_cast<size_t>(edge.to)];
    }
    std::vector<int> queue;
    queue.reserve(k);
    for (size_t v = 0; v < k; ++v) {
        if (inDegree[v] == 0) {
            queue.push_back(static_cast<int>(v));
        }
    }
    // Entries are read but not removed, so the queue ends up as a topological order for the two
    // passes below.
    for (size_t head = 0; head < queue.size(); ++head) {
        for (int s : successors[static_cast<size_t>(queue[head])]) {
            if (--inDegree[static_cast<size_t>(s)] == 0) {
                queue.push_back(s);
            }
        }
    }
    std::vector<int>& layer = state.layerOf;
    layer.assign(k, 0);
    for (int v : queue) {
        for (int s : successors[static_cast<size_t>(v)]) {
            // In topological order a node's layer is final before it is passed on, so the maximum
            // gives the longest path from a source.
            layer[static_cast<size_t>(s)] =
                std::max(layer[static_cast<size_t>(s)], layer[static_cast<size_t>(v)] + 1);
        }
    }
    // Going backwards, the successors are settled first. With A to B to C and D to C, D starts in
    // layer 0 but C is in 2, so D moves to 1 and its edge needs no dummy.
    for (auto it = queue.rbegin(); it != queue.rend(); ++it) {
        const std::vector<int>& next = successors[static_cast<size_t>(*it)];
        if (next.empty()) {
            continue;
        }
        int highest = std::numeric_limits<int>::max();
        for (int s : next) {
            highest = std::min(highest, layer[static_cast<size_t>(s)]);
        }
        layer[static_cast<size_t>(*it)] = std::max(layer[static_cast<size_t>(*it)], highest - 1);
    }
}

void addLayerNodes(ComponentState& state) {
    state.nodes.clear();
    state.segments.clear();
    // Real nodes come first and in the order of members, so a local index is also an index into
    // state.nodes; the edges and placeComponent use it that way.
    for (size_t local = 0; local < state.members.size(); ++local) {
        const int index = state.members[local];
        const Node& node = state.input[static_cast<size_t>(index)];
        LayerNode real;
        real.node = index;
        real.layer = state.layerOf[local];
        real.left = node.left;
        real.right = node.right;
        // The middle of the node's box in the input, not its x, since left and right need not be
        // symmetric.
        real.center = (node.left + node.right) / 2 + node.x;
        state.nodes.push_back(std::move(real));
    }
    auto addSegment = [&state](int from, int to, double fromPortX, double toPortX) {
        const int index = static_cast<int>(state.segments.size());
        state.segments.push_back({from, to, fromPortX, toPortX});
        // Both ends store the segment's index, which stays valid when the vector of segments
        // grows.
        state.nodes[static_cast<size_t>(from)].outSegments.push_back(index);
        state.nodes[static_cast<size_t>(to)].inSegments.push_back(index);
    };
    for (size_t k = 0; k < state.edges.size(); ++k) {
        const OrientedEdge& edge = state.edges[k];
        const int top = state.layerOf[static_cast<size_t>(edge.from)];
        const int bottom = state.layerOf[static_cast<size_t>(edge.to)];
        const int span = bottom - top;
        // Neighbouring layers need no dummy. The span is at least 1 after assignLayers.
        if (span == 1) {
            addSegment(edge.from, edge.to, edge.fromPortX, edge.toPortX);
            continue;
        }
        // Copied as values because the loop below adds to state.nodes, which could invalidate a
        // reference into it.
        const double fromCenter = state.nodes[static_cast<size_t>(edge.from)].center;
        const double toCenter = state.nodes[static_cast<size_t>(edge.to)].center;
        int previous = edge.from;
        double previousPortX = edge.fromPortX;
        for (int m = 1; m < span; ++m) {
            // Dummies are spread evenly between the two centres. From layer 1 at 0 to layer 4 at
            // 90 there are two, in layer 2 at 30 and layer 3 at 60, joined by three segments.
            const double t = static_cast<double>(m) / span;
            LayerNode dummy;
            // An index into state.edges, not into the caller's edges.
            dummy.edge = static_cast<int>(k);
            dummy.layer = top + m;
            dummy.center = (1 - t) * fromCenter + t * toCenter;
            const int index = static_cast<int>(state.nodes.size());
            state.nodes.push_back(std::move(dummy));
            addSegment(previous, index, previousPortX, 0);
            previous = index;
            previousPortX = 0;
        }
        addSegment(previous, edge.to, 0, edge.toPortX);
    }
}

// Lays out each connected component on its own and sets them side by side. The result has one
// point per node in input order, and the leftmost node's left edge ends up at x = 0.
std::vector<Point> layout(const std::vector<Node>& nodes, const std::vector<Edge>& edges,
                          const Params& params) {
    const int n = static_cast<int>(nodes.size());
    if (n == 0) {
        return {};
    }
    std::vector<Point> result(static_cast<size_t>(n));

    std::vector<int> parent(static_cast<size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<int> valid;
    for (size_t i = 0; i < edges.size(); ++i) {
        const Edge& edge = edges[i];
        // Edges with an end out of range and self-loops are dropped here, so the later steps can
        // index without checking.
        if (edge.from < 0 || edge.from >= n || edge.to < 0 || edge.to >= n || edge.from == edge.to) {
            continue;
        }
        valid.push_back(static_cast<int>(i));
        const int from = findRoot(parent, edge.from);
        // Joins the two sets whatever the edge's direction.
        parent[static_cast<size_t>(from)] = findRoot(parent, edge.to);
    }
    std::vector<std::vector<int>> members(static_cast<size_t>(n));
    std::vector<std::vector<int>> componentEdges(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        members[static_cast<size_t>(findRoot(parent, i))].push_back(i);
    }
    for (int index : valid) {
        componentEdges[static_cast<size_t>(findRoot(parent, edges[static_cast<size_t>(index)].from))]
            .push_back(index);
    }

    std::vector<std::pair<double, int>> components;
    for (int root = 0; root < n; ++root) {
        const std::vector<int>& list = members[static_cast<size_t>(root)];
        // Only a set's root has members; the other lists are empty.
        if (list.empty()) {
            continue;
        }
        double sum = 0;
        for (int i : list) {
            sum += nodes[static_cast<size_t>(i)].x;
        }
        // Components are ordered by the mean x of their nodes, which keeps their left-to-right
        // arrangement: one with nodes at 0 and 100 has key 50 and goes before one at 80.
        components.emplace_back(sum / static_cast<double>(list.size()), root);
    }
    std::stable_sort(components.begin(), components.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    // Shared between components: each one fills and clears only its own entries.
    std::vector<int> localIndex(static_cast<size_t>(n), -1);
    double offset = 0;
    for (const auto& [key, root] : components) {
        // Initialised by position, so this list must follow the order of the fields in
        // ComponentState.
        ComponentState state{nodes, {}, params, {}, {}, {}, {}, {}, {}};
        state.members = std::move(members[static_cast<size_t>(root)]);
        // Moved in and back out at the end of the loop, so the table of n entries is not allocated
        // again for each component.
        state.localIndex = std::move(localIndex);
        for (size_t local = 0; local < state.members.size(); ++local) {
            state.localIndex[static_cast<size_t>(state.members[local])] = static_cast<int>(local);
        }
        // The order matters: layering needs acyclic edges, the layer nodes need the layers, and
        // placeComponent needs the final x of each layer node.
        breakCycles(state, edges, componentEdges[static_cast<size_t>(root)]);
        assignLayers(state);
        addLayerNodes(state);
        initialOrder(state);
        reduceCrossings(state);
        assignX(state);
        offset = placeComponent(state, result, offset);
        for (int member : state.members) {
            // Back to -1 for its own members only, which costs the component's size and not n.
            state.localIndex[static_cast<size_t>(member)] = -1;
        }
        localIndex = std::move(state.localIndex);
    }

    double shift = std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) {
        // placeComponent also counts dummies, so the first real node may start to the right of 0.
        // This pass looks at real nodes only and shifts them all by the same amount.
        shift = std::min(shift, result[static_cast<size_t>(i)].x + nodes[static_cast<size_t>(i)].left);
    }
    for (Point& point : result) {
        point.x -= shift;
    }
    return result;
}

}  // namespace graphlayout
