/*
 * Works out where output elements take their attributes from: a cross section vertex or a blend of
 * two, plus a row frame, and a backbone point or vertex. Both samplers run over the spans in
 * parallel. Points are reached through the grid nodes that own them, while vertices and primitives
 * are written by small writers that follow the topology walk and advance output pointers. The walk
 * must therefore visit elements in the order in which they are numbered, starting at the first
 * vertex and primitive of the span. Grids, spans, pieces and rows have to be ready beforehand.
 */
#include "geo/sweep/samples.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include <algorithm>

#include "geo/sweep/settings.h"
#include "geo/sweep/sweep_scratch.h"
#include "geo/sweep/topology_walk.h"

namespace zv::geo::sweep {

namespace {

// Maps a grid row to a frame of its piece when divisor grid rows share one frame. The f rows of a
// grid cap at either end keep a frame each and only the middle is divided. With 20 rows, f = 3 and
// divisor = 2, row 3 gives 3, row 10 gives 3 + 7 / 2 = 6, row 17 gives 3 + 14 / 2 = 10 and row 20
// gives 13.
int64_t frameOffset(const Piece& p, int64_t r, int64_t divisor, int64_t f) {
    if (divisor <= 1) {
        return r;
    }
    if (p.gridCaps && !p.singleCaps && f > 0) {
        const int64_t last = p.rows;
        if (r <= f) {
            return r;
        }
        if (r < last - f) {
            return f + (r - f) / divisor;
        }
        return f + r - (last - f) + (last - 2 * f) / divisor;
    }
    return r / divisor;
}

// The cross section of one backbone row of a piece.
struct RowSection {
    // Matches no real row, so a fresh RowSection is a cache miss for the callers that compare
    // rows.
    int64_t row = -1;
    // Stays -1 when the scratch holds no rows, which means there is no frame to apply.
    int64_t frame = -1;
    int64_t prim = -1;
    int64_t first = 0;
    int64_t vertices = 0;
    int64_t edges = 0;
    // Also set for an open primitive whose ends share a point, although that one has an edge less
    // than it has vertices.
    bool closed = false;
};

// Resolves row r of piece k to its frame and cross section. With wrapped set, the closing row of a
// wrapping backbone is read as row 0; vertices ask for this, points and primitives do not.
RowSection rowSection(const Scratch& s, const Settings& settings, size_t k, int64_t r, int64_t divisor,
                      bool wrapped) {
    const Piece& p = s.pieces[k];
    if (wrapped && p.backboneWrap && r == p.rows) {
        r = 0;
    }
    RowSection rs;
    rs.row = r;
    if (!s.rowTranslations.empty()) {
        rs.frame = s.rowStart[k] + frameOffset(p, r, divisor, p.gridCaps ? settings.capDivisions : 0);
    }
    // A piece with one section for its whole length stores it directly; otherwise the section is
    // looked up by row from crossSlice on.
    const int64_t prim = p.single ? p.singleCross : s.rowSections[static_cast<size_t>(p.crossSlice + r)];
    rs.prim = prim;
    const Detail& cross = *settings.crossSections;
    const PrimitiveInfo info = cross.primitiveInfo(prim);
    rs.first = info.start;
    rs.vertices = info.vertexCount;
    if (rs.vertices <= 1) {
        rs.edges = 0;
    } else if (info.closed) {
        rs.edges = rs.vertices;
        rs.closed = true;
    } else {
        rs.edges = rs.vertices - 1;
        rs.closed =
            cross.vertexPoint.get(info.start, 0) == cross.vertexPoint.get(info.start + rs.vertices - 1, 0);
    }
    return rs;
}

// Finds the source of column q out of columns. Code 0 is one vertex, 2 the first vertex reached
// again past the last one, 1 a blend of a and b, and 5 a blend across the closing edge. In a
// blend, weight is the share of the way from a to b.
CsSample sampleOf(const RowSection& rs, int64_t q, int64_t columns, bool reversed, bool wrapped) {
    CsSample out;
    out.frame = static_cast<int32_t>(rs.frame);
    const int64_t e = rs.edges;
    const int64_t f = rs.first;
    const int64_t v = rs.vertices;
    // With as many edges as columns, columns and vertices pair up and no blending is needed.
    if (e == columns) {
        int64_t source = q;
        if (reversed) {
            // Reversed points of a closed section keep column 0 on vertex 0, so 4 columns read 0,
            // 3, 2, 1. Vertices are not treated so: their column 0 becomes source 4, which on a
            // closed primitive is one past the end and gets code 2.
            source = !wrapped && rs.closed && q == 0 ? 0 : e - q;
        }
        if (source == v) {
            out.code = 2;
            out.a = static_cast<int32_t>(f);
        } else {
            out.a = static_cast<int32_t>(f + source);
        }
        return out;
    }
    // A section without edges gives its one vertex to any column, and the division by e below is
    // avoided.
    if (e == 0) {
        out.a = static_cast<int32_t>(f);
        return out;
    }
    // Integer arithmetic spreads the columns over the edges: h is the edge and u the number of
    // columns past the first one on it. With 3 edges and 7 columns, columns 0, 3 and 5 land on
    // vertices 0, 1 and 2. With more edges than columns u is always 0, so vertices are picked
    // without blending.
    const int64_t t = e * (reversed ? columns - q : q);
    const int64_t h = t / columns;
    const int64_t u = (t % columns) / e;
    if (u == 0) {
        if (h == v) {
            out.code = 2;
            out.a = static_cast<int32_t>(f);
        } else {
            out.a = static_cast<int32_t>(f + h);
        }
        return out;
    }
    const auto ceilDiv = [&](int64_t x) {
        return (x + e - 1) / e;
    };
    out.a = static_cast<int32_t>(f + h);
    // The edge after the last vertex leads back to the first, so b must not run into the next
    // primitive.
    const bool closing = h + 1 == v;
    out.b = static_cast<int32_t>(closing ? f : f + h + 1);
    out.code = closing ? 5 : 1;
    // The divisor is the number of columns on edge h. With 3 edges and 7 columns the edges start
    // at columns 0, 3, 5 and end at 7, so edge 0 has weights 1/3 and 2/3 and edge 1 has 1/2.
    out.weight =
        static_cast<double>(u) / static_cast<double>(ceilDiv(columns * (h + 1)) - ceilDiv(columns * h));
    return out;
}

// Visits the grid nodes that own a point, in row order: the last row of a
// closed backbone, a seam's closing column and a point repeated just
// before are left out.
template <class Visit>
void forEachOwnedNode(const Grid& g, const Span& span, Visit&& visit) {
    const int64_t n = g.segments1;
    const int64_t m = g.segments2;
    int64_t last = -1;
    for (int64_t i = span.firstRow; i < span.endRow; ++i) {
        for (int64_t j = 0; j <= m; ++j) {
            const int64_t point = nodePoint(g, i, j);
            // A grid without row segments has row 0 as its last row, hence the test of n, without
            // which its nodes would be skipped as their own repeats.
            if (i == n && n > 0 && point == nodePoint(g, 0, j)) {
                continue;
            }
            if (j > 0 && j < m && n > 0 && point == last) {
                continue;
            }
            if (j == m && m > 0 && (point == nodePoint(g, i, 0) || point == last)) {
                continue;
            }
            visit(i, j, point);
            last = point;
        }
    }
}

// The samples of the vertices and primitives of one piece, in topology
// order.
struct SampleWriter {
    const Scratch& s;
    const Settings& settings;
    size_t piece;
    int64_t divisor;
    bool reversed;
    // Output positions that move on with the walk; they start at the span's first vertex and
    // primitive.
    CsSample* vertex;
    PrimSource* primitive;
    // Raised when a primitive starts and cleared by its first vertex, whose row then decides the
    // primitive's source.
    bool primitivePending = false;
    // The cells of a row alternate between two rows.
    RowSection wrapped[2];
    // The slot to overwrite on the next miss, which is the one not used last.
    int32_t older = 0;
    // Cached apart from the pair above, because primitives read their row without wrapping.
    RowSection plain;

