// Wire-aware row refinement: each long wire is a cubic from its output port down to its
// input port; its dummy nodes move to where it crosses their rows, nearby wires form
// bundles, and the row's real nodes are placed around the bundles.
#include "nodeeditor/graph_layout_rows.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace graphlayout {

namespace {

constexpr int maxIterations = 200;
constexpr double restingMove = 0.25;
constexpr int bisectionSteps = 40;
constexpr double bundleWeight = 1000;
// Moves smaller than this leave a row as it was, so it need not be refined again.
constexpr double stillMove = 1e-9;

// The vertical extent of every row relative to its layer's y, and the horizontal extent
// of the real boxes as the balanced placement left them.
struct Frame {
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;
};

// The heights of a wire's curve from A (output port) to D (input port), which leaves and
// enters vertically; its x runs from A's to D's by the share (3 - 2t) t^2.
struct WireHeights {
    double ay;
    double dy;
    double c;

    double y(double t) const {
        const double u = 1 - t;
        return u * u * u * ay + 3 * u * u * t * (ay + c) + 3 * u * t * t * (dy - c) + t * t * t * dy;
    }

    // The share of the way from A's x to D's x at which the curve passes height h.
    double shareAt(double h) const {
        if (ay >= h) {
            return 0;
        }
        if (h >= dy) {
            return 1;
        }
        double lower = 0;
        double upper = 1;
        for (int i = 0; i < bisectionSteps; ++i) {
            const double m = (lower + upper) / 2;
            if (y(m) < h) {
                lower = m;
            } else {
                upper = m;
            }
        }
        const double t = (lower + upper) / 2;
        return t * t * (3 - 2 * t);
    }
};

// Where a dummy's wire crosses the top and the bottom of its row. Heights never change
// during the refinement, so the crossings are found once and only the ends' x vary.
struct Crossing {
    double top = 0;
    double bottom = 0;
};

Frame frameOf(const ComponentState& state) {
    Frame frame;
    for (int member : state.members) {
        const Node& node = state.input[static_cast<size_t>(member)];
        frame.top = std::min(frame.top, node.inPortY);
        frame.bottom = std::max(frame.bottom, node.outPortY);
    }
    frame.left = std::numeric_limits<double>::infinity();
    frame.right = -std::numeric_limits<double>::infinity();
    for (const LayerNode& node : state.nodes) {
        if (node.node >= 0) {
            frame.left = std::min(frame.left, node.x + node.left);
            frame.right = std::max(frame.right, node.x + node.right);
        }
    }
    return frame;
}

std::vector<Crossing> crossingsOf(const ComponentState& state, const Frame& frame) {
    const double step = state.params.layerStep;
    std::vector<Crossing> crossings(state.nodes.size());
    for (size_t i = 0; i < state.nodes.size(); ++i) {
        const LayerNode& dummy = state.nodes[i];
        if (dummy.node >= 0) {
            continue;
        }
        const OrientedEdge& edge = state.edges[static_cast<size_t>(dummy.edge)];
        const Node& top = state.input[static_cast<size_t>(state.members[static_cast<size_t>(edge.from)])];
        const Node& bottom = state.input[static_cast<size_t>(state.members[static_cast<size_t>(edge.to)])];
        WireHeights wire;
        wire.ay = state.layerOf[static_cast<size_t>(edge.from)] * step + top.outPortY;
        wire.dy = state.layerOf[static_cast<size_t>(edge.to)] * step + bottom.inPortY;
        wire.c = std::clamp(std::abs(wire.dy - wire.ay) / 2, 40.0, 150.0);
        crossings[i].top = wire.shareAt(dummy.layer * step + frame.top - 6);
        crossings[i].bottom = wire.shareAt(dummy.layer * step + frame.bottom + 6);
    }
    return crossings;
}

// Targets of the dummy nodes of one layer; widens each to its wire's sweep through the row.
// Wire ends count as if inside the balanced extent: a node pushed beyond it no longer
// drags its wires after it, so wires pushing nodes that end other wires cannot drive
// each other outwards round after round.
void computeTargets(ComponentState& state, const Frame& frame, const std::vector<Crossing>& crossings,
                    int layerIndex, std::vector<double>& target) {
    for (int v : state.layers[static_cast<size_t>(layerIndex)]) {
        LayerNode& dummy = state.nodes[static_cast<size_t>(v)];
        if (dummy.node >= 0) {
            continue;
        }
        const OrientedEdge& edge = state.edges[static_cast<size_t>(dummy.edge)];
        if (edge.reversed) {
            target[static_cast<size_t>(v)] = std::clamp(dummy.x, frame.left, frame.right);
            continue;
        }
        const double ax = std::clamp(state.nodes[static_cast<size_t>(edge.from)].x + edge.fromPortX,
                                     frame.left, frame.right);
        const double dx =
            std::clamp(state.nodes[static_cast<size_t>(edge.to)].x + edge.toPortX, frame.left, frame.right);
        const Crossing& crossing = crossings[static_cast<size_t>(v)];
        const double xTop = ax + (dx - ax) * crossing.top;
        const double xBottom = ax + (dx - ax) * crossing.bottom;
        const double half = std::abs(xTop - xBottom) / 2;
        target[static_cast<size_t>(v)] = (xTop + xBottom) / 2;
        dummy.left = -(half + 2);
        dummy.right = half + 2;
    }
}

// Positions of the sequence that keep each neighbour pair apart and lie closest (weighted)
// to the items' own x: pooled adjacent violators over the offsets from the least spacing.
std::vector<double> placeSequence(const std::vector<const RowItem*>& sequence, const Params& params) {
    const size_t count = sequence.size();
    std::vector<double> cum(count, 0.0);
    for (size_t i = 0; i + 1 < count; ++i) {
        const RowItem& a = *sequence[i];
        const RowItem& b = *sequence[i + 1];
        const double gap = a.real && b.real ? params.nodeGap : params.dummyGap;
        cum[i + 1] = cum[i] + a.right - b.left + gap;
    }
    struct Pool {
        double weight;
        double sum;
        size_t count;
    };
    std::vector<Pool> pools;
    for (size_t i = 0; i < count; ++i) {
        const RowItem& item = *sequence[i];
        pools.push_back({item.weight, (item.x - cum[i]) * item.weight, 1});
        while (pools.size() >= 2) {
            const Pool& last = pools[pools.size() - 1];
            const Pool& before = pools[pools.size() - 2];
            if (before.sum / before.weight <= last.sum / last.weight) {
                break;
            }
            const Pool merged{before.weight + last.weight, before.sum + last.sum, before.count + last.count};
            pools.pop_back();
            pools.back() = merged;
        }
    }
    std::vector<double> p(count);
    size_t i = 0;
    for (const Pool& pool : pools) {
        const double q = pool.sum / pool.weight;
        for (size_t k = 0; k < pool.count; ++k, ++i) {
            p[i] = cum[i] + q;
        }
    }
    return p;
}

// What refining one row changed: the largest move of a real node, whether any node moved
// or the order changed, and the real nodes that moved.
struct RowChange {
    double maxMove = 0;
    bool changed = false;
    std::vector<int> movedReals;
};

RowChange refineRow(ComponentState& state, int layerIndex, const std::vector<double>& target) {
    std::vector<int>& layer = state.layers[static_cast<size_t>(layerIndex)];
    const Params& params = state.params;
    std::vector<RowItem> reals;
    std::vector<int> dummies;
    double maxWidth = 0;
    for (int v : layer) {
        const LayerNode& node = state.nodes[static_cast<size_t>(v)];
        if (node.node < 0) {
            dummies.push_back(v);
            continue;
        }
        reals.push_back({{v}, node.x, node.left, node.right, node.x + (node.left + node.right) / 2, 1, true});
        maxWidth = std::max(maxWidth, node.right - node.left);
    }
    RowChange change;
    if (dummies.empty()) {
        return change;
    }

    std::stable_sort(dummies.begin(), dummies.end(), [&target](int a, int b) {
        return target[static_cast<size_t>(a)] < target[static_cast<size_t>(b)];
    });
    const std::vector<RowItem> bundles = formBundles(state.nodes, dummies, target, maxWidth, params);

    std::stable_sort(reals.begin(), reals.end(),
                     [](const RowItem& a, const RowItem& b) { return a.center < b.center; });
    const std::vector<int> slotOf = assignSlots(reals, bundles, params);

    std::vector<const RowItem*> sequence;
    for (size_t slot = 0; slot <= bundles.size(); ++slot) {
        for (size_t i = 0; i < reals.size(); ++i) {
            if (slotOf[i] == static_cast<int>(slot)) {
                sequence.push_back(&reals[i]);
            }
        }
        if (slot < bundles.size()) {
            sequence.push_back(&bundles[slot]);
        }
    }
    const std::vector<double> p = placeSequence(sequence, params);

    const std::vector<int> before = layer;
    layer.clear();
    for (size_t i = 0; i < sequence.size(); ++i) {
        const RowItem& item = *sequence[i];
        for (int member : item.members) {
            LayerNode& node = state.nodes[static_cast<size_t>(member)];
            const double x = item.real ? p[i] : target[static_cast<size_t>(member)] + (p[i] - item.x);
            const double move = std::abs(x - node.x);
            if (move > stillMove) {
                change.changed = true;
                if (item.real) {
                    change.movedReals.push_back(member);
                }
            }
            if (item.real) {
                change.maxMove = std::max(change.maxMove, move);
            }
            node.x = x;
            node.order = static_cast<int>(layer.size());
            layer.push_back(member);
        }
    }
    change.changed = change.changed || layer != before;
    return change;
}

}  // namespace

