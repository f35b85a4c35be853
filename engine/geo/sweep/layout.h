#pragma once
// Numbering the points, vertices and primitives of each piece before any
// of them is written, so that the writers can run in parallel.
#include <cstdint>

#include "core/cook_stop.h"

#include "geo/sweep/piece.h"
#include "geo/sweep/settings.h"
#include "geo/sweep/sweep_scratch.h"

namespace zv::geo::sweep {

// The cook's running totals of output elements.
struct Totals {
    int64_t points = 0;
    int64_t vertices = 0;
    int64_t primitives = 0;
};

// The grid of a piece whose firstPoint is set; the counts of a long grid
// look at s.stop along its lines.
Grid buildGrid(const Settings& s, const Piece& piece);

// Adds what cell (i, j) of a grid with triangular poles gives: nothing when
// a side along direction 1 collapses or both sides along direction 2 do,
// one triangle when one of those does, else a quad or two triangles.
void countCell(const Grid& g, int64_t i, int64_t j, Counts& counts);

// Primitives and vertices of the surface without caps; none for a grid of
// points only. Looks at the stop between stretches of its lines and its
// examined cells.
Counts countSurface(const Grid& g, const CookStop& stop = {});

// Vertices of each single cap.
inline int64_t capVertexCount(const Grid& g) {
    return g.wraps1 ? g.segments1 : g.segments2;
}

// Numbers pieces one after another: gives each its first point, primitive
// and vertex from the totals, counts it into its grid and advances the
// totals. A piece shaped as the last one built takes that one's counts and
// grid, moved to its own first point. Fails with "Too many elements." past
// the element limit, and with the polygon-only message when refuseSurfaces
// is set and the piece is a surface of at least two by two points.
class PieceNumbering {
public:
    void number(const Settings& s, Piece& piece, Grid& grid, Totals& totals, bool refuseSurfaces);

private:
    bool any_ = false;
    // The last piece whose grid was built, and its grid.
    Piece shape_;
    Grid shapeGrid_;
};

// Numbers the piece as the first of a cook's, then appends piece and grid
// to the scratch.
void layoutPiece(const Settings& s, Scratch& scratch, Piece piece, Totals& totals, bool refuseSurfaces);

}  // namespace zv::geo::sweep
