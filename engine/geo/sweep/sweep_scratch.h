#pragma once
// Everything a sweep cook works in, kept by the node between cooks so that
// its buffers keep their capacity.
#include <cstdint>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/memory_tracker.h"
#include "core/unfilled_vector.h"
#include "geo/sweep/order_attrib.h"
#include "geo/sweep/piece.h"

namespace zv::geo::sweep {

struct Scratch {
    ElementGroup backboneGroup{nullptr, "", AttributeOwner::Primitive, 0, false, false};
    ElementGroup crossGroup{nullptr, "", AttributeOwner::Primitive, 0, false, false};
    TrackedVector<int32_t> backboneList;
    TrackedVector<int32_t> crossList;
    OrderAttrib orderAttrib;
    TrackedVector<Piece> pieces;
    TrackedVector<Grid> grids;
    // One cross-section primitive per row of every piece with several.
    TrackedVector<int32_t> rowSections;
    TrackedVector<int32_t> taken;
    UnfilledVector<int32_t> primVertexCounts;
    UnfilledVector<uint8_t> primClosedFlags;
    UnfilledVector<int32_t> primStartVertices;
    UnfilledVector<int32_t> vertexPoints;
    // The inputs with their curves turned into polygons.
    TrackedPtr<Detail> convertedBackbones;
    TrackedPtr<Detail> convertedCrossSections;
};

}  // namespace zv::geo::sweep
