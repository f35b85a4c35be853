#pragma once

// The bounding-box hierarchy shared by every box tree of the engine: ranges
// of items split at their middle down to leaves of at most four, nodes laid
// out in one of two ways, and the nearest-box-first walk of the closest-item
// queries. What an item is, how a range is ordered and what a node holds
// belong to the builder and the walk's callbacks.

#include <tbb/parallel_invoke.h>

#include <cstdint>
#include <utility>

#include "core/cook_stop_work.h"

namespace zv::geo::spatial {

inline constexpr int32_t kLeafItems = 4;

// Nodes of a hierarchy over n items: 1 for n <= 4, else
// 1 + nodeCount(n / 2) + nodeCount(n - n / 2).
int32_t nodeCount(int64_t n);

// Where a node's children go. Preorder: the left child follows its parent,
// the right one follows the left subtree. Paired: the two children side by
// side, then the left subtree's other nodes, then the right's.
enum class Layout { Preorder, Paired };

// A Builder holds the items and the nodes and provides:
// - Range: what a range passes on to its halves (an empty struct for none);
// - kParallelItems: the smallest range whose halves build side by side;
// - leaf(node, begin, end, range): fills a leaf over items [begin, end);
// - split(begin, mid, end, range): orders the range so that no item before
//   mid sorts after one from mid on, and returns the halves' ranges;
// - join(node, begin, end, left, right): fills an inner node once both
//   children are built.
// A range of a stretch of items or more looks at the stop before its split,
// a pass over its items.
template <Layout L, class Builder>
void buildNode(Builder& builder, int32_t node, int32_t free, int32_t begin, int32_t end,
               const typename Builder::Range& range, const CookStop& stop) {
    if (end - begin <= kLeafItems) {
        builder.leaf(node, begin, end, range);
        return;
    }
    if (end - begin >= kStopStretch) {
        stop.check();
    }
    const int32_t mid = begin + (end - begin) / 2;
    const std::pair<typename Builder::Range, typename Builder::Range> halves =
        builder.split(begin, mid, end, range);
    int32_t left = node + 1;
    int32_t right = node + 1 + nodeCount(mid - begin);
    int32_t leftFree = 0;
    int32_t rightFree = 0;
    if constexpr (L == Layout::Paired) {
        left = free;
        right = free + 1;
        leftFree = free + 2;
        rightFree = free + 1 + nodeCount(mid - begin);
    }
    if (end - begin >= Builder::kParallelItems) {
        tbb::parallel_invoke([&] { buildNode<L>(builder, left, leftFree, begin, mid, halves.first, stop); },
                             [&] { buildNode<L>(builder, right, rightFree, mid, end, halves.second, stop); });
    } else {
        buildNode<L>(builder, left, leftFree, begin, mid, halves.first, stop);
        buildNode<L>(builder, right, rightFree, mid, end, halves.second, stop);
    }
    builder.join(node, begin, end, left, right);
}

// Builds the hierarchy over n items into nodeCount(n) nodes, root at 0;
// nothing for no items. Throws CookError kCookInterrupted when the stop is
// requested.
template <Layout L, class Builder>
void buildTree(Builder& builder, int32_t n, const typename Builder::Range& root = {},
               const CookStop& stop = CookStop::current()) {
    if (n > 0) {
        buildNode<L>(builder, 0, 1, 0, n, root, stop);
    }
}

// Squared distance from p to the box from lo to hi, 0 inside; the corners
// and p index as three coordinates. Inlined into the walks' callbacks.
template <class Corner, class Point>
[[gnu::always_inline]] inline double boxDistance2(const Corner& lo, const Corner& hi, const Point& p) {
    double sum = 0.0;
    for (int a = 0; a < 3; ++a) {
        const double l = lo[a];
        const double h = hi[a];
        const double gap = p[a] < l ? l - p[a] : (p[a] > h ? p[a] - h : 0.0);
        sum += gap * gap;
    }
    return sum;
}

// Walks a hierarchy from node 0, nearest box first. distance(i) is the
// squared distance from the query to node i's box; a node farther than
// bound() when its turn comes is passed over. children(i, left, right) is
// false for a leaf, which goes to leaf(i); of an inner node's children the
// nearer is walked first, the right one on a tie. Trees up to 2^31 items are
// far shallower than the stack. Inlined into each query, so that the
// callbacks' state stays in registers.
template <class Children, class Distance, class Bound, class Leaf>
[[gnu::always_inline]] inline void walkNearestFirst(Children&& children, Distance&& distance, Bound&& bound,
                                                    Leaf&& leaf) {
    struct Entry {
        int32_t node;
        double distance;
    };
    constexpr int kStackSize = 96;
    Entry stack[kStackSize];
    int size = 0;
    stack[size++] = {0, distance(0)};
    while (size > 0) {
        const Entry top = stack[--size];
        if (top.distance > bound()) {
            continue;
        }
        int32_t left = 0;
        int32_t right = 0;
        if (!children(top.node, left, right)) {
            leaf(top.node);
            continue;
        }
        if (size + 2 > kStackSize) {
            continue;
        }
        const double dl = distance(left);
        const double dr = distance(right);
        if (dl < dr) {
            stack[size++] = {right, dr};
            stack[size++] = {left, dl};
        } else {
            stack[size++] = {left, dl};
            stack[size++] = {right, dr};
        }
    }
}

}  // namespace zv::geo::spatial
