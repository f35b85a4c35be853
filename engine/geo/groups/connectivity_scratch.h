#pragma once

// The reusable buffers of piece labelling: the union-find forest, piece
// numbers and labels, the edge records of the seam variant, the UV islands
// with their hash grid, interned label strings and the include, seam and
// seam-primitive groups.

#include <cstdint>

#include "core/edge_group.h"
#include "core/element_group.h"
#include "core/index_hash_map.h"
#include "core/memory_tracker.h"

namespace zv::geo::groups {

// An edge of a closed primitive: the smaller point in bits 0-31, the larger
// in bits 32-63; index is the record's insertion position.
struct EdgeRecord {
    uint64_t key;
    int32_t primitive;
    int32_t index;
};

struct ConnectivityScratch {
    ConnectivityScratch()
        : seamEdges(nullptr, {}, false),
          pointGroup(nullptr, {}, AttributeOwner::Point, 0, false, false),
          primitiveGroup(nullptr, {}, AttributeOwner::Primitive, 0, false, false),
          seamPrimitives(nullptr, {}, AttributeOwner::Primitive, 0, false, false) {}

    TrackedVector<int32_t> parent;
    TrackedVector<uint8_t> rank;
    TrackedVector<int32_t> rootNumber;
    TrackedVector<int32_t> labels;
    TrackedVector<int32_t> firstOpenPrimitive;
    TrackedVector<EdgeRecord> edgeRecords;
    TrackedVector<int32_t> sortedPosition;
    TrackedVector<int32_t> vertexIsland;
    TrackedVector<int32_t> islandVertex;
    TrackedVector<int32_t> nextInCell;
    IndexHashMap cellIndex;
    TrackedVector<int32_t> labelString;
    EdgeGroup seamEdges;
    ElementGroup pointGroup;
    ElementGroup primitiveGroup;
    ElementGroup seamPrimitives;
};

}  // namespace zv::geo::groups
