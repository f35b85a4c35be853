#pragma once

// The uniform grid of the cell sites that the neighbour search walks: about
// two sites per cell, one cell across every axis the sites do not spread on;
// above it, blocks of cells that the search skips whole.

#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::geo::fracture {

// Cells a side of a block; the last block of an axis may hold fewer.
constexpr int32_t kBlockCells = 4;

struct SiteGrid {
    int32_t counts[3] = {1, 1, 1};
    // Bounding box of the sites; its minimum is the grid origin.
    double siteBox[6] = {};
    // Extent / count on an axis of more than one cell, else 0.
    double cellSize[3] = {};
    // Cell c holds siteIndices[cellStarts[c], cellStarts[c + 1]), ascending;
    // cells are numbered x fastest.
    TrackedVector<int32_t> cellStarts;
    TrackedVector<int32_t> siteIndices;
    // The three coordinates of siteIndices[e] at 3 e: a cell's sites lie
    // together.
    TrackedVector<double> cellSites;
    // The box of the sites of cell c at 6 c, {min x, min y, min z, max x,
    // max y, max z}, leaving out coordinates that are not numbers (inverted
    // without any).
    TrackedVector<double> cellBoxes;
    // Blocks are numbered x fastest; block b holds blockSiteCounts[b] sites
    // within the box at blockBoxes[6 b], of the same form.
    int32_t blockCounts[3] = {1, 1, 1};
    TrackedVector<int32_t> blockSiteCounts;
    TrackedVector<double> blockBoxes;
    // Over the axes of more than one cell; +infinity without one.
    double smallestCellSize = 0;
    int32_t largestCount = 1;
    double eps = 0;
};

// sites: three doubles per site; length: the scale of the cut.
void buildSiteGrid(const double* sites, int64_t siteCount, double length, SiteGrid& grid);

// The cell coordinate of x on an axis: truncated toward zero, clamped to the
// axis' cells, not-a-number to 0; always 0 on an axis of one cell.
int32_t gridCoordinate(const SiteGrid& grid, int axis, double x);

}  // namespace zv::geo::fracture
