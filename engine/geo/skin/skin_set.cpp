/*
 * Turns sets of cross sections into grids whose cells hold sample numbers. A one-direction set
 * goes to buildGrid once its cell count and V wrap are checked. A two-direction set builds one
 * grid from the U sections and one from the V sections, turns the second over its diagonal, grows
 * both to a common size with lines of midpoints and averages them cell by cell. Row and column
 * insertion share one path: unpack the grid into lines, insert, write the index table back.
 */
#include "geo/skin/skin_set.h"

#include <algorithm>
#include <limits>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "core/cook_error.h"
#include "geo/skin/build_grid.h"

namespace zv::geo::skin {

namespace {

// Cells hold int32_t sample numbers, so a grid has to stay within that type's range.
constexpr int64_t kMaxCells = std::numeric_limits<int32_t>::max();

// Divides instead of multiplying, so the test itself cannot overflow: with 3 rows the limit is
// 2147483647 / 3 = 715827882 columns, and one more throws. Zero rows pass without reaching the
// division.
void checkCells(int64_t rows, int64_t columns) {
    if (rows > 0 && columns > kMaxCells / rows) {
        throw CookError{"Too many elements."};
    }
}

// The largest distance between two adjacent lines at one element, and the
// last element where it is reached; at -1 when no distance compares.
struct PairGap {
    double length = -1.0;
    int64_t at = -1;
};

PairGap pairGap(const Grid& grid, const SampleRow& a, const SampleRow& b) {
    PairGap gap;
    // Walking down with a strict comparison keeps the highest element among equal gaps: lengths 2,
    // 5, 5 give at = 2. A NaN length fails the comparison and is passed over.
    for (int64_t k = static_cast<int64_t>(a.size()) - 1; k >= 0; --k) {
        const float length = segmentLength(grid.positions[static_cast<size_t>(a[static_cast<size_t>(k)])],
                                           grid.positions[static_cast<size_t>(b[static_cast<size_t>(k)])]);
        if (length > gap.length) {
            gap.length = length;
            gap.at = k;
        }
    }
    return gap;
}

// Inserts lines of midpoints until there are target lines. The pair chosen
// is the first farthest one of a scan over the elements from the last to the
// first and, at each element, over the pairs in order: the longest gap, then
// the one reached at the later element, then the earlier pair. Only the
// gaps of the two pairs beside an insertion change.
void insertLines(Grid& grid, TrackedVector<SampleRow>& lines, int64_t target) {
    TrackedVector<PairGap> gaps;
    gaps.reserve(static_cast<size_t>(target));
    // gaps[i] belongs to lines[i] and lines[i + 1], so there is one gap fewer than lines; each
    // insertion below has to keep that pairing.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        gaps.push_back(pairGap(grid, lines[i], lines[i + 1]));
    }
    // With one-element lines at 0, 4 and 6 and a target of 5, the gaps 4 and 2 put a line at 2.
    // The gaps are then 2, 2 and 2, the tie goes to the first pair, and the result is 0, 1, 2, 4,
    // 6.
    while (static_cast<int64_t>(lines.size()) < target) {
        size_t pick = 0;
        PairGap best;
        for (size_t i = 0; i < gaps.size(); ++i) {
            const PairGap& g = gaps[i];
            // When no gap compares, pick stays 0 and the first pair is split, so the loop still
            // reaches its target.
            if (g.length > best.length || (g.at >= 0 && g.length == best.length && g.at > best.at)) {
                best = g;
                pick = i;
            }
        }
        const SampleRow& a = lines[pick];
        const SampleRow& b = lines[pick + 1];
        SampleRow line;
        line.reserve(a.size());
        for (size_t k = 0; k < a.size(); ++k) {
            line.push_back(static_cast<int32_t>(grid.samples.size()));
            // A made sample has no source point or vertex, hence the two -1, and names the two
            // samples it lies between. Both were appended earlier, so parents have lower numbers
            // than their child.
            grid.samples.push_back({-1, -1, a[k], b[k], false});
            grid.positions.push_back(midpoint(grid.positions[static_cast<size_t>(a[k])],
                                              grid.positions[static_cast<size_t>(b[k])]));
        }
        // The insertion may move the stored rows; a and b must not be used after it.
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(pick + 1), std::move(line));
        gaps[pick] = pairGap(grid, lines[pick], lines[pick + 1]);
        gaps.insert(gaps.begin() + static_cast<std::ptrdiff_t>(pick + 1),
                    pairGap(grid, lines[pick + 1], lines[pick + 2]));
    }
}

// Copies sample numbers, not samples, so an inserted line can refer to its neighbours in the
// grid's own sample list.
TrackedVector<SampleRow> linesOf(const Grid& grid, bool byColumn) {
    const int64_t count = byColumn ? grid.columns : grid.rows;
    const int64_t length = byColumn ? grid.rows : grid.columns;
    TrackedVector<SampleRow> lines(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        SampleRow& line = lines[static_cast<size_t>(i)];
        line.reserve(static_cast<size_t>(length));
        for (int64_t k = 0; k < length; ++k) {
            line.push_back(byColumn ? grid.at(k, i) : grid.at(i, k));
        }
    }
    return lines;
}

