// Wire-aware row refinement: each long wire is a cubic from its output port down to its
// input port; its dummy nodes move to where it crosses their rows, nearby wires form
// bundles, and the row's real nodes are placed around the bundles.
#include "nodeeditor/graph_layout_rows.h"

#include <algorithm>
#include <cmath>

namespace graphlayout {

namespace {

constexpr int maxIterations = 200;
constexpr double restingMove = 0.25;
constexpr int bisectionSteps = 40;
constexpr double bundleWeight = 1000;

struct Band {
    double top = 0;
    double bottom = 0;
};

// The wire's curve from A (output port) to D (input port), leaving and entering vertically.
struct Wire {
    double ax;
    double ay;
    double dx;
    double dy;
    double c;

    double y(double t) const {
        const double u = 1 - t;
        return u * u * u * ay + 3 * u * u * t * (ay + c) + 3 * u * t * t * (dy - c) + t * t * t * dy;
    }
    double x(double t) const { return ax + (dx - ax) * t * t * (3 - 2 * t); }

    double xAtHeight(double h) const {
        if (ay >= h) {
            return ax;
        }
        if (h >= dy) {
            return dx;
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
        return x((lower + upper) / 2);
    }
};

Band bandOf(const ComponentState& state) {
    Band band;
    for (int member : state.members) {
        const Node& node = state.input[static_cast<size_t>(member)];
        band.top = std::min(band.top, node.inPortY);
        band.bottom = std::max(band.bottom, node.outPortY);
    }
    return band;
}

// Targets of the dummy nodes (other entries unused); widens each dummy to its wire's sweep.
void computeTargets(ComponentState& state, const Band& band, std::vector<double>& target) {
    const double step = state.params.layerStep;
    for (size_t i = 0; i < state.nodes.size(); ++i) {
        LayerNode& dummy = state.nodes[i];
        if (dummy.node >= 0) {
            continue;
        }
        const OrientedEdge& edge = state.edges[static_cast<size_t>(dummy.edge)];
        if (edge.reversed) {
            target[i] = dummy.x;
            continue;
        }
        const Node& top = state.input[static_cast<size_t>(state.members[static_cast<size_t>(edge.from)])];
        const Node& bottom = state.input[static_cast<size_t>(state.members[static_cast<size_t>(edge.to)])];
        Wire wire;
        wire.ax = state.nodes[static_cast<size_t>(edge.from)].x + edge.fromPortX;
        wire.ay = state.layerOf[static_cast<size_t>(edge.from)] * step + top.outPortY;
        wire.dx = state.nodes[static_cast<size_t>(edge.to)].x + edge.toPortX;
        wire.dy = state.layerOf[static_cast<size_t>(edge.to)] * step + bottom.inPortY;
        wire.c = std::clamp(std::abs(wire.dy - wire.ay) / 2, 40.0, 150.0);
        const double xTop = wire.xAtHeight(dummy.layer * step + band.top - 6);
        const double xBottom = wire.xAtHeight(dummy.layer * step + band.bottom + 6);
        const double half = std::abs(xTop - xBottom) / 2;
        target[i] = (xTop + xBottom) / 2;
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

// Refines the row of one layer; returns the largest move of a real node.
double refineRow(ComponentState& state, int layerIndex, const std::vector<double>& target) {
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
    if (dummies.empty()) {
        return 0;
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

    double maxMove = 0;
    layer.clear();
    for (size_t i = 0; i < sequence.size(); ++i) {
        const RowItem& item = *sequence[i];
        for (int member : item.members) {
            LayerNode& node = state.nodes[static_cast<size_t>(member)];
            if (item.real) {
                maxMove = std::max(maxMove, std::abs(p[i] - node.x));
                node.x = p[i];
            } else {
                node.x = target[static_cast<size_t>(member)] + (p[i] - item.x);
            }
            node.order = static_cast<int>(layer.size());
            layer.push_back(member);
        }
    }
    return maxMove;
}

}  // namespace

std::vector<RowItem> formBundles(const std::vector<LayerNode>& nodes, const std::vector<int>& dummies,
                                 const std::vector<double>& target, double maxWidth, const Params& params) {
    const double joinDistance = 2 * params.dummyGap + maxWidth;
    std::vector<RowItem> bundles;
    double boxLeft = 0;
    double boxRight = 0;
    auto closeBundle = [&] {
        RowItem& bundle = bundles.back();
        bundle.left = boxLeft - bundle.x;
        bundle.right = boxRight - bundle.x;
        bundle.center = (boxLeft + boxRight) / 2;
    };
    for (int d : dummies) {
        const LayerNode& dummy = nodes[static_cast<size_t>(d)];
        const double t = target[static_cast<size_t>(d)];
        const double left = t + dummy.left;
        const double right = t + dummy.right;
        if (!bundles.empty() && left - boxRight < joinDistance) {
            bundles.back().members.push_back(d);
            boxLeft = std::min(boxLeft, left);
            boxRight = std::max(boxRight, right);
            continue;
        }
        if (!bundles.empty()) {
            closeBundle();
        }
        bundles.push_back({{d}, t, 0, 0, 0, bundleWeight, false});
        boxLeft = left;
        boxRight = right;
    }
    if (!bundles.empty()) {
        closeBundle();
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

void refineRows(ComponentState& state) {
    const Band band = bandOf(state);
    const std::vector<LayerNode> balancedNodes = state.nodes;
    const std::vector<std::vector<int>> balancedLayers = state.layers;
    std::vector<double> target(state.nodes.size(), 0.0);
    for (int iteration = 0; iteration < maxIterations; ++iteration) {
        computeTargets(state, band, target);
        double maxMove = 0;
        for (size_t layer = 0; layer < state.layers.size(); ++layer) {
            maxMove = std::max(maxMove, refineRow(state, static_cast<int>(layer), target));
        }
        if (maxMove < restingMove) {
            return;
        }
    }
    // Not at rest: wires pushing nodes that end other wires can widen the rows without
    // bound, so the balanced positions stand.
    state.nodes = balancedNodes;
    state.layers = balancedLayers;
}

}  // namespace graphlayout