    void primitiveStart(int32_t, bool) { primitivePending = true; }
    void vertexAt(int64_t i, int64_t j) {
        const bool swap = settings.swapRowsColumns;
        const int64_t r = swap ? j : i;
        const int64_t q = swap ? i : j;
        const Piece& p = s.pieces[piece];
        // rowSection stores the row after wrapping, so the lookup must wrap too or the closing row
        // would miss each time.
        const int64_t wrappedRow = p.backboneWrap && r == p.rows ? 0 : r;
        int32_t slot = wrapped[0].row == wrappedRow ? 0 : wrapped[1].row == wrappedRow ? 1 : -1;
        if (slot < 0) {
            slot = older;
            wrapped[slot] = rowSection(s, settings, piece, r, divisor, true);
        }
        older = 1 - slot;
        *vertex++ = sampleOf(wrapped[slot], q, p.columns, reversed, true);
        if (primitivePending) {
            if (r != plain.row) {
                plain = rowSection(s, settings, piece, r, divisor, false);
            }
            *primitive++ = {static_cast<int32_t>(plain.frame), static_cast<int32_t>(plain.prim)};
            primitivePending = false;
        }
    }
};

// Adapts a writer to the walk's sink calls.
template <class Writer>
struct SinkOf {
    Writer& w;
    void primitive(int32_t n, bool closed) { w.primitiveStart(n, closed); }
    void vertex(int64_t i, int64_t j) { w.vertexAt(i, j); }
};

// The backbone point and vertex of the rows of one piece.
struct BackboneRows {
    const Scratch& s;
    const Detail& backbones;
    const Piece& piece;
    int64_t divisor;
    int64_t capRows;
    int64_t first = 0;
    int64_t count = 0;

