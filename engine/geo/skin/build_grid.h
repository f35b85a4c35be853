#pragma once

// Building the grid of one set of cross sections: a row of source samples
// per cross section, then every short row lengthened by midpoints of its
// longest segments until all rows are as long as the longest.

#include <cstdint>
#include <span>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/skin/grid.h"

namespace zv::geo::skin {

// A made sample of a row that is not yet in the grid.
struct PendingSample {
    int32_t parentA;
    int32_t parentB;
    math::Vec3f position;
};

// A piece of a row while it is lengthened: from and to are sample
// references (a grid sample id, or ~k for pending sample k of the row);
// path orders the pieces of one initial segment, depth counts its halvings.
struct RowSegment {
    int32_t from;
    int32_t to;
    float length;
    int32_t segment;
    uint64_t path;
    int32_t depth;
};

using SampleRow = TrackedVector<int32_t>;
using PendingRow = TrackedVector<PendingSample>;

// What lengthenRows works on: the grid's source samples, and per row its
// sample references and pending samples.
struct RowContext {
    const Grid& grid;
    TrackedVector<SampleRow>& rows;
    TrackedVector<PendingRow>& pending;
    int64_t target;
    bool closedU;
};

// Whether the grid of these primitives is closed across its rows: mayClose
// and every primitive closed.
bool gridClosedU(const Detail& source, std::span<const int32_t> prims, bool mayClose);

// The row length of the grid: the most vertices of a primitive, counting a
// repeated first point for a closed primitive when the grid is open.
int64_t gridColumns(const Detail& source, std::span<const int32_t> prims, bool closedU);

// Fills the empty grid with one row per primitive (each with at least two
// vertices), rows lengthened to the longest; returns closedU.
bool buildGrid(Grid& grid, const Detail& source, std::span<const int32_t> prims, bool mayClose);

// Lengthens rows [first, end) of the context to its target.
void lengthenRows(const RowContext& context, int64_t first, int64_t end);

// Appends the midpoint of references a and b to pending and returns its
// reference.
int32_t makeMidpointSample(const Grid& grid, PendingRow& pending, int32_t a, int32_t b);

}  // namespace zv::geo::skin
