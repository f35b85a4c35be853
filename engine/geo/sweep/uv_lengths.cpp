/*
 * Measures the rows of a swept grid and the steps between them, for spacing texture coordinates by
 * length. A serial walk along the backbone first gives each row the directions it is measured
 * across, because each row builds on the state left by the row before; lengths and steps are then
 * filled in, in parallel for long pieces. measureRows leaves them in a RowMeasures, which sumRows
 * reduces to piece totals and rowVSteps to one v step per row. Without a backbone detail, the
 * centroids of the output rows take the place of backbone vertices.
 */
#include "geo/sweep/uv_lengths.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>

#include "core/page_slot.h"
#include "geo/sweep/cross_circle.h"

namespace zv::geo::sweep {

namespace {

using math::Vec3d;

// Rows per task when a long piece is measured in parallel.
constexpr int64_t kRowGrain = 256;

Vec3d sub(const Vec3d& a, const Vec3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

double dot(const Vec3d& a, const Vec3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

double length(const Vec3d& a) {
    return std::sqrt(dot(a, a));
}

// Removes the part of p along d, which is right only when d has length 1: (3, 4, 0) across (1, 0,
// 0) gives (0, 4, 0).
Vec3d across(const Vec3d& p, const Vec3d& d) {
    const double k = dot(p, d);
    return {p.x - k * d.x, p.y - k * d.y, p.z - k * d.z};
}

const PageAttribute<float>& positionsOf(const Detail& d) {
    return std::get<PageAttribute<float>>(d.P()->values);
}

// Here r runs along the backbone and q along the cross section in both layouts; swapRowsColumns
// only exchanges them for the point lookup.
Vec3d nodePosition(const PageAttribute<float>& p, const Grid& g, int64_t r, int64_t q, bool swapRowsColumns) {
    const int64_t point = swapRowsColumns ? nodePoint(g, q, r) : nodePoint(g, r, q);
    const PageSlot& slot = p.slot(point >> kPageShift);
    if (isConstantSlot(slot)) {
        return {p.get(point, 0), p.get(point, 1), p.get(point, 2)};
    }
    // The position within the page is scaled by 3, so P must have three components.
    const float* x = PageAttribute<float>::pageValues(slot) + (point & kPageMask) * 3;
    return {x[0], x[1], x[2]};
}

// Row r's positions at columns 0 .. columns.
void readRow(const PageAttribute<float>& p, const Grid& g, bool swapRowsColumns, int64_t columns, int64_t r,
             Vec3d* row) {
    for (int64_t q = 0; q <= columns; ++q) {
        row[q] = nodePosition(p, g, r, q, swapRowsColumns);
    }
}

// The length of a row whose column q lies at at(q), projected across d1
// and d2 when given.
template <class At>
double rowLengthOf(At&& at, int64_t columns, const Vec3d* d1, const Vec3d* d2) {
    double sum = 0;
    Vec3d previous = at(0);
    Vec3d previous1 = d1 ? across(previous, *d1) : previous;
    Vec3d previous2 = d2 ? across(previous, *d2) : previous;
    for (int64_t q = 1; q <= columns; ++q) {
        const Vec3d x = at(q);
        // d2 counts only together with d1, so a lone direction has to be passed as d1.
        if (!d1) {
            sum += length(sub(x, previous));
            previous = x;
            continue;
        }
        const Vec3d x1 = across(x, *d1);
        if (d2) {
            const Vec3d x2 = across(x, *d2);
            // At a bend the segment counts with the mean of its two projections. A segment (3, 4,
            // 0) measured across (1, 0, 0) and (0, 1, 0) adds (4 + 3) * 0.5 = 3.5.
            sum += (length(sub(x1, previous1)) + length(sub(x2, previous2))) * 0.5;
            previous2 = x2;
        } else {
            sum += length(sub(x1, previous1));
        }
        previous1 = x1;
    }
    return sum;
}

Vec3d backbonePosition(const Detail& bb, int64_t v) {
    return readPointPosition(bb, bb.vertexPoint.get(v, 0));
}

// The mean of the positions of row r's columns 0 .. columns - 1.
Vec3d rowCentroid(const UvSettings& s, const Grid& g, int64_t columns, int64_t r) {
    Vec3d c{0, 0, 0};
    const PageAttribute<float>& p = positionsOf(*s.output);
    for (int64_t q = 0; q < columns; ++q) {
        const Vec3d x = nodePosition(p, g, r, q, s.swapRowsColumns);
        c = {c.x + x.x, c.y + x.y, c.z + x.z};
    }
    const double n = static_cast<double>(columns);
    return {c.x / n, c.y / n, c.z / n};
}

// Direction and length of to - from; the direction normalised when the
// length is not 0.
void direction(const Vec3d& from, const Vec3d& to, Vec3d& dir, double& len) {
    dir = sub(to, from);
    len = length(dir);
    // Coincident points leave dir at zero, and the zero length makes chooseAcross pass over it.
    if (len != 0) {
        dir = {dir.x / len, dir.y / len, dir.z / len};
    }
}

// The pointers refer to w's own members, so they follow later changes to inDirection and
// outDirection, and a copy of w would still point into the original. A direction of zero length is
// never chosen.
void chooseAcross(BackboneWalk& w) {
    w.across1 = nullptr;
    w.across2 = nullptr;
    if (w.inLength != 0 && w.outLength != 0) {
        w.across1 = &w.inDirection;
        w.across2 = &w.outDirection;
    } else if (w.inLength != 0) {
        w.across1 = &w.inDirection;
    } else if (w.outLength != 0) {
        w.across1 = &w.outDirection;
    }
}

// Completes the first row. An open backbone has no incoming direction there, so its row is
// measured across the outgoing one alone.
void finish(BackboneWalk& w, bool closed, const Vec3d& previous) {
    w.inLength = 0;
    if (closed) {
        direction(previous, w.position, w.inDirection, w.inLength);
    }
    direction(w.position, w.nextPosition, w.outDirection, w.outLength);
    chooseAcross(w);
}

// An empty primitive gives 0, since the upper bound is kept from falling below the lower one.
int64_t clampVertex(int64_t j, int64_t count) {
    return std::clamp<int64_t>(j, 0, std::max<int64_t>(count - 1, 0));
}

}  // namespace

Vec3d gridPointPosition(const Detail& out, const Grid& g, int64_t r, int64_t q, bool swapRowsColumns) {
    return nodePosition(positionsOf(out), g, r, q, swapRowsColumns);
}

double gridRowLength(const Detail& out, const Grid& g, bool swapRowsColumns, int64_t columns, int64_t r,
                     const Vec3d* d1, const Vec3d* d2) {
    const PageAttribute<float>& p = positionsOf(out);
    return rowLengthOf([&](int64_t q) { return nodePosition(p, g, r, q, swapRowsColumns); }, columns, d1, d2);
}

void startBackboneWalk(const UvSettings& s, const Piece& p, const Grid& g, int64_t capRows, BackboneWalk& w) {
    const int64_t rows = p.rows;
    if (s.backbones) {
        const PrimitiveInfo info = s.backbones->primitiveInfo(p.backbone);
        // A single vertex has no direction; w stays as it was passed in, with valid unset if it
        // was fresh.
        if (info.vertexCount < 2) {
            return;
        }
        w.position = backbonePosition(*s.backbones, info.start);
        w.nextPosition = backbonePosition(*s.backbones, info.start + 1);
        w.valid = true;
        Vec3d previous{0, 0, 0};
        if (p.backboneWrap) {
            // The neighbour before the first vertex is the last one of a closed primitive. An open
            // primitive that wraps steps back one further, past its end vertex.
            previous = backbonePosition(*s.backbones, info.start + info.vertexCount - (info.closed ? 1 : 2));
        }
        finish(w, p.backboneWrap, previous);
        return;
    }
    // With grid caps, at least one row step must remain between the two caps, as the first
    // direction is taken from there.
    const int64_t need = p.gridCaps ? 2 * capRows + 1 : 1;
    if (rows < need) {
        return;
    }
    const int64_t r0 = p.gridCaps ? capRows : 0;
    w.position = rowCentroid(s, g, p.columns, r0);
    w.nextPosition = rowCentroid(s, g, p.columns, r0 + 1);
    w.valid = true;
    const Vec3d previous = p.backboneWrap ? rowCentroid(s, g, p.columns, rows - 1) : Vec3d{0, 0, 0};
    finish(w, p.backboneWrap, previous);
}

// Row r + 1 becomes the current row, so the vertex looked up is the one after it, r + 2 less the
// cap rows. Expects w to have been shifted after the previous row whenever that call returned
// true.
bool advanceBackboneWalk(const UvSettings& s, const Piece& p, const Grid& g, int64_t capRows, int64_t r,
                         BackboneWalk& w) {
    const int64_t rows = p.rows + (p.backboneWrap ? 0 : 1);
    // Cap rows leave the walk standing still, so they are measured across the directions already
    // chosen at that end of the backbone.
    if (p.gridCaps && (r < capRows || r >= rows - capRows)) {
        return false;
    }
    if (p.columns > 0) {
        const int64_t a = p.gridCaps ? capRows : 0;
        const int64_t limit = rows - 2 * a;
        int64_t k = r - a + 2;
        // The last row of an open backbone has nothing after it and keeps only the incoming
        // direction. With p.rows = 4 and no caps, rows is 5, and r = 3 gives k = 5, which ends the
        // walk.
        if (k >= limit && !p.backboneWrap) {
            w.across1 = w.inLength != 0 ? &w.inDirection : nullptr;
            w.across2 = nullptr;
            return false;
        }
        if (k >= limit) {
            // A wrapped backbone carries on from its start: with 4 rows and no caps, r = 2 gives k
            // = 4, which becomes 0, and r = 3 gives 1.
            k -= rows;
        }
        if (!s.backbones) {
            w.nextPosition = rowCentroid(s, g, p.columns, k);
        } else {
            const PrimitiveInfo info = s.backbones->primitiveInfo(p.backbone);
            // Several rows can share a backbone vertex: with 3 rows per vertex, k = 7 reads vertex
            // 2.
            const int64_t j = s.rowsPerVertex > 1 ? k / s.rowsPerVertex : k;
            w.nextPosition = backbonePosition(*s.backbones, info.start + clampVertex(j, info.vertexCount));
        }
    }
    direction(w.position, w.nextPosition, w.outDirection, w.outLength);
    chooseAcross(w);
    return true;
}

// Either the mean distance between matching points of the two rows, or the distance between two
// backbone vertices. The first is also used when there is no backbone detail.
double rowStep(const UvSettings& s, const Piece& p, const Grid& g, int64_t capRows, int64_t r) {
    if (s.useMeshEdgeLengths || !s.backbones) {
        // On a wrapped cross section the closing column repeats column 0 and would be weighted
        // twice in the mean.
        const int64_t columns = p.crossWrap ? p.columns : p.columns + 1;
        const PageAttribute<float>& positions = positionsOf(*s.output);
        double sum = 0;
        for (int64_t q = 0; q < columns; ++q) {
            sum += length(sub(nodePosition(positions, g, r + 1, q, s.swapRowsColumns),
                              nodePosition(positions, g, r, q, s.swapRowsColumns)));
        }
        return columns > 0 ? sum / static_cast<double>(columns) : 0;
    }
    const PrimitiveInfo info = s.backbones->primitiveInfo(p.backbone);
    int64_t i = r;
    // The last row of a closed primitive steps back to vertex 0: with 4 rows, r = 3 measures from
    // vertex 3 to vertex 0.
    int64_t j = r + 1 == p.rows && info.closed ? 0 : r + 1;
    if (p.gridCaps) {
        i -= capRows;
        j -= capRows;
    }
    // Never past the backbone primitive, whatever the row numbering.
    i = clampVertex(i, info.vertexCount);
    // Rows within the starting cap get a step of 0, since both ends clamp to the same vertex: with
    // capRows = 2, r = 0 gives -2 and -1, and both become 0.
    j = clampVertex(j, info.vertexCount);
    return length(
        sub(backbonePosition(*s.backbones, info.start + j), backbonePosition(*s.backbones, info.start + i)));
}

void measureRows(const UvSettings& s, const Piece& p, const Grid& g, int64_t capRows, RowMeasures& m) {
    const int64_t rows = p.rows;
    // One entry more than there are row steps, because both end rows have a length. The last entry
    // of steps is set to 0.
    const auto count = static_cast<size_t>(rows + 1);
    m.capRows = capRows;
    m.across.resize(count);
    m.lengths.resize(count);
    m.steps.resize(count);
    // Copies the directions by value, as the walk overwrites the members its pointers refer to.
    // This is why each record comes before the shift.
    const auto record = [](const BackboneWalk& w, Across& a) {
        a.count = w.across2 ? 2 : w.across1 ? 1 : 0;
        if (w.across1) {
            a.d[0] = *w.across1;
        }
        if (w.across2) {
            a.d[1] = *w.across2;
        }
    };
    BackboneWalk w;
    startBackboneWalk(s, p, g, capRows, w);
    record(w, m.across[0]);
    if (w.valid) {
        w.shift();
    }
    for (int64_t r = 0; r < rows; ++r) {
        const bool more = advanceBackboneWalk(s, p, g, capRows, r, w);
        record(w, m.across[static_cast<size_t>(r + 1)]);
        if (more) {
            w.shift();
        }
    }
    const PageAttribute<float>& positions = positionsOf(*s.output);
    const bool meshSteps = s.useMeshEdgeLengths || !s.backbones;
    const int64_t stepColumns = p.crossWrap ? p.columns : p.columns + 1;
    // Each row's positions are read once, for its length and the mesh
    // steps on both sides.
    const auto measure = [&](const tbb::blocked_range<int64_t>& range, TrackedVector<Vec3d>& cur,
                             TrackedVector<Vec3d>& next) {
        const auto width = static_cast<size_t>(p.columns + 1);
        cur.resize(width);
        next.resize(width);
        readRow(positions, g, s.swapRowsColumns, p.columns, range.begin(), cur.data());
        for (int64_t r = range.begin(); r < range.end(); ++r) {
            const Across& a = m.across[static_cast<size_t>(r)];
            const Vec3d* row = cur.data();
            m.lengths[static_cast<size_t>(r)] =
                rowLengthOf([row](int64_t q) { return row[q]; }, p.columns, a.count > 0 ? &a.d[0] : nullptr,
                            a.count > 1 ? &a.d[1] : nullptr);
            // No row follows the last one, so reading r + 1 would run past the grid.
            if (r == rows) {
                m.steps[static_cast<size_t>(r)] = 0;
                break;
            }
            if (!meshSteps) {
                m.steps[static_cast<size_t>(r)] = rowStep(s, p, g, capRows, r);
                // Backbone steps need no neighbouring positions, so the next row is read only if
                // this range also measures its length.
                if (r + 1 < range.end()) {
                    readRow(positions, g, s.swapRowsColumns, p.columns, r + 1, cur.data());
                }
                continue;
            }
            // This may read the first row of the next range. That does not conflict between tasks,
            // since positions are only read and each task writes only the entries of its own rows.
            readRow(positions, g, s.swapRowsColumns, p.columns, r + 1, next.data());
            double sum = 0;
            for (int64_t q = 0; q < stepColumns; ++q) {
                sum += length(sub(next[static_cast<size_t>(q)], cur[static_cast<size_t>(q)]));
            }
            m.steps[static_cast<size_t>(r)] = stepColumns > 0 ? sum / static_cast<double>(stepColumns) : 0;
            std::swap(cur, next);
        }
    };
    const tbb::blocked_range<int64_t> all(0, rows + 1, kRowGrain);
    // Below this limit the range holds at most 256 rows, which TBB would not split, so the buffers
    // kept in m can be reused. Parallel tasks need buffers of their own.
    if (rows < kRowGrain) {
        measure(all, m.row, m.nextRow);
    } else {
        tbb::parallel_for(all, [&](const tbb::blocked_range<int64_t>& range) {
            TrackedVector<Vec3d> cur;
            TrackedVector<Vec3d> next;
            measure(range, cur, next);
        });
    }
}

int64_t measureCapRows(const UvSettings& s, const Piece& p) {
    return p.gridCaps ? s.capRows : 0;
}

// Derives the cap rows from what the backbone leaves over, split between both ends: 10 rows on a
// backbone of 7 vertices give (10 - 6) / 2 = 2.
int64_t vStepCapRows(const UvSettings& s, const Piece& p) {
    if (!s.backbones || !p.gridCaps) {
        return 0;
    }
    return (p.rows - (s.backbones->primitiveInfo(p.backbone).vertexCount - 1)) / 2;
}

// For an open piece with lengths 2, 4, 2 and steps 3, 3, total is 6, proportional is 3 / 3 + 3 / 3
// = 2, longestRow is 4 and meanRow is 8 / 3.
PieceLengths sumRows(const Piece& p, const RowMeasures& m) {
    const int64_t rows = p.rows;
    PieceLengths l;
    l.firstRow = m.lengths[0];
    l.longestRow = l.firstRow;
    l.meanRow = l.firstRow;
    if (rows < 1) {
        return l;
    }
    double previous = l.firstRow;
    double sum = l.firstRow;
    int64_t n = 1;
    for (int64_t r = 0; r < rows; ++r) {
        const double step = m.steps[static_cast<size_t>(r)];
        const double length = m.lengths[static_cast<size_t>(r + 1)];
        const double mean = (previous + length) * 0.5;
        // Two rows collapsed to points would divide by zero; their step still counts in total.
        if (mean != 0) {
            l.proportional += step / mean;
        }
        // The last row of a wrapped backbone is row 0 again, so it closes the final step but is
        // kept out of the longest and mean lengths.
        if (!(r + 1 == rows && p.backboneWrap)) {
            l.longestRow = std::max(l.longestRow, length);
            sum += length;
            n += 1;
            previous = length;
        }
        l.total += step;
    }
    l.meanRow = sum / static_cast<double>(n);
    return l;
}

void rowVSteps(const Piece& p, const RowMeasures& m, bool proportional, double* steps) {
    for (int64_t r = 0; r < p.rows; ++r) {
        const double step = m.steps[static_cast<size_t>(r)];
        if (!proportional) {
            steps[r] = step;
            continue;
        }
        const double mean = (m.lengths[static_cast<size_t>(r)] + m.lengths[static_cast<size_t>(r + 1)]) * 0.5;
        // Uses the same rule for zero means as sumRows, so the proportional steps add up to its
        // proportional sum when both use the same cap rows.
        steps[r] = mean != 0 ? step / mean : 0;
    }
}

PieceLengths measurePiece(const UvSettings& s, const Piece& p, const Grid& g) {
    RowMeasures m;
    measureRows(s, p, g, measureCapRows(s, p), m);
    return sumRows(p, m);
}

// Measures afresh instead of sharing rows with measurePiece, because the two cap row counts can
// differ and change both directions and steps.
void pieceVSteps(const UvSettings& s, const Piece& p, const Grid& g, bool proportional, double* steps) {
    RowMeasures m;
    measureRows(s, p, g, vStepCapRows(s, p), m);
    rowVSteps(p, m, proportional, steps);
}

}  // namespace zv::geo::sweep
