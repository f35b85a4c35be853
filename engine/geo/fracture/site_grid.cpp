/*
 * Sorts the sites into a uniform grid with a counting sort and puts bounding boxes around the
 * sites of each cell and each block of cells. buildSiteGrid measures the sites, chooses the cells
 * per axis, counts and places the sites, and last calls buildBlocks, which reads the finished cell
 * ranges. gridCoordinate depends on siteBox, counts and cellSize, so these are set before any site
 * is assigned to a cell. Both passes of the sort go through it and so agree on the cell of a site.
 */
#include "geo/fracture/site_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zv::geo::fracture {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The boxes start inverted, so the first number grown into one replaces both bounds, and merging
// the box of an empty cell changes nothing.
void clearBoxes(TrackedVector<double>& boxes, int64_t count) {
    boxes.resize(static_cast<size_t>(6 * count));
    for (int64_t b = 0; b < count; ++b) {
        std::fill_n(boxes.begin() + 6 * b, 3, kInf);
        std::fill_n(boxes.begin() + 6 * b + 3, 3, -kInf);
    }
}

// Grows box over the finite or infinite coordinates of the three at x.
void growBox(double* box, const double* x) {
    for (int k = 0; k < 3; ++k) {
        // Both comparisons are false for not-a-number, which therefore leaves the box as it is.
        if (x[k] < box[k]) {
            box[k] = x[k];
        }
        if (x[k] > box[k + 3]) {
            box[k + 3] = x[k];
        }
    }
}

void mergeBox(double* box, const double* other) {
    for (int k = 0; k < 3; ++k) {
        box[k] = std::min(box[k], other[k]);
        box[k + 3] = std::max(box[k + 3], other[k + 3]);
    }
}

// The cells' and the blocks' boxes and the blocks' site counts.
void buildBlocks(SiteGrid& grid) {
    const int32_t* n = grid.counts;
    int64_t blockCount = 1;
    for (int k = 0; k < 3; ++k) {
        // Rounds up, so 9 cells make 3 blocks, the last of them one cell wide.
        grid.blockCounts[k] = (n[k] + kBlockCells - 1) / kBlockCells;
        blockCount *= grid.blockCounts[k];
    }
    clearBoxes(grid.cellBoxes, int64_t{n[0]} * n[1] * n[2]);
    clearBoxes(grid.blockBoxes, blockCount);
    grid.blockSiteCounts.assign(static_cast<size_t>(blockCount), 0);
    for (int32_t z = 0; z < n[2]; ++z) {
        for (int32_t y = 0; y < n[1]; ++y) {
            for (int32_t x = 0; x < n[0]; ++x) {
                const int64_t c = (int64_t{z} * n[1] + y) * n[0] + x;
                const int64_t b =
                    (int64_t{z / kBlockCells} * grid.blockCounts[1] + y / kBlockCells) * grid.blockCounts[0] +
                    x / kBlockCells;
                double* cellBox = grid.cellBoxes.data() + 6 * c;
                const int32_t first = grid.cellStarts[static_cast<size_t>(c)];
                const int32_t end = grid.cellStarts[static_cast<size_t>(c + 1)];
                for (int32_t e = first; e < end; ++e) {
                    // The coordinates come from cellSites, which the caller must have filled in
                    // the order of cellStarts.
                    growBox(cellBox, grid.cellSites.data() + 3 * static_cast<size_t>(e));
                }
                mergeBox(grid.blockBoxes.data() + 6 * b, cellBox);
                grid.blockSiteCounts[static_cast<size_t>(b)] += end - first;
            }
        }
    }
}

}  // namespace

