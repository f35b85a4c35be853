// Horizontal positions: four alignments of port positions into vertical blocks, each
// compacted over its block graph, balanced on the narrowest.
#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "nodeeditor/graph_layout.h"

namespace graphlayout {

namespace {

bool isReal(const LayerNode& node) {
    return node.node >= 0;
}

// Segments that cross an inner segment (both ends dummy) and have a real end.
std::vector<bool> markConflicts(const ComponentState& state) {
    // One flag per segment index. Only segments with a real end can be flagged, so where a long
    // wire's straight middle part and a short wire compete, the alignment passes drop the short
    // one.
    std::vector<bool> marked(state.segments.size(), false);
    std::vector<int> inner;
    std::vector<int> others;
    // Orders are compared within one pair of neighbouring layers at a time, because a crossing
    // needs both segments to span the same gap. Two inner segments that cross each other are not
    // compared and stay unmarked.
    for (size_t i = 0; i + 1 < state.layers.size(); ++i) {
        inner.clear();
        others.clear();
        for (int node : state.layers[i]) {
            for (int segment : state.nodes[static_cast<size_t>(node)].outSegments) {
                const Segment& s = state.segments[static_cast<size_t>(segment)];
                const bool dummyEnds = !isReal(state.nodes[static_cast<size_t>(s.from)]) &&
                                       !isReal(state.nodes[static_cast<size_t>(s.to)]);
                (dummyEnds ? inner : others).push_back(segment);
            }
        }
        for (int a : inner) {
            const Segment& sa = state.segments[static_cast<size_t>(a)];
            for (int b : others) {
                const Segment& sb = state.segments[static_cast<size_t>(b)];
                const int top = state.nodes[static_cast<size_t>(sa.from)].order -
                                state.nodes[static_cast<size_t>(sb.from)].order;
                const int bottom = state.nodes[static_cast<size_t>(sa.to)].order -
                                   state.nodes[static_cast<size_t>(sb.to)].order;
                // The ends must change sides strictly. An inner segment from order 0 to 2 against
                // one from 1 to 1 gives top -1 and bottom 1, a crossing. A shared end gives 0 and
                // marks nothing.
                if ((top < 0 && bottom > 0) || (top > 0 && bottom < 0)) {
                    marked[static_cast<size_t>(b)] = true;
                }
            }
        }
    }
    return marked;
}

// One alignment pass: down (or up) and left to right (s = 1) or right to left (s = -1).
std::vector<double> alignmentPass(const ComponentState& state, const std::vector<bool>& marked, bool down,
                                  double s) {
    const size_t count = state.nodes.size();
    const Params& params = state.params;
    std::vector<std::vector<int>> layers = state.layers;
    if (s < 0) {
        for (std::vector<int>& layer : layers) {
            std::reverse(layer.begin(), layer.end());
        }
    }
    // Index inside the layer as this pass sees it. LayerNode::order cannot serve here, since it
    // stays left to right when the layers are reversed.
    std::vector<int> pos(count);
    std::vector<int> root(count);
    std::vector<int> align(count);
    // Offset of a node from its block's root in mirrored coordinates; a root has 0. It is fixed
    // during alignment, so compaction only has to place the roots.
    std::vector<double> blockOffset(count, 0.0);
    for (const std::vector<int>& layer : layers) {
        for (size_t i = 0; i < layer.size(); ++i) {
            pos[static_cast<size_t>(layer[i])] = static_cast<int>(i);
        }
    }
    for (size_t v = 0; v < count; ++v) {
        root[v] = static_cast<int>(v);
        align[v] = static_cast<int>(v);
    }

    struct Neighbour {
        int segment;
        int u;
        double pu;
        double pv;
    };
    std::vector<Neighbour> neighbours;
    const int layerCount = static_cast<int>(layers.size());
    for (int step = 0; step < layerCount; ++step) {
        // Layers are visited starting from the side the wires are followed from, so a neighbour's
        // root and offset are already final when v joins its block.
        const std::vector<int>& layer = layers[static_cast<size_t>(down ? step : layerCount - 1 - step)];
        // Position of the last neighbour that a node of this layer was aligned with. Later nodes
        // must align strictly beyond it, so alignments in one layer neither cross nor share a
        // neighbour.
        int r = -1;
        for (int v : layer) {
            const LayerNode& node = state.nodes[static_cast<size_t>(v)];
            const std::vector<int>& segments = down ? node.inSegments : node.outSegments;
            if (segments.empty()) {
                continue;
            }
            neighbours.clear();
            for (int segment : segments) {
                const Segment& e = state.segments[static_cast<size_t>(segment)];
                neighbours.push_back(down ? Neighbour{segment, e.from, e.fromPortX, e.toPortX}
                                          : Neighbour{segment, e.to, e.toPortX, e.fromPortX});
            }
            // Several wires may lead to the same neighbour; they are then ordered by port in the
            // pass's direction, which makes the median below a median of ports and not only of
            // nodes.
            std::stable_sort(neighbours.begin(), neighbours.end(),
                             [&](const Neighbour& a, const Neighbour& b) {
                                 const int pa = pos[static_cast<size_t>(a.u)];
                                 const int pb = pos[static_cast<size_t>(b.u)];
                                 return pa != pb ? pa < pb : s * a.pu < s * b.pu;
                             });
            const size_t d = neighbours.size();
            // Tries the one or two medians: d = 3 gives only m = 1, d = 4 gives 1 and then 2. The
            // loop ends once v is aligned. The skip of empty segment lists above matters, as d - 1
            // would wrap round for d = 0.
            for (size_t m = (d - 1) / 2; m <= d / 2 && align[static_cast<size_t>(v)] == v; ++m) {
                const Neighbour& n = neighbours[m];
                if (marked[static_cast<size_t>(n.segment)] || r >= pos[static_cast<size_t>(n.u)]) {
                    continue;
                }
                // The block is a ring: the neighbour points to v and v points back to the root.
                // That makes align[v] differ from v, which is what stops the median loop.
                align[static_cast<size_t>(n.u)] = v;
                root[static_cast<size_t>(v)] = root[static_cast<size_t>(n.u)];
                align[static_cast<size_t>(v)] = root[static_cast<size_t>(v)];
                // Puts both ports at the same x. With s = 1, a root neighbour with its port at 30
                // and v's port at 10, v gets offset 20, and both ports lie at the root's x + 30.
                blockOffset[static_cast<size_t>(v)] =
                    blockOffset[static_cast<size_t>(n.u)] + s * n.pu - s * n.pv;
                r = pos[static_cast<size_t>(n.u)];
            }
        }
    }

    // Block graph: blockX(b's root) - blockX(a's root) >= weight for neighbours a, b.
    std::vector<std::vector<std::pair<int, double>>> outgoing(count);
    std::vector<std::vector<std::pair<int, double>>> incoming(count);
    std::vector<int> inDegree(count, 0);
    for (const std::vector<int>& layer : layers) {
        for (size_t i = 0; i + 1 < layer.size(); ++i) {
            const int a = layer[i];
            const int b = layer[i + 1];
            const LayerNode& na = state.nodes[static_cast<size_t>(a)];
            const LayerNode& nb = state.nodes[static_cast<size_t>(b)];
            // Mirroring swaps a box's sides and their signs: the real left edge, negated, is the
            // right edge of a right-to-left pass.
            const double rightA = s > 0 ? na.right : -na.left;
            const double leftB = s > 0 ? nb.left : -nb.right;
            const double gap = isReal(na) && isReal(nb) ? params.nodeGap : params.dummyGap;
            // Least distance between the two roots that leaves `gap` between the boxes. With a at
            // offset 0 and right 50, b at offset 20 and left -40, and gap 10, it is 50 - (-20) +
            // 10 = 80; b's left edge then falls at 80 + 20 - 40 = 60.
            const double weight = (blockOffset[static_cast<size_t>(a)] + rightA) -
                                  (leftB + blockOffset[static_cast<size_t>(b)]) + gap;
            const int ra = root[static_cast<size_t>(a)];
            const int rb = root[static_cast<size_t>(b)];
            // Blocks that are neighbours in several layers get several edges. Each is counted in
            // inDegree and taken off again once, so the block still enters the order a single
            // time.
            outgoing[static_cast<size_t>(ra)].emplace_back(rb, weight);
            incoming[static_cast<size_t>(rb)].emplace_back(ra, weight);
            ++inDegree[static_cast<size_t>(rb)];
        }
    }
    // Topological order of the roots, so that both sweeps below find the blocks they depend on
    // already placed.
    std::vector<int> order;
    for (size_t v = 0; v < count; ++v) {
        if (root[v] == static_cast<int>(v) && inDegree[v] == 0) {
            order.push_back(static_cast<int>(v));
        }
    }
    for (size_t head = 0; head < order.size(); ++head) {
        for (const auto& [next, weight] : outgoing[static_cast<size_t>(order[head])]) {
            if (--inDegree[static_cast<size_t>(next)] == 0) {
                order.push_back(next);
            }
        }
    }
    std::vector<double> blockX(count, 0.0);
    // First sweep: each block goes as far left as its predecessors allow, the largest of their
    // positions plus weights. Blocks without predecessors stay at 0.
    for (int r : order) {
        const auto& in = incoming[static_cast<size_t>(r)];
        if (in.empty()) {
            continue;
        }
        double x = -std::numeric_limits<double>::infinity();
        for (const auto& [p, weight] : in) {
            x = std::max(x, blockX[static_cast<size_t>(p)] + weight);
        }
        blockX[static_cast<size_t>(r)] = x;
    }
    // Second sweep, in reverse: pulls each block right until it meets its nearest successor,
    // closing gaps. A block at 0 whose only successor is at 300 with weight 80 moves to 220.
    // Blocks without successors stay, and std::max rules out a move to the left.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const auto& out = outgoing[static_cast<size_t>(*it)];
        if (out.empty()) {
            continue;
        }
        double x = std::numeric_limits<double>::infinity();
        for (const auto& [q, weight] : out) {
            x = std::min(x, blockX[static_cast<size_t>(q)] - weight);
        }
        blockX[static_cast<size_t>(*it)] = std::max(blockX[static_cast<size_t>(*it)], x);
    }