std::vector<RowItem> formBundles(const std::vector<LayerNode>& nodes, const std::vector<int>& dummies,
                                 const std::vector<double>& target, double maxWidth, const Params& params) {
    const double joinDistance = 2 * params.dummyGap + maxWidth;
    // While walking, left and right hold the absolute edges of each bundle's box.
    std::vector<RowItem> bundles;
    for (int d : dummies) {
        const LayerNode& dummy = nodes[static_cast<size_t>(d)];
        const double t = target[static_cast<size_t>(d)];
        const double left = t + dummy.left;
        const double right = t + dummy.right;
        if (!bundles.empty() && left - bundles.back().right < joinDistance) {
            RowItem& bundle = bundles.back();
            bundle.members.push_back(d);
            bundle.left = std::min(bundle.left, left);
            bundle.right = std::max(bundle.right, right);
        } else {
            bundles.push_back({{d}, t, left, right, 0, bundleWeight, false});
        }
        // A wide wire with a later target can reach back over earlier bundles; those
        // become one bundle, so that no two bundles overlap or stand closer than the
        // join distance. Laid side by side, overlapping bundles would widen the row
        // beyond the wires themselves, and every round more.
        while (bundles.size() >= 2 &&
               bundles.back().left - bundles[bundles.size() - 2].right < joinDistance) {
            RowItem last = std::move(bundles.back());
            bundles.pop_back();
            RowItem& bundle = bundles.back();
            bundle.members.insert(bundle.members.end(), last.members.begin(), last.members.end());
            bundle.left = std::min(bundle.left, last.left);
            bundle.right = std::max(bundle.right, last.right);
        }
    }
    for (RowItem& bundle : bundles) {
        bundle.center = (bundle.left + bundle.right) / 2;
        bundle.left -= bundle.x;
        bundle.right -= bundle.x;
    }
    return bundles;
}

