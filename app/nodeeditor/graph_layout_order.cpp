// The order inside each layer: centres first, then barycentre sweeps and neighbour
// exchanges that compare port positions.
#include <algorithm>
#include <utility>

#include "nodeeditor/graph_layout.h"

namespace graphlayout {

namespace {

// Sweeps alternate in direction, so this allows eight downwards and eight upwards.
constexpr int maxSweeps = 16;
// Bounds the work of one transposeNeighbours call, which otherwise runs until a pass exchanges
// nothing.
constexpr int maxTransposePasses = 20;

// The place of a segment end: the node's order, moved by up to 0.2 toward the port's side.
double portPosition(const ComponentState& state, int node, double portX) {
    const LayerNode& n = state.nodes[static_cast<size_t>(node)];
    // For order 3, a box from 0 to 100 and a port at 75 this gives 3 + 0.4 * 25 / 100 = 3.1. Ports
    // inside their boxes stay within 0.2 of the order, so those of different nodes never
    // interleave. A dummy with its default box and port 0 sits exactly on its order. The lower
    // bound of 1 avoids dividing by a zero width.
    return n.order + 0.4 * (portX - (n.left + n.right) / 2) / std::max(n.right - n.left, 1.0);
}

double upperPosition(const ComponentState& state, int segment) {
    const Segment& s = state.segments[static_cast<size_t>(segment)];
    return portPosition(state, s.from, s.fromPortX);
}

double lowerPosition(const ComponentState& state, int segment) {
    const Segment& s = state.segments[static_cast<size_t>(segment)];
    return portPosition(state, s.to, s.toPortX);
}

// Restores the rule that a node's order is its index in its layer. All port positions are computed
// from order, so this must follow any wholesale change of the layers.
void setOrders(ComponentState& state) {
    for (const std::vector<int>& layer : state.layers) {
        for (size_t i = 0; i < layer.size(); ++i) {
            state.nodes[static_cast<size_t>(layer[i])].order = static_cast<int>(i);
        }
    }
}

// The positions of a node's wire ends in the neighbour layers: upper ends of its
// in-segments, lower ends of its out-segments.
struct WireEnds {
    std::vector<double> upper;
    std::vector<double> lower;
};

// The ends lie in the neighbour layers and do not depend on the node's own order, so they remain
// valid while nodes of its own layer change places.
void fillWireEnds(const ComponentState& state, const LayerNode& node, WireEnds& ends) {
    ends.upper.clear();
    ends.lower.clear();
    for (int segment : node.inSegments) {
        ends.upper.push_back(upperPosition(state, segment));
    }
    for (int segment : node.outSegments) {
        ends.lower.push_back(lowerPosition(state, segment));
    }
}

// Crossings among the wires of two neighbours while `left` stands left of `right`.
int pairCrossings(const WireEnds& left, const WireEnds& right) {
    int count = 0;
    for (double a : left.upper) {
        for (double b : right.upper) {
            count += a > b ? 1 : 0;
        }
    }
    for (double a : left.lower) {
        for (double b : right.lower) {
            count += a > b ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

int countCrossings(const ComponentState& state) {
    int total = 0;
    std::vector<std::pair<double, double>> ends;
    for (size_t i = 0; i + 1 < state.layers.size(); ++i) {
        ends.clear();
        for (int node : state.layers[i]) {
            for (int segment : state.nodes[static_cast<size_t>(node)].outSegments) {
                ends.emplace_back(upperPosition(state, segment), lowerPosition(state, segment));
            }
        }
        for (size_t a = 0; a < ends.size(); ++a) {
            for (size_t b = a + 1; b < ends.size(); ++b) {
                // The wires cross when their upper and lower ends are in opposite order: (0, 2)
                // and (1, 1) give -1 * 1 < 0. A shared port makes one factor 0 and counts nothing.
                // Each wire is compared with the others of its gap, so the cost is quadratic in
                // their number.
                if ((ends[a].first - ends[b].first) * (ends[a].second - ends[b].second) < 0) {
                    ++total;
                }
            }
        }
    }
    return total;
}

void transposeNeighbours(ComponentState& state) {
    const size_t count = state.layers.size();
    // A layer whose pairs exchanged nothing last pass, with both neighbour layers as they
    // were then, would exchange nothing again: it is skipped.
    std::vector<char> changedBefore(count, 1);
    // Flags of the current pass, while changedBefore holds those of the previous one. The latter
    // starts out all set, so the first pass visits every layer.
    std::vector<char> changed(count, 0);
    WireEnds left;
    WireEnds right;
    bool exchanged = true;
    for (int pass = 0; exchanged && pass < maxTransposePasses; ++pass) {
        exchanged = false;
        std::fill(changed.begin(), changed.end(), 0);
        for (size_t l = 0; l < count; ++l) {
            // The layer above has already been visited in this pass, so its current flag tells.
            // The layer below has not, so its latest change is the one recorded in the previous
            // pass.
            const bool above = l > 0 && changed[l - 1];
            const bool below = l + 1 < count && changedBefore[l + 1];
            if (!changedBefore[l] && !above && !below) {
                continue;
            }
            std::vector<int>& layer = state.layers[l];
            if (layer.empty()) {
                continue;
            }
            // Exchanges in this layer move no wire end of the neighbour layers, so the ends
            // of the node that ends up at j + 1 serve the next pair.
            fillWireEnds(state, state.nodes[static_cast<size_t>(layer[0])], left);
            for (size_t j = 0; j + 1 < layer.size(); ++j) {
                LayerNode& c = state.nodes[static_cast<size_t>(layer[j])];
                LayerNode& d = state.nodes[static_cast<size_t>(layer[j + 1])];
                fillWireEnds(state, d, right);
                // Only a strict gain exchanges the pair. Swapping on a tie could make two nodes
                // trade places pass after pass.
                if (pairCrossings(right, left) < pairCrossings(left, right)) {
                    std::swap(layer[j], layer[j + 1]);
                    // c and d refer to the nodes, not to their slots, so they stay valid after the
                    // list entries are swapped. The orders must follow at once, because the next
                    // layer reads them through its wire ends. `left` still holds c's ends, and c
                    // is now at j + 1.
                    std::swap(c.order, d.order);
                    changed[l] = 1;
                    exchanged = true;
                } else {
                    // d stays at j + 1 and becomes the left node of the next pair; its ends are
                    // handed over instead of being computed again.
                    std::swap(left, right);
                }
            }
        }
        // The old flags end up in `changed`, which is why each pass clears it first.
        std::swap(changed, changedBefore);
    }
}

void orderByBarycentre(ComponentState& state, int layer, bool successors) {
    std::vector<int>& list = state.layers[static_cast<size_t>(layer)];
    std::vector<std::pair<double, int>> values;
    values.reserve(list.size());
    for (int node : list) {
        const LayerNode& n = state.nodes[static_cast<size_t>(node)];
        const std::vector<int>& segments = successors ? n.outSegments : n.inSegments;
        // A node without wires on the chosen side sorts by its current order, so it tends to stay
        // near its place.
        double value = n.order;
        if (!segments.empty()) {
            double sum = 0;
            for (int segment : segments) {
                sum += successors ? lowerPosition(state, segment) : upperPosition(state, segment);
            }
            // Wire ends at 1 and 4 give 2.5. Parallel wires to one node each count, so they pull
            // harder.
            value = sum / static_cast<double>(segments.size());
        }
        values.emplace_back(value, node);
    }
    // Only the means are compared, and the sort is stable, so nodes with equal means keep their
    // present order.
    std::stable_sort(values.begin(), values.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < list.size(); ++i) {
        list[i] = values[i].second;
        // Written back at once, because the next layer of a sweep takes its means from these
        // orders.
        state.nodes[static_cast<size_t>(list[i])].order = static_cast<int>(i);
    }
}

void initialOrder(ComponentState& state) {
    int layerCount = 0;
    for (const LayerNode& node : state.nodes) {
        layerCount = std::max(layerCount, node.layer + 1);
    }
    // One list per layer up to the highest in use; a component without layer nodes gets no layers
    // at all.
    state.layers.assign(static_cast<size_t>(layerCount), {});
    for (size_t i = 0; i < state.nodes.size(); ++i) {
        state.layers[static_cast<size_t>(state.nodes[i].layer)].push_back(static_cast<int>(i));
    }
    for (std::vector<int>& layer : state.layers) {
        // Equal centres keep index order, which puts real nodes before dummy nodes.
        std::stable_sort(layer.begin(), layer.end(), [&state](int a, int b) {
            return state.nodes[static_cast<size_t>(a)].center < state.nodes[static_cast<size_t>(b)].center;
        });
    }
    setOrders(state);
}

void reduceCrossings(ComponentState& state) {
    const int layerCount = static_cast<int>(state.layers.size());
    if (layerCount < 2) {
        return;
    }
    // The starting order is improved and recorded before any sweep, so the result is never worse
    // than this first candidate.
    transposeNeighbours(state);
    std::vector<std::vector<int>> best = state.layers;
    int bestCount = countCrossings(state);
    // Each sweep continues from the previous one's ordering, not from the best. A sweep may
    // therefore pass through a worse state on the way to a better one. Zero crossings end the
    // search early.
    for (int sweep = 0; bestCount > 0 && sweep < maxSweeps; ++sweep) {
        if (sweep % 2 == 0) {
            // A downward sweep leaves layer 0 fixed and sorts each layer by the one just settled
            // above it. The upward sweep mirrors this and starts above the last layer.
            for (int layer = 1; layer < layerCount; ++layer) {
                orderByBarycentre(state, layer, false);
            }
        } else {
            for (int layer = layerCount - 2; layer >= 0; --layer) {
                orderByBarycentre(state, layer, true);
            }
        }
        transposeNeighbours(state);
        const int count = countCrossings(state);
        // On a tie the earlier ordering is kept, which is closer to the initial placement by
        // centres.
        if (count < bestCount) {
            bestCount = count;
            best = state.layers;
        }
    }
    state.layers = std::move(best);
    // The orders still describe the last sweep tried, which need not be the best, so they are
    // renumbered to match the restored layers.
    setOrders(state);
}

}  // namespace graphlayout
