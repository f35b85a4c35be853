/*
 * Writes row, column, curve and section numbers onto the points and primitives of swept pieces,
 * and gathers cap primitives into a group. Point labels come from visiting the grid nodes,
 * primitive labels from replaying the topology walk through CellSink, which reduces each primitive
 * to its smallest i and j. The label writers make the pages private once and then handle pieces in
 * parallel, each piece with its own writer.
 */
#include "geo/sweep/labels.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <limits>

#include "geo/sweep/topology_walk.h"
#include "geo/sweep/uv_pages.h"

namespace zv::geo::sweep {

namespace {

// Hands each primitive of a piece, with the smallest grid position among
// its vertices, to done(primitive, i, j).
template <class Done>
struct CellSink {
    Done& done;
    int64_t prim = -1;
    int64_t i = 0;
    int64_t j = 0;

    // The walk announces a primitive before its vertices, so the previous one is complete only now
    // and is handed over first. The maxima let the first vertex set both minima.
    void primitive(int32_t, bool) {
        flush();
        ++prim;
        i = std::numeric_limits<int64_t>::max();
        j = std::numeric_limits<int64_t>::max();
    }
    void vertex(int64_t vi, int64_t vj) {
        i = std::min(i, vi);
        j = std::min(j, vj);
    }
    void flush() {
        // At the first announcement prim is still -1 and there is nothing to hand over.
        if (prim >= 0) {
            done(prim, i, j);
        }
    }
};

template <class Done>
void forEachPrimitiveCell(const Piece& piece, const Grid& grid, bool swapRowsColumns, Done&& done) {
    CellSink<Done> sink{done};
    walkPieceTopology(piece, grid, swapRowsColumns, sink);
    // No further announcement follows the last primitive, so without this call it would be lost.
    sink.flush();
}

template <class Body>
void forEachPiece(const Scratch& scratch, Body&& body) {
    tbb::parallel_for(tbb::blocked_range<size_t>(0, scratch.pieces.size(), 1),
                      [&](const tbb::blocked_range<size_t>& r) {
                          for (size_t k = r.begin(); k < r.end(); ++k) {
                              body(k);
                          }
                      });
}

}  // namespace

// Labels each point from the first node that reaches it. Nodes that share a point are skipped
// where they repeat, so a seam keeps its low row or column number.
template <class T>
void writePointLabels(PageAttribute<T>& labels, const Scratch& scratch, const Settings& s, PointLabel kind) {
    makePagesPrivate(labels, labels.size());
    forEachPiece(scratch, [&](size_t k) {
        const Piece& p = scratch.pieces[k];
        const Grid& g = scratch.grids[k];
        const int64_t n = g.segments1;
        const int64_t m = g.segments2;
        // When the rows close up, row n lies on the points of row 0. Visiting it would overwrite
        // label 0 with n; with n = 4 the rows are labelled 0 to 3. The n > 0 test keeps a single
        // row from counting as its own repeat.
        const bool lastRowRepeats = nodePoint(g, n, 0) == nodePoint(g, 0, 0) && n > 0;
        const auto value = [&](int64_t i, int64_t j) -> int64_t {
            switch (kind) {
                case PointLabel::Row:
                    return i;
                case PointLabel::Column:
                    return j;
                case PointLabel::CurveNumber:
                    return s.backbones ? p.backbone : 0;
                case PointLabel::CrossNumber:
                    if (!s.crossSections) {
                        return 0;
                    }
                    if (p.single) {
                        return p.singleCross;
                    }
                    // The slice holds one section per row, and with rows and columns swapped the
                    // rows run along j.
                    return scratch
                        .rowSections[static_cast<size_t>(p.crossSlice + (s.swapRowsColumns ? j : i))];
            }
            return 0;
        };
        PrivateWriter<T> writer(labels);
        int64_t last = -1;
        for (int64_t i = 0; i <= (lastRowRepeats ? n - 1 : n); ++i) {
            for (int64_t j = 0; j <= m; ++j) {
                const int64_t point = nodePoint(g, i, j);
                // The first test skips a run of nodes on one point, such as a row shrunk to a
                // pole, which keeps its first column. The second skips the closing column of a
                // ring; without m > 0 a grid of one column would match itself and get no labels.
                if (point == last || (j == m && m > 0 && point == nodePoint(g, i, 0))) {
                    continue;
                }
                writer.set(point, 0, static_cast<T>(value(i, j)));
                last = point;
            }
        }
    });
}

// The template's body is visible only in this source file, so other files can link just these two
// types.
template void writePointLabels(PageAttribute<int>&, const Scratch&, const Settings&, PointLabel);
template void writePointLabels(PageAttribute<float>&, const Scratch&, const Settings&, PointLabel);

void primCellValues(PageAttribute<int>& labels, const Scratch& scratch, bool swapRowsColumns, bool column) {
    makePagesPrivate(labels, labels.size());
    labels.markModified();
    forEachPiece(scratch, [&](size_t k) {
        const Piece& p = scratch.pieces[k];
        const Grid& g = scratch.grids[k];
        PrivateWriter<int> writer(labels);
        forEachPrimitiveCell(p, g, swapRowsColumns, [&](int64_t prim, int64_t i, int64_t j) {
            int64_t value = column ? j : i;
            // Single caps come first and last in the piece: with 12 surface primitives they are 0
            // and 13. They get fixed values, since their smallest position depends on which way
            // the grid runs.
            if (p.singleCaps && prim == 0) {
                value = 0;
            } else if (p.singleCaps && prim == g.surfacePrimitives + 1) {
                value = column ? 0 : p.rows;
            }
            // The walk numbers primitives within the piece, so the piece's first primitive is
            // added.
            writer.set(p.firstPrimitive + prim, 0, static_cast<int>(value));
        });
    });
}

void addCapCellsToGroup(ElementGroup& group, const Scratch& scratch, const Settings& s) {
    const int64_t f = s.capDivisions;
    // Runs serially, unlike the label writers, because all pieces add to the same group.
    for (size_t k = 0; k < scratch.pieces.size(); ++k) {
        const Piece& p = scratch.pieces[k];
        const Grid& g = scratch.grids[k];
        if (p.singleCaps && g.surfacePrimitives > 0) {
            group.add(p.firstPrimitive);
            group.add(p.firstPrimitive + g.surfacePrimitives + 1);
        } else if (p.gridCaps) {
            forEachPrimitiveCell(p, g, s.swapRowsColumns, [&](int64_t prim, int64_t i, int64_t j) {
                const int64_t along = s.swapRowsColumns ? j : i;
                // A cell counts as cap if its lowest row is among the first or last f: with 8 rows
                // and f = 2 these are rows 0, 1, 6 and 7.
                if (along < f || along >= p.rows - f) {
                    group.add(p.firstPrimitive + prim);
                }
            });
        }
    }
}

}  // namespace zv::geo::sweep