std::vector<int> assignSlots(const std::vector<RowItem>& reals, const std::vector<RowItem>& bundles,
                             const Params& params) {
    const int bundleCount = static_cast<int>(bundles.size());
    std::vector<int> slotOf(reals.size(), 0);
    std::vector<int> lastMove(reals.size(), 0);
    for (size_t i = 0; i < reals.size(); ++i) {
        for (const RowItem& bundle : bundles) {
            slotOf[i] += bundle.center < reals[i].center ? 1 : 0;
        }
    }
    if (bundleCount < 2 || reals.empty()) {
        return slotOf;
    }
    auto leftEdge = [](const RowItem& item) {
        return item.x + item.left;
    };
    auto rightEdge = [](const RowItem& item) {
        return item.x + item.right;
    };
    const int moveLimit = 4 * (bundleCount + 1) * static_cast<int>(reals.size());
    int moves = 0;
    bool moved = true;
    while (moved && moves < moveLimit) {
        moved = false;
        for (int g = 1; g < bundleCount; ++g) {
            int first = -1;
            int last = -1;
            double need = -params.nodeGap;
            for (size_t i = 0; i < reals.size(); ++i) {
                if (slotOf[i] != g) {
                    continue;
                }
                first = first < 0 ? static_cast<int>(i) : first;
                last = static_cast<int>(i);
                need += reals[i].right - reals[i].left + params.nodeGap;
            }
            const RowItem& before = bundles[static_cast<size_t>(g - 1)];
            const RowItem& after = bundles[static_cast<size_t>(g)];
            const double room = (leftEdge(after) - params.dummyGap) - (rightEdge(before) + params.dummyGap);
            if (first < 0 || need <= room) {
                continue;
            }
            const RowItem& firstItem = reals[static_cast<size_t>(first)];
            const RowItem& lastItem = reals[static_cast<size_t>(last)];
            int item = last;
            int direction = 1;
            if (lastMove[static_cast<size_t>(first)] <= 0) {
                const double costRight = (rightEdge(after) + params.dummyGap) - leftEdge(lastItem);
                const double costLeft = rightEdge(firstItem) - (leftEdge(before) - params.dummyGap);
                if (costRight >= costLeft || lastMove[static_cast<size_t>(last)] < 0) {
                    item = first;
                    direction = -1;
                }
            }
            slotOf[static_cast<size_t>(item)] += direction;
            lastMove[static_cast<size_t>(item)] = direction;
            moved = true;
            ++moves;
        }
    }
    return slotOf;
}