void buildSiteGrid(const double* sites, int64_t siteCount, double length, SiteGrid& grid) {
    grid.eps = length * 1e-9;
    for (int k = 0; k < 3; ++k) {
        grid.siteBox[k] = kInf;
        grid.siteBox[k + 3] = -kInf;
    }
    for (int64_t s = 0; s < siteCount; ++s) {
        for (int k = 0; k < 3; ++k) {
            const double x = sites[3 * s + k];
            // With x as the second argument a not-a-number compares false, and the bound so far is
            // kept.
            grid.siteBox[k] = std::min(grid.siteBox[k], x);
            grid.siteBox[k + 3] = std::max(grid.siteBox[k + 3], x);
        }
    }
    double extent[3];
    int spread = 0;
    double volume = 1;
    for (int k = 0; k < 3; ++k) {
        extent[k] = grid.siteBox[k + 3] - grid.siteBox[k];
        // An axis on which the sites differ by no more than eps counts as flat: it adds nothing to
        // volume and gets a single cell.
        if (extent[k] > grid.eps) {
            ++spread;
            volume *= extent[k];
        }
    }
    // The edge of a cube, square or segment that holds two sites on average, taken over the spread
    // axes alone. For 1000 sites in a 10 x 10 x 10 box, volume / 500 is 2 and h about 1.26, which
    // gives 8 cells per axis.
    const double h =
        spread == 0 ? 1.0
                    : std::pow(volume / std::max(0.5 * static_cast<double>(siteCount), 1.0), 1.0 / spread);
    grid.smallestCellSize = kInf;
    grid.largestCount = 1;
    for (int k = 0; k < 3; ++k) {
        int32_t count = 1;
        if (extent[k] > grid.eps) {
            const double cells = std::ceil(extent[k] / h);
            // Not-a-number (infinite extents) gives one cell.
            count = !(cells >= 2) ? 1 : cells > 256 ? 256 : static_cast<int32_t>(cells);
        }
        grid.counts[k] = count;
        grid.cellSize[k] = count > 1 ? extent[k] / count : 0;
        if (count > 1) {
            grid.smallestCellSize = std::min(grid.smallestCellSize, grid.cellSize[k]);
        }
        grid.largestCount = std::max(grid.largestCount, count);
    }
    const int64_t cellCount = int64_t{grid.counts[0]} * grid.counts[1] * grid.counts[2];
    grid.cellStarts.assign(static_cast<size_t>(cellCount + 1), 0);
    grid.siteIndices.resize(static_cast<size_t>(siteCount));
    auto cellOf = [&](int64_t s) {
        int64_t index[3];
        for (int k = 0; k < 3; ++k) {
            index[k] = gridCoordinate(grid, k, sites[3 * s + k]);
        }
        return (index[2] * grid.counts[1] + index[1]) * grid.counts[0] + index[0];
    };
    for (int64_t s = 0; s < siteCount; ++s) {
        // Counts are kept one slot ahead, so that the running sum below turns them into starts.
        // Cells with 2, 0 and 3 sites give 0, 2, 0, 3 and then 0, 2, 2, 5.
        ++grid.cellStarts[static_cast<size_t>(cellOf(s) + 1)];
    }
    for (int64_t c = 0; c < cellCount; ++c) {
        grid.cellStarts[static_cast<size_t>(c + 1)] += grid.cellStarts[static_cast<size_t>(c)];
    }
    // A separate write position for each cell, as cellStarts itself must keep the starts. The
    // sites are visited in ascending order, which is what keeps the indices of a cell ascending.
    TrackedVector<int32_t> next(grid.cellStarts.begin(), grid.cellStarts.end() - 1);
    grid.cellSites.resize(static_cast<size_t>(3 * siteCount));
    for (int64_t s = 0; s < siteCount; ++s) {
        const auto e = static_cast<size_t>(next[static_cast<size_t>(cellOf(s))]++);
        grid.siteIndices[e] = static_cast<int32_t>(s);
        std::copy(sites + 3 * s, sites + 3 * s + 3,
                  grid.cellSites.begin() + static_cast<std::ptrdiff_t>(3 * e));
    }
    buildBlocks(grid);
}

int32_t gridCoordinate(const SiteGrid& grid, int axis, double x) {
    const int32_t count = grid.counts[axis];
    if (count <= 1) {
        return 0;
    }
    const double t = (x - grid.siteBox[axis]) / grid.cellSize[axis];
    // The range is tested before the cast, since converting a double that int32_t cannot hold is
    // undefined. A site on the upper face lands in the last cell: with 5 cells of size 2 from 0, x
    // = 10 gives t = 5 and cell 4.
    return t >= static_cast<double>(count) ? count - 1 : t > 0 ? static_cast<int32_t>(t) : 0;
}

}  // namespace zv::geo::fracture