    BackboneRows(const Scratch& scratch, const Settings& settings, const Piece& p, int64_t c)
        : s(scratch),
          backbones(*settings.backbones),
          piece(p),
          divisor(c),
          capRows(p.gridCaps && !p.singleCaps ? settings.capDivisions : 0) {
        const PrimitiveInfo info = backbones.primitiveInfo(p.backbone);
        first = info.start;
        count = info.vertexCount;
    }
    // Cap rows fall outside the backbone: with 3 cap rows and divisor 1, row 1 gives -2. Callers
    // bring such results back into range.
    int64_t index(int64_t r) const {
        const int64_t t = r - capRows;
        return divisor != 1 ? t / divisor : t;
    }
};

struct BackboneWriter {
    BackboneRows rows;
    bool swap;
    int32_t* vertex;
    uint8_t* seam;

    void primitiveStart(int32_t, bool) {}
    void vertexAt(int64_t i, int64_t j) {
        const int64_t t = rows.index(swap ? j : i);
        int64_t v = rows.first;
        uint8_t onSeam = 0;
        // With 4 vertices, t = 4 on a wrapping backbone returns to the first vertex and marks the
        // seam; on an open one it stays on the fourth. Rows of the first cap have t of 0 or less
        // and keep the first vertex.
        if (t >= rows.count) {
            if (rows.piece.backboneWrap) {
                onSeam = 1;
            } else {
                v = rows.first + rows.count - 1;
            }
        } else if (t > 0) {
            v = rows.first + t;
        }
        *vertex++ = static_cast<int32_t>(v);
        *seam++ = onSeam;
    }
};

// Runs body once per span with the index of its piece. Calls may overlap in time, so a body may
// write only to elements of its own span.
template <class Body>
void forEachSpan(const Scratch& s, Body&& body) {
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, s.spans.size(), 1),
        [&](const tbb::blocked_range<size_t>& r) {
            for (size_t k = r.begin(); k < r.end(); ++k) {
                body(s.spans[k], static_cast<size_t>(s.spans[k].piece));
            }
        },
        tbb::auto_partitioner());
}

}  // namespace

