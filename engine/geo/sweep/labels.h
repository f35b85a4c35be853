#pragma once
// Integer labels of where each output point and primitive sits in its
// sweep grid, and the primitives of the end caps.
#include <cstdint>

#include "core/attribute.h"
#include "core/element_group.h"
#include "geo/sweep/settings.h"
#include "geo/sweep/sweep_scratch.h"

namespace zv::geo::sweep {

enum class PointLabel : int32_t { Row = 0, Column = 1, CurveNumber = 2, CrossNumber = 3 };

// Component 0 of labels (int, or float for the positions): a point shared
// by several grid nodes takes the first node's value.
template <class T>
void writePointLabels(PageAttribute<T>& labels, const Scratch& scratch, const Settings& s, PointLabel kind);

// The grid row (or column) of every primitive's cell or line; a single
// start cap gets 0, a single end cap the piece's rows (or 0).
void primCellValues(PageAttribute<int>& labels, const Scratch& scratch, bool swapRowsColumns, bool column);

// Single caps, and the primitives of the cap rows of grid caps.
void addCapCellsToGroup(ElementGroup& group, const Scratch& scratch, const Settings& s);

}  // namespace zv::geo::sweep
