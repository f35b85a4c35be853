#pragma once

// The bounding-volume hierarchy over the source primitives of attribute
// transfer's vertex stage: nodes in one flat list, an inner node's children
// at first and first + 1, leaves of at most four primitives.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/math/bbox3.h"
#include "core/memory_tracker.h"

namespace zv::geo::attributes {

// The box of the positions of the primitive's vertices; the empty box for a
// primitive without vertices.
math::BBox3<double> primitiveBounds(const Detail& d, int64_t primitive);

class PrimBvh {
public:
    struct Entry {
        // The midpoint of the primitive's box.
        math::Vec3d centre;
        int32_t primitive;
    };
    struct Node {
        math::BBox3<double> box;
        // Inner nodes (count 0): the left child; the right one follows it.
        // Leaves: the first of count entries.
        int32_t first = 0;
        int32_t count = 0;
    };

    // One entry per listed primitive of source (each with a vertex), then
    // the nodes; no node for an empty list. The nodes look at the stop.
    void build(const Detail& source, const TrackedVector<int32_t>& primitives, const CookStop& stop = {});

    const TrackedVector<Node>& nodes() const { return nodes_; }
    const TrackedVector<Entry>& entries() const { return entries_; }

private:
    struct Builder;

    TrackedVector<Node> nodes_;
    TrackedVector<Entry> entries_;
};

}  // namespace zv::geo::attributes