// Samples a single grid node by the same rules as the bulk pass, but resolves the row anew on each
// call.
CsSample crossSample(const Scratch& s, const Settings& settings, size_t k, int64_t i, int64_t j,
                     int64_t divisor, bool reversed, bool wrapped) {
    const bool swap = settings.swapRowsColumns;
    const RowSection rs = rowSection(s, settings, k, swap ? j : i, divisor, wrapped);
    return sampleOf(rs, swap ? i : j, s.pieces[k].columns, reversed, wrapped);
}

void sampleCrossSections(Scratch& s, const Settings& settings, int64_t points, int64_t vertices,
                         int64_t primitives, int64_t divisor, bool reversed, bool elements) {
    // Every point, vertex and primitive of the pieces is written below.
    s.pointSamples.resize(static_cast<size_t>(points));
    // Without elements, or for points only, the vertex and primitive lists are left untouched.
    const bool topology = elements && !settings.pointsOnly;
    if (topology) {
        s.vertexSamples.resize(static_cast<size_t>(vertices));
        s.primSources.resize(static_cast<size_t>(primitives));
    }
    const bool swap = settings.swapRowsColumns;
    forEachSpan(s, [&](const Span& span, size_t k) {
        const Piece& piece = s.pieces[k];
        RowSection rs;
        forEachOwnedNode(s.grids[k], span, [&](int64_t i, int64_t j, int64_t point) {
            const int64_t r = swap ? j : i;
            // Nodes come row by row, so the section is resolved once per grid row; on a swapped
            // grid r changes with j and is resolved again from node to node.
            if (r != rs.row) {
                rs = rowSection(s, settings, k, r, divisor, false);
            }
            s.pointSamples[static_cast<size_t>(point)] =
                sampleOf(rs, swap ? i : j, piece.columns, reversed, false);
        });
        if (!topology) {
            return;
        }
        // Starting the pointers at the span's own offsets lets spans fill the shared lists without
        // locking.
        SampleWriter writer{s,
                            settings,
                            k,
                            divisor,
                            reversed,
                            s.vertexSamples.data() + span.firstVertex,
                            s.primSources.data() + span.firstPrimitive,
                            false,
                            {RowSection{}, RowSection{}},
                            0,
                            RowSection{}};
        SinkOf<SampleWriter> sink{writer};
        walkSpanTopology(span, piece, s.grids[k], swap, sink);
    });
}

// Needs settings.backbones, which BackboneRows dereferences, and a backbone with at least one
// vertex for the clamp below.
void sampleBackbones(Scratch& s, const Settings& settings, int64_t points, int64_t vertices,
                     int64_t divisor) {
    // Every point and vertex of the pieces is written below.
    s.backbonePoints.resize(static_cast<size_t>(points));
    const bool topology = !settings.pointsOnly;
    if (topology) {
        s.backboneVertices.resize(static_cast<size_t>(vertices));
        s.backboneSeams.resize(static_cast<size_t>(vertices));
    }
    const bool swap = settings.swapRowsColumns;
    forEachSpan(s, [&](const Span& span, size_t k) {
        const Piece& piece = s.pieces[k];
        const BackboneRows rows(s, settings, piece, divisor);
        forEachOwnedNode(s.grids[k], span, [&](int64_t i, int64_t j, int64_t point) {
            // Clamping gives cap points the nearest end of the backbone: with 5 vertices, index -2
            // reads vertex 0 and index 7 reads vertex 4.
            const int64_t t = std::clamp<int64_t>(rows.index(swap ? j : i), 0, rows.count - 1);
            s.backbonePoints[static_cast<size_t>(point)] =
                static_cast<int32_t>(rows.backbones.vertexPoint.get(rows.first + t, 0));
        });
        if (!topology) {
            return;
        }
        // Vertex and seam lists run in parallel, so both start at the same offset.
        BackboneWriter writer{rows, swap, s.backboneVertices.data() + span.firstVertex,
                              s.backboneSeams.data() + span.firstVertex};
        SinkOf<BackboneWriter> sink{writer};
        walkSpanTopology(span, piece, s.grids[k], swap, sink);
    });
}

}  // namespace zv::geo::sweep
