#pragma once
// Row ranges of the pieces, so that a long piece is written by several
// tasks: each span numbers its own grid rows, and for surfaces of cells
// its own cell rows with the primitives and vertices they make.
#include <cstdint>

#include "core/cook_stop.h"
#include "geo/sweep/piece.h"

namespace zv::geo::sweep {

struct Scratch;

// Grid rows [firstRow, endRow) of a piece (the last span of a piece ends
// past row segments1). split: the span writes the cells of its rows (and
// the caps at the piece's ends) from firstPrimitive and firstVertex;
// otherwise the piece's first span writes all its primitives.
struct Span {
    int64_t piece = 0;
    int64_t firstRow = 0;
    int64_t endRow = 0;
    int64_t firstPrimitive = 0;
    int64_t firstVertex = 0;
    bool split = false;
};

// Rows per span.
inline constexpr int64_t kSpanRows = 256;

// Primitives and vertices of cell row i of a surface of cells.
Counts cellRowCounts(const Grid& g, int64_t i);

// scratch.spans for the laid-out pieces. Throws CookError kCookInterrupted
// when stop is requested.
void splitIntoSpans(Scratch& scratch, const CookStop& stop = {});

}  // namespace zv::geo::sweep
