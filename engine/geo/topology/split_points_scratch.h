#pragma once

// The working set of one point-splitting node, kept with its capacity
// between cooks; every cook refills what it reads.

#include <cstdint>

#include "core/element_group.h"
#include "core/memory_tracker.h"

namespace zv::geo::topology {

// One compared attribute: a vertex attribute, or a primitive one.
struct SplitAttribute {
    TrackedString attributeName;
    uint8_t isPrimitive = 0;
};

struct SplitPointsScratch {
    SplitPointsScratch() : selection(nullptr, {}, AttributeOwner::Vertex, 0, false, false) {}

    // Per vertex: its point, then the point the split gives it.
    TrackedVector<int32_t> vertexPoints;
    // Per vertex: the primitive holding it, -1 for none.
    TrackedVector<int32_t> vertexPrims;
    // Per new point k (numbered P + k): the input point it copies.
    TrackedVector<int32_t> sourcePoints;
    // The vertices of every point, ascending within each point's run.
    TrackedVector<int32_t> pointVertexStarts;
    TrackedVector<int32_t> pointVertices;
    TrackedVector<int32_t> fillCursor;
    TrackedVector<uint8_t> vertexSelected;
    // Per vertex of the point in hand, highest first: its class.
    TrackedVector<int32_t> vertexClasses;
    // Per class of the point in hand: the first vertex met.
    TrackedVector<int32_t> classFirstVertices;
    // Per class: the visiting position of its first vertex.
    TrackedVector<int32_t> classFirstVisited;
    // Per class: the class made before it in the same cell, -1 for none.
    TrackedVector<int32_t> classNextInCell;
    // Per class: the new point its selected vertices move to, -1 for none.
    TrackedVector<int32_t> classPoints;
    // The compared values of the point in hand's vertices, highest first.
    TrackedVector<double> runValues;
    // Per vertex of the point in hand, highest first: 0 when it can equal
    // another vertex.
    TrackedVector<uint8_t> runUnmatched;
    // Cell hash of the classes of a point with many vertices: the last
    // class of each cell (-1 empty) and the cell's key.
    TrackedVector<int32_t> cellClasses;
    TrackedVector<uint64_t> cellKeys;
    TrackedVector<uint64_t> edgeKeys;
    TrackedVector<SplitAttribute> compareList;
    ElementGroup selection;
};

}  // namespace zv::geo::topology
