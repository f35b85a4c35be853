#pragma once
// The working set of one copy-transform node, kept with its capacity between
// cooks: the element lists of one added copy and the source selections.
#include <cstdint>

#include "core/element_group.h"
#include "core/memory_tracker.h"

namespace zv::geo::copy {

struct CopyXformScratch {
    // Source vertices of one copy, primitive by primitive in prims order.
    TrackedVector<int32_t> vertices;
    // Source points of one copy, ascending.
    TrackedVector<int32_t> points;
    // Source primitives of one copy, ascending.
    TrackedVector<int32_t> prims;
    // Per entry of vertices: its point within a copy (index in points with a
    // source group, -1 when absent; else the source point).
    TrackedVector<int32_t> vertexPoint;
    // Per entry of prims: the index in vertices of its first vertex.
    TrackedVector<int32_t> primStart;
    ElementGroup sourcePoints{nullptr, {}, AttributeOwner::Point, 0, false, true};
    ElementGroup sourcePrims{nullptr, {}, AttributeOwner::Primitive, 0, false, true};
};

}  // namespace zv::geo::copy
