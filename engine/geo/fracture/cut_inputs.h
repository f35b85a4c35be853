#pragma once

// Flat arrays the cells read instead of the paged container: every point
// position in double precision, every primitive's box and whether it is
// taken whole (not a closed polygon of at least 3 vertices).

#include <cstdint>

#include "core/detail.h"
#include "core/memory_tracker.h"

namespace zv::geo::fracture {

struct CutInputArrays {
    TrackedVector<double> positions;
    TrackedVector<double> primitiveBoxes;
    TrackedVector<uint8_t> openFlags;
};

void prepareCutInputs(const Detail& part, CutInputArrays& arrays);

}  // namespace zv::geo::fracture
