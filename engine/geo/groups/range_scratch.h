#pragma once

// The working storage of the range instances of one cook: the vertex
// adjacency tables (built once per cook), the candidate list, its connected
// pieces, the picked elements and the base, collision and intersect sets.

#include <cstdint>

#include "core/edge_group.h"
#include "core/element_group.h"
#include "core/memory_tracker.h"

namespace zv::geo::groups {

struct GroupRangeScratch {
    GroupRangeScratch()
        : baseSelection(nullptr, {}, AttributeOwner::Point, 0, false, false),
          collisionSelection(nullptr, {}, AttributeOwner::Point, 0, false, false),
          collisionEdges(nullptr, {}, false),
          intersectSelection(nullptr, {}, AttributeOwner::Point, 0, false, false) {}

    bool topologyBuilt = false;
    // Per point, the start of its run in pointVertices (point count + 1).
    TrackedVector<int32_t> pointVertexStart;
    // Vertices with a primitive grouped by point, ascending within a point.
    TrackedVector<int32_t> pointVertices;
    // Per vertex, its primitive or -1.
    TrackedVector<int32_t> vertexPrimitive;
    // Per point, 1 when an open primitive has a vertex on it.
    TrackedVector<uint8_t> pointOnOpenPrimitive;
    // Per element: -1 no candidate, -2 candidate without piece, else piece.
    TrackedVector<int32_t> pieceOf;
    TrackedVector<int32_t> selection;
    TrackedVector<int32_t> queue;
    TrackedVector<int32_t> pieceOffsets;
    TrackedVector<int32_t> pieceElements;
    TrackedVector<int32_t> result;
    TrackedVector<uint8_t> collisionPointMask;
    TrackedVector<uint8_t> collisionPrimMask;
    ElementGroup baseSelection;
    ElementGroup collisionSelection;
    EdgeGroup collisionEdges;
    ElementGroup intersectSelection;
};

}  // namespace zv::geo::groups
