/*
 * Cuts long pieces into row ranges and works out where each range starts in the primitive and
 * vertex arrays. splitIntoSpans keeps running totals per piece, advancing them by cellRowCounts
 * for surfaces of cells. These totals must match what walkSpanTopology emits, or neighbouring
 * spans would write over each other's slices.
 */
#include "geo/sweep/spans.h"

#include <algorithm>

#include "core/cook_stop_work.h"
#include "geo/sweep/layout.h"
#include "geo/sweep/sweep_scratch.h"

namespace zv::geo::sweep {

Counts cellRowCounts(const Grid& g, int64_t i) {
    const int64_t n = g.segments1;
    const int64_t m = g.segments2;
    const bool quads = g.connectivity == Connectivity::Quads;
    const int64_t perCell = quads ? 1 : 2;
    const int64_t corners = quads ? 4 : 6;
    Counts c;
    if (!g.triangularPoles) {
        c.primitives = m * perCell;
        c.vertices = m * corners;
        return c;
    }
    // In the first and last cell row any cell may collapse at a pole, so each is counted by
    // itself.
    if (i == 0 || i == n - 1) {
        for (int64_t j = 0; j < m; ++j) {
            countCell(g, i, j, c);
        }
        return c;
    }
    // Elsewhere only the two border cells can collapse. With m = 10 quads, the 8 inner cells add 8
    // primitives and 32 vertices; the m > 1 test keeps a single cell from being counted twice.
    countCell(g, i, 0, c);
    if (m > 1) {
        countCell(g, i, m - 1, c);
    }
    const int64_t inner = std::max<int64_t>(m - 2, 0);
    c.primitives += inner * perCell;
    c.vertices += inner * corners;
    return c;
}

void splitIntoSpans(Scratch& scratch, const CookStop& stop) {
    scratch.spans.clear();
    for (size_t k = 0; k < scratch.pieces.size(); ++k) {
        checkStretch(stop, static_cast<int64_t>(k));
        const Piece& p = scratch.pieces[k];
        const Grid& g = scratch.grids[k];
        const int64_t n = g.segments1;
        const bool cells =
            makesFaces(g.connectivity) && !g.pointsLike && g.surfacePrimitives > 0 && g.segments2 > 0;
        if (n < 2 * kSpanRows) {
            scratch.spans.push_back(
                {static_cast<int64_t>(k), 0, n + 1, p.firstPrimitive, p.firstVertex, false});
            continue;
        }
        int64_t prim = p.firstPrimitive;
        int64_t vertex = p.firstVertex;
        // Runs up to and including n because there are n + 1 node rows. With n = 512 the last span
        // is [512, 513), which holds a node row but no cells.
        for (int64_t first = 0; first <= n; first += kSpanRows) {
            const int64_t end = first + kSpanRows > n ? n + 1 : first + kSpanRows;
            scratch.spans.push_back({static_cast<int64_t>(k), first, end, prim, vertex, cells});
            // The start cap is written before the cells, so it shifts the second span's start. The
            // end cap comes last and shifts nothing.
            if (cells && p.singleCaps && first == 0) {
                prim += 1;
                vertex += capVertexCount(g);
            }
            for (int64_t i = first; cells && i < std::min(end, n); ++i) {
                const Counts c = cellRowCounts(g, i);
                prim += c.primitives;
                vertex += c.vertices;
            }
        }
    }
}

}  // namespace zv::geo::sweep