void storeLines(Grid& grid, const TrackedVector<SampleRow>& lines, bool byColumn) {
    const int64_t count = static_cast<int64_t>(lines.size());
    const int64_t length = count > 0 ? static_cast<int64_t>(lines[0].size()) : 0;
    // The size is read back from the lines because an insertion changed it; all lines are taken to
    // be as long as the first.
    grid.rows = static_cast<int32_t>(byColumn ? length : count);
    grid.columns = static_cast<int32_t>(byColumn ? count : length);
    grid.indices.resize(static_cast<size_t>(count * length));
    // One task per grid row: line i of a row-wise grid, element k of every
    // line of a column-wise one.
    const int64_t rows = grid.rows;
    const int64_t columns = grid.columns;
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, rows, 16),
                      [&](const tbb::blocked_range<int64_t>& range) {
                          for (int64_t r = range.begin(); r < range.end(); ++r) {
                              int32_t* out = grid.indices.data() + r * columns;
                              for (int64_t c = 0; c < columns; ++c) {
                                  out[c] = byColumn ? lines[static_cast<size_t>(c)][static_cast<size_t>(r)]
                                                    : lines[static_cast<size_t>(r)][static_cast<size_t>(c)];
                              }
                          }
                      });
}

void insertAcross(Grid& grid, int32_t target, bool byColumn) {
    const int32_t count = byColumn ? grid.columns : grid.rows;
    // A single line has no neighbour to form midpoints with, so such a grid stays below its
    // target.
    if (count >= target || count < 2) {
        return;
    }
    TrackedVector<SampleRow> lines = linesOf(grid, byColumn);
    insertLines(grid, lines, target);
    storeLines(grid, lines, byColumn);
}

void skinTwoDirections(const SkinSetInputs& inputs, const TrackedVector<int32_t>& set, Grid& grid) {
    // Both grids are checked before either is built. The common size is checked again below
    // because it can exceed both: 3 by 5 and 7 by 4 hold 15 and 28 cells, but meet at 7 by 5 with
    // 35.
    checkCells(static_cast<int64_t>(set.size()), gridColumns(inputs.uSource, set, false));
    checkCells(static_cast<int64_t>(inputs.vPrims.size()),
               gridColumns(*inputs.vSource, inputs.vPrims, false));
    buildGrid(grid, inputs.uSource, set, false);
    Grid across;
    buildGrid(across, *inputs.vSource, inputs.vPrims, false);
    Grid v;
    transposeGrid(across, v);
    const int32_t rows = std::max(grid.rows, v.rows);
    const int32_t columns = std::max(grid.columns, v.columns);
    checkCells(rows, columns);
    const size_t cells = static_cast<size_t>(int64_t{rows} * columns);
    for (Grid* g : {&grid, &v}) {
        g->samples.reserve(cells);
        g->positions.reserve(cells);
    }
    // Rows go first, so the column insertion also runs through the new rows. Gaps are measured on
    // each grid's own positions, which is why averaging waits until both are complete.
    insertRows(grid, rows);
    insertColumns(grid, columns);
    insertRows(v, rows);
    insertColumns(v, columns);
    // The index tables now have the same shape, so one cell number addresses matching places in
    // both. The average is stored under the U grid's sample number and leaves grid.positions
    // unchanged.
    grid.blendedPositions.resize(grid.samples.size());
    tbb::parallel_for(tbb::blocked_range<size_t>(0, cells, 4096),
                      [&](const tbb::blocked_range<size_t>& range) {
                          for (size_t cell = range.begin(); cell < range.end(); ++cell) {
                              const size_t s = static_cast<size_t>(grid.indices[cell]);
                              const size_t t = static_cast<size_t>(v.indices[cell]);
                              grid.blendedPositions[s] = midpoint(grid.positions[s], v.positions[t]);
                          }
                      });
    grid.closedU = false;
    grid.wrapV = false;
}

}  // namespace

void insertRows(Grid& grid, int32_t target) {
    insertAcross(grid, target, false);
}

void insertColumns(Grid& grid, int32_t target) {
    insertAcross(grid, target, true);
}

// Turns the index table alone: rows 0 1 2 and 3 4 5 become 0 3, 1 4 and 2 5. Samples and positions
// move over with their numbers unchanged, so from is no longer usable as a grid.
void transposeGrid(Grid& from, Grid& to) {
    to.rows = from.columns;
    to.columns = from.rows;
    to.indices.resize(from.indices.size());
    for (int64_t r = 0; r < to.rows; ++r) {
        for (int64_t c = 0; c < to.columns; ++c) {
            to.indices[static_cast<size_t>(r * to.columns + c)] = from.at(c, r);
        }
    }
    to.samples = std::move(from.samples);
    to.positions = std::move(from.positions);
    to.closedU = false;
    to.wrapV = false;
}

void skinSet(const SkinSetInputs& inputs, size_t set, Grid& grid) {
    const TrackedVector<int32_t>& prims = inputs.sets[set];
    if (inputs.twoDirection) {
        skinTwoDirections(inputs, prims, grid);
        return;
    }
    // Closedness is settled first because the column count and the IfPrimitive wrap both depend on
    // it.
    const bool allClosed = gridClosedU(inputs.uSource, prims, true);
    checkCells(static_cast<int64_t>(prims.size()), gridColumns(inputs.uSource, prims, allClosed));
    const bool wrapV = inputs.wrap == VWrap::On || (inputs.wrap == VWrap::IfPrimitive && allClosed);
    if (wrapV && prims.size() <= 2) {
        throw CookError{"Unable to skin the given primitives:  Cannot wrap with less than 3 rows."};
    }
    grid.closedU = buildGrid(grid, inputs.uSource, prims, true);
    grid.wrapV = wrapV;
}

// Grid i takes set i, so grids must not outnumber inputs.sets. An error thrown in a task cancels
// the remaining work and leaves parallel_for in the calling thread.
void skinSets(const SkinSetInputs& inputs, std::span<Grid> grids) {
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, grids.size(), 1),
        [&](const tbb::blocked_range<size_t>& range) {
            for (size_t i = range.begin(); i < range.end(); ++i) {
                skinSet(inputs, i, grids[i]);
            }
        },
        tbb::auto_partitioner());
}

}  // namespace zv::geo::skin
