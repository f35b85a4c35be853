#pragma once

// What the Boolean operator keeps for one cook: the operand selections, the
// mesh Boolean's records of every output element (with the input A
// primitives passed through appended) and the maps of the edge group
// transfer.

#include <cstdint>

#include "core/attribute.h"
#include "core/element_group.h"
#include "core/index_hash_map.h"
#include "core/memory_tracker.h"
#include "geo/meshbool/meshbool.h"

namespace zv::geo::boolean {

struct BooleanScratch {
    ElementGroup groupA{nullptr, {}, AttributeOwner::Primitive, 0, false, false};
    ElementGroup groupB{nullptr, {}, AttributeOwner::Primitive, 0, false, false};
    meshbool::Result result;
    // Output point of each point of A used by a passed-through primitive, -1 for none.
    TrackedVector<int32_t> aPointMap;
    // Output point of each point of the input whose edge groups are carried over, -1 for none.
    TrackedVector<int64_t> sourcePointMap;
    // Undirected output edges, keyed (smaller point << 32) | larger point.
    IndexHashMap outputEdges;
};

}  // namespace zv::geo::boolean
