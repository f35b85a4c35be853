#pragma once

// A bounding-box hierarchy over the primitives of the geometry to fracture,
// walked against a cell's planes in their cutting order: whole groups of
// primitives that lie inside the first planes and wholly beyond the next one
// are told apart from those that may reach the cell.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/memory_tracker.h"
#include "geo/fracture/convex_cell.h"

namespace zv::geo::fracture {

struct PrimitiveTreeNode {
    // {min x, min y, min z, max x, max y, max z} over the node's primitives.
    double box[6];
    // The node's primitives are order[first, first + count).
    int32_t first;
    int32_t count;
    // The second child, or -1 for a leaf; the first child follows the node.
    int32_t second;
};

struct PrimitiveTree {
    TrackedVector<PrimitiveTreeNode> nodes;
    TrackedVector<int32_t> order;
    // The box of order[i] at 6 * i: a leaf's boxes lie side by side.
    TrackedVector<double> orderedBoxes;
    // Primitives without a finite box: never placed in the tree.
    TrackedVector<int32_t> loose;
    // The largest absolute coordinate of the root box, 0 without one.
    double reach = 0;
};

// boxes: six doubles per primitive (empty boxes are +infinity / -infinity).
void buildPrimitiveTree(const double* boxes, int64_t primitives, PrimitiveTree& tree,
                        const CookStop& stop = {});

// Where box stands against the plane: -1 wholly below -margin, 1 wholly
// above margin, else 0 (also for a not-a-number distance).
// Each bound takes per axis the box end that the normal's sign makes extreme.
inline int boxSide(const double* box, const CutPlane& plane, double margin) {
    const double* n = plane.normal;
    double high = -plane.offset;
    for (int k = 0; k < 3; ++k) {
        high += n[k] * box[n[k] < 0 ? k : k + 3];
    }
    if (high < -margin) {
        return -1;
    }
    double low = -plane.offset;
    for (int k = 0; k < 3; ++k) {
        low += n[k] * box[n[k] < 0 ? k + 3 : k];
    }
    return low > margin ? 1 : 0;
}

namespace detail {

// The first plane from start that box is not wholly inside of (planeCount
// when none), and its side.
inline int32_t firstUndecided(const double* box, const CutPlane* planes, const double* margins, int32_t start,
                              int32_t planeCount, int& side) {
    for (int32_t p = start; p < planeCount; ++p) {
        side = boxSide(box, planes[p], margins[p]);
        if (side >= 0) {
            return p;
        }
    }
    side = -1;
    return planeCount;
}

inline bool misses(const double* box, const double* within) {
    for (int a = 0; a < 3; ++a) {
        if (!(box[a] <= within[a + 3]) || !(box[a + 3] >= within[a])) {
            return true;
        }
    }
    return false;
}

}  // namespace detail

// Calls keep(first, count, plane) for order ranges whose primitives lie
// inside planes[0, plane) and not wholly beyond planes[plane] (plane is
// planeCount for ranges inside every plane), and reject(first, count, plane)
// for ranges inside planes[0, plane) and wholly beyond planes[plane]. Nodes
// and leaf primitives whose box misses within (when given) are skipped; a
// range can still hold boxes that miss it. The loose primitives are not
// visited.
// leafBox(i) gives the box of order[i].
template <class LeafBox, class Keep, class Reject>
void walkPrimitiveTreeBy(const PrimitiveTree& tree, LeafBox&& leafBox, const CutPlane* planes,
                         const double* margins, int32_t planeCount, const double* within,
                         TrackedVector<int64_t>& stack, Keep&& keep, Reject&& reject) {
    if (tree.nodes.empty()) {
        return;
    }
    // Entries: node << 32 | first undecided plane.
    stack.clear();
    stack.push_back(0);
    while (!stack.empty()) {
        const int64_t entry = stack.back();
        stack.pop_back();
        const PrimitiveTreeNode& node = tree.nodes[static_cast<size_t>(entry >> 32)];
        if (within && detail::misses(node.box, within)) {
            continue;
        }
        int side = 0;
        const int32_t p = detail::firstUndecided(node.box, planes, margins,
                                                 static_cast<int32_t>(entry & 0xffffffff), planeCount, side);
        if (side < 0) {
            keep(node.first, node.count, p);
        } else if (side > 0) {
            reject(node.first, node.count, p);
        } else if (node.second >= 0) {
            const int64_t self = entry >> 32;
            stack.push_back((static_cast<int64_t>(node.second) << 32) | p);
            stack.push_back(((self + 1) << 32) | p);
        } else {
            for (int32_t i = node.first; i < node.first + node.count; ++i) {
                const double* box = leafBox(i);
                if (within && detail::misses(box, within)) {
                    continue;
                }
                const int32_t q = detail::firstUndecided(box, planes, margins, p, planeCount, side);
                if (side > 0) {
                    reject(i, 1, q);
                } else {
                    keep(i, 1, q);
                }
            }
        }
    }
}

// The walk over boxes, six doubles per primitive.
template <class Keep, class Reject>
void walkPrimitiveTree(const PrimitiveTree& tree, const double* boxes, const CutPlane* planes,
                       const double* margins, int32_t planeCount, const double* within,
                       TrackedVector<int64_t>& stack, Keep&& keep, Reject&& reject) {
    walkPrimitiveTreeBy(
        tree, [&](int32_t i) { return boxes + 6 * static_cast<int64_t>(tree.order[static_cast<size_t>(i)]); },
        planes, margins, planeCount, within, stack, keep, reject);
}

// The walk over the tree's own copy of the boxes.
template <class Keep, class Reject>
void walkPrimitiveTree(const PrimitiveTree& tree, const CutPlane* planes, const double* margins,
                       int32_t planeCount, const double* within, TrackedVector<int64_t>& stack, Keep&& keep,
                       Reject&& reject) {
    walkPrimitiveTreeBy(
        tree, [&](int32_t i) { return tree.orderedBoxes.data() + 6 * static_cast<int64_t>(i); }, planes,
        margins, planeCount, within, stack, keep, reject);
}

}  // namespace zv::geo::fracture
