#pragma once

// The last phase of attribute transfer: for each chosen attribute, the
// matching destination attribute is prepared and the transferred values
// are written from the stage results, or copied for detail attributes.

#include "core/attribute.h"
#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/attributes/transfer_scratch.h"

namespace zv::geo::attributes {

struct TransferItem {
    AttributeOwner owner;
    TrackedString name;
};

// Nothing when source has no such attribute. Otherwise the destination
// attribute takes the source's storage, tuple size and type info: kept
// when it already had them (and then blended where the blend is below 1),
// else made anew holding the source's defaults, a point attribute of the
// name then dropping the vertex one and a vertex attribute the point one
// (never "P"). Floats are weighted sums of the samples, integers and
// strings come from the nearest sample or the dominant vertex.
void writeTransferItem(const Detail& source, Detail& dest, const TransferItem& item,
                       const TransferScratch& scratch);

}  // namespace zv::geo::attributes
