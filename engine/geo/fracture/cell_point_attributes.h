#pragma once

// Copies of the cell points' attributes onto the elements of the pieces
// and the constraint points.

#include <cstdint>
#include <string_view>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"

namespace zv::geo::fracture {

struct CellAttributeSource {
    const Detail* cellPoints = nullptr;
    StringsTable* strings = nullptr;
    int64_t cellCount = 0;
};

// Every point attribute of the cell points except "P" whose name matches
// pattern is made on destination's owner like the source, and element e
// takes the value of cell point cells[e] when that is a cell; other elements
// keep their values.
void copyCellPointAttributes(const CellAttributeSource& source, Detail& destination, AttributeOwner owner,
                             std::string_view pattern, const TrackedVector<int32_t>& cells);

// The cell of the last primitive that uses each point; -1 for unused points.
TrackedVector<int32_t> pointCells(const Detail& pieces, const TrackedVector<int32_t>& primitiveCells);

}  // namespace zv::geo::fracture
