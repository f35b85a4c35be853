#pragma once

// The per-cell phase over every site, held to an output bound: a count of
// what the primitives taken whole add comes first, and each finished piece
// adds to running totals past which no further site starts.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/memory_tracker.h"
#include "geo/fracture/cell_build.h"
#include "geo/fracture/cell_piece.h"

namespace zv::geo::fracture {

struct OutputLimits {
    int64_t points;
    int64_t vertices;
    int64_t primitives;
};

// cells is resized to the site count. False when the pieces would pass a
// limit; cells is then left empty. Each thread looks at the stop by the work
// of its sites.
bool buildCellPieces(const TrackedVector<TrackedVector<int32_t>>& neighbours, const CellInputs& in,
                     const OutputLimits& limits, TrackedVector<CellPiece>& cells, const CookStop& stop = {});

}  // namespace zv::geo::fracture