bool refineRows(ComponentState& state) {
    const Frame frame = frameOf(state);
    const std::vector<Crossing> crossings = crossingsOf(state, frame);
    std::vector<double> target(state.nodes.size(), 0.0);
    // The rows whose targets read each real node's x. A row is refined again only when it
    // changed last time or a node that its wires end at moved since; otherwise it would
    // come out as it is.
    std::vector<std::vector<int>> readers(state.nodes.size());
    for (const LayerNode& dummy : state.nodes) {
        if (dummy.node < 0) {
            const OrientedEdge& edge = state.edges[static_cast<size_t>(dummy.edge)];
            readers[static_cast<size_t>(edge.from)].push_back(dummy.layer);
            readers[static_cast<size_t>(edge.to)].push_back(dummy.layer);
        }
    }
    std::vector<bool> stale(state.layers.size(), true);
    for (int iteration = 0; iteration < maxIterations; ++iteration) {
        double maxMove = 0;
        for (size_t layer = 0; layer < state.layers.size(); ++layer) {
            if (!stale[layer]) {
                continue;
            }
            // Each row follows the moves of the rows above it in the same round.
            computeTargets(state, frame, crossings, static_cast<int>(layer), target);
            const RowChange change = refineRow(state, static_cast<int>(layer), target);
            stale[layer] = change.changed;
            maxMove = std::max(maxMove, change.maxMove);
            for (int moved : change.movedReals) {
                for (int reader : readers[static_cast<size_t>(moved)]) {
                    stale[static_cast<size_t>(reader)] = true;
                }
            }
        }
        if (maxMove < restingMove) {
            return true;
        }
    }
    return false;
}

}  // namespace graphlayout