    std::vector<double> x(count);
    for (size_t v = 0; v < count; ++v) {
        x[v] = s * (blockX[static_cast<size_t>(root[v])] + blockOffset[v]);
    }
    return x;
}

}  // namespace

void balanceX(ComponentState& state) {
    const std::vector<bool> marked = markConflicts(state);
    // Even indices hold the left-to-right passes and odd ones the right-to-left passes; the shift
    // below relies on this order.
    std::array<std::vector<double>, 4> candidates = {
        alignmentPass(state, marked, true, 1), alignmentPass(state, marked, true, -1),
        alignmentPass(state, marked, false, 1), alignmentPass(state, marked, false, -1)};

    std::array<double, 4> lo{};
    std::array<double, 4> hi{};
    size_t reference = 0;
    for (size_t c = 0; c < candidates.size(); ++c) {
        lo[c] = std::numeric_limits<double>::infinity();
        hi[c] = -std::numeric_limits<double>::infinity();
        for (size_t v = 0; v < state.nodes.size(); ++v) {
            lo[c] = std::min(lo[c], candidates[c][v] + state.nodes[v].left);
            hi[c] = std::max(hi[c], candidates[c][v] + state.nodes[v].right);
        }
        // Strictly narrower, so the earlier candidate wins a tie. Widths include the boxes' edges,
        // not just the node positions.
        if (hi[c] - lo[c] < hi[reference] - lo[reference]) {
            reference = c;
        }
    }
    for (size_t c = 0; c < candidates.size(); ++c) {
        // Left-to-right candidates are matched to the reference at the left edge and right-to-left
        // ones at the right edge, the side each was packed from. Without a common frame the four
        // values of a node could not be compared.
        const double shift = c % 2 == 0 ? lo[reference] - lo[c] : hi[reference] - hi[c];
        for (double& x : candidates[c]) {
            x += shift;
        }
    }
    for (size_t v = 0; v < state.nodes.size(); ++v) {
        std::array<double, 4> values = {candidates[0][v], candidates[1][v], candidates[2][v],
                                        candidates[3][v]};
        std::sort(values.begin(), values.end());
        // Mean of the two middle values: 10, 20, 40 and 100 give 30, so one outlying pass has no
        // pull. Spacing survives: where all four candidates keep two neighbours a gap apart, their
        // sorted values do too, and so does this mean.
        state.nodes[v].x = (values[1] + values[2]) / 2;
    }
}

void assignX(ComponentState& state) {
    // Has to run first, as refineRows starts from these x values and takes its horizontal extent
    // from them.
    balanceX(state);
    if (std::any_of(state.nodes.begin(), state.nodes.end(),
                    [](const LayerNode& node) { return !isReal(node); })) {
        // This may also reorder nodes inside the layers, not just move them. The result is not
        // used: the positions of the last round stand whether or not the rows came to rest.
        refineRows(state);
    }
}

}  // namespace graphlayout
