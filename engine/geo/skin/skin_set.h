#pragma once

// The skinning core: the grid of one set of U cross sections, closed or
// wrapped as the V wrap asks, or in two-direction skins averaged with the
// grid of the V cross sections running across it.

#include <cstdint>
#include <span>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/skin/grid.h"

namespace zv::geo::skin {

enum class VWrap : int32_t { Off = 0, On = 1, IfPrimitive = 2 };

struct SkinSetInputs {
    const TrackedVector<TrackedVector<int32_t>>& sets;
    // The V cross sections; used only when twoDirection.
    const TrackedVector<int32_t>& vPrims;
    bool twoDirection;
    const Detail& uSource;
    // Null unless twoDirection.
    const Detail* vSource;
    VWrap wrap;
};

// Fills grid, empty, from set `set`. Fails with CookError "Too many
// elements." before allocating a grid of more than 2^31 - 1 cells, and with
// "Unable to skin the given primitives:  Cannot wrap with less than 3 rows."
// for a wrapped grid of two rows.
void skinSet(const SkinSetInputs& inputs, size_t set, Grid& grid);

// Every set into its grid, one task per set.
void skinSets(const SkinSetInputs& inputs, std::span<Grid> grids);

// Adds rows of midpoints between the adjacent rows lying farthest apart in
// some column until the grid has target rows (nothing for fewer than 2).
void insertRows(Grid& grid, int32_t target);
// The same across columns.
void insertColumns(Grid& grid, int32_t target);

// to becomes from turned over its diagonal, taking over its samples.
void transposeGrid(Grid& from, Grid& to);

}  // namespace zv::geo::skin
