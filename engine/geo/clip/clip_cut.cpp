/*
 * Sorts primitives by the signed distances of their points to the plane and cuts those that cross
 * it. classifyPrimitives must run first: it sets the classes, then records one cut point per
 * crossed edge in s.cutEdges and s.cutPoints. buildPieces, given the same selection and keep,
 * turns the classes into pieces. Pages are handled in parallel, each writing to its own
 * ClipPageRecords while the edge table is only read, and joinPages lays the results out in
 * primitive order.
 */
#include "geo/clip/clip_cut.h"

#include <algorithm>
#include <cstddef>

#include "core/cook_stop_work.h"
#include "core/page_attribute.h"
#include "geo/groups/topology_reader.h"

namespace zv::geo::clip {

namespace {

// Strict on both sides: an edge that ends on the plane does not cross it, because the point
// already there serves both sides and a cut point would double it.
bool opposite(double a, double b) {
    return (a > 0 && b < 0) || (a < 0 && b > 0);
}

// The primitive's vertices with their points and stored distances.
class PrimitiveWalk {
public:
    // Keeps raw pointers to the point list and to s.distances, so neither may be resized or freed
    // during the walk.
    PrimitiveWalk(const PrimitiveInfo& info, const long long* points, const ClipScratch& s)
        : info_(info), points_(points), distances_(s.distances.data()) {}

    int32_t count() const { return info_.vertexCount; }
    bool closed() const { return info_.closed; }
    int64_t vertex(int64_t k) const { return info_.start + k; }
    int64_t point(int64_t k) const { return points_[k]; }
    double distance(int64_t k) const { return distances_[points_[k]]; }
    // Wraps from the last vertex to the first even in an open primitive, so callers walking an
    // open one must stop an edge earlier.
    int64_t next(int64_t k) const { return k + 1 == info_.vertexCount ? 0 : k + 1; }

private:
    PrimitiveInfo info_;
    const long long* points_;
    const double* distances_;
};

ClipVertex keptVertex(int64_t point, int64_t vertex) {
    return {static_cast<int32_t>(point), static_cast<int32_t>(vertex), -1, 0.0f};
}

bool isCurve(const Detail& in, int64_t p) {
    return in.primitiveKind(p) != 0;
}

void walkCutEdges(const PrimitiveWalk& w, ClipScratch& s, const CookStop& stop) {
    const int64_t n = w.count();
    const int64_t edges = w.closed() ? n : n - 1;
    for (int64_t k = 0; k < edges; ++k) {
        checkStretch(stop, k);
        const int64_t j = w.next(k);
        const double dk = w.distance(k);
        const double dj = w.distance(j);
        if (!opposite(dk, dj)) {
            continue;
        }
        const int64_t pk = w.point(k);
        const int64_t pj = w.point(j);
        // Stored under the index the point is about to get. An edge already known adds nothing, so
        // neighbouring polygons share one cut point.
        if (s.cutEdges.insert(edgeKey(pk, pj), static_cast<int64_t>(s.cutPoints.size()))) {
            // Opposite signs keep dk - dj from being zero. Distances 3 and -1 give 3 / 4 = 0.75,
            // three quarters of the way from pk to pj.
            s.cutPoints.push_back({pk, pj, static_cast<float>(dk / (dk - dj))});
        }
    }
}

PrimitiveClass classOf(const PrimitiveWalk& w, bool curve, int32_t keep) {
    bool anyAbove = false;
    bool anyBelow = false;
    bool allAbove = true;
    bool allBelow = true;
    // Without short cuts: the distances are loaded together, not behind
    // branches on earlier ones.
    for (int64_t k = 0; k < w.count(); ++k) {
        const double d = w.distance(k);
        anyAbove |= d > 0;
        anyBelow |= d < 0;
        allAbove &= d > 0;
        allBelow &= d < 0;
    }
    // Curves are not cut: one vertex on the wanted side keeps the whole curve.
    if (curve) {
        if (keep == kKeepAbove) {
            return anyAbove ? PrimitiveClass::Keep : PrimitiveClass::Drop;
        }
        if (keep == kKeepBelow) {
            return anyBelow ? PrimitiveClass::Keep : PrimitiveClass::Drop;
        }
        return PrimitiveClass::Keep;
    }
    // A vertex at distance 0 fails both allAbove and allBelow, so a polygon that only touches the
    // plane, such as 0, 0, 1, is Cut when its side is kept; its in-plane edge thereby reaches the
    // cut pieces, where the fill looks for segments. A polygon without vertices leaves both true
    // and is Keep.
    if (keep == kKeepAbove) {
        return allAbove ? PrimitiveClass::Keep : (anyAbove ? PrimitiveClass::Cut : PrimitiveClass::Drop);
    }
    if (keep == kKeepBelow) {
        return allBelow ? PrimitiveClass::Keep : (anyBelow ? PrimitiveClass::Cut : PrimitiveClass::Drop);
    }
    return allAbove || allBelow ? PrimitiveClass::Keep : PrimitiveClass::Cut;
}

ClipVertex cutVertexAt(const ClipScratch& s, int64_t cut, int64_t pointA, int64_t a, int64_t b) {
    const CutPoint& c = s.cutPoints[static_cast<std::size_t>(cut)];
    // The stored t runs from c.pointA. A polygon that walks the edge the other way needs the
    // complement: 0.75 from point 5 to 8 is 0.25 from 8 to 5.
    const float t = c.pointA == pointA ? c.t : 1.0f - c.t;
    return {static_cast<int32_t>(~cut), static_cast<int32_t>(a), static_cast<int32_t>(b), t};
}

// Where the records of primitives go: the pieces of cut primitives (and of
// kept ones with cut points inserted) with their vertices, and the counts of
// the primitives kept whole, whose records are written when the pages are
// joined.
struct PieceSink {
    UnfilledVector<ClipVertex>& cutVertices;
    UnfilledVector<ClipVertex>& pieceVertices;
    UnfilledVector<ClipPiece>& cutPieces;
    int64_t& keptPieceCount;
    int64_t& keptVertexCount;
};

PieceSink sinkOf(ClipPageRecords& lists) {
    return {lists.cutVertices, lists.pieceVertices, lists.cutPieces, lists.keptPieceCount,
            lists.keptVertexCount};
}

void flushInto(PieceSink& out, int32_t keep, const ClipPiece& piece) {
    const bool kept = keep == kKeepBoth || (piece.side == 1 && keep == kKeepAbove) ||
                      (piece.side == -1 && keep == kKeepBelow);
    // A single record makes no edge and is discarded. A piece of side 0, which never left the
    // plane, passes only when both sides are kept.
    if (out.pieceVertices.size() >= 2 && kept) {
        // Counts from the start of the list written to; for a page's list, joinPages shifts it
        // later.
        const auto first = static_cast<int32_t>(out.cutVertices.size());
        out.cutVertices.insert(out.cutVertices.end(), out.pieceVertices.begin(), out.pieceVertices.end());
        out.cutPieces.push_back({piece.sourcePrim, piece.closed, piece.cut, piece.side, first,
                                 static_cast<int32_t>(out.pieceVertices.size())});
    }
    out.pieceVertices.clear();
}

// A primitive kept as it is: counted here, written by the join.
void keepWhole(const PrimitiveWalk& w, PieceSink& out) {
    ++out.keptPieceCount;
    out.keptVertexCount += w.count();
}

// A kept primitive, with the cut points of its edges inserted when it is a
// polygon outside the selection (a classified polygon lies on one side):
// only an edge whose ends lie on opposite sides can hold one.
void keepPrimitive(const PrimitiveWalk& w, int64_t p, bool unclassifiedPolygon, const ClipScratch& s,
                   PieceSink& out, const CookStop& stop) {
    if (!unclassifiedPolygon || s.cutPoints.empty()) {
        keepWhole(w, out);
        return;
    }
    const int64_t n = w.count();
    out.pieceVertices.clear();
    bool inserted = false;
    for (int64_t k = 0; k < n; ++k) {
        checkStretch(stop, k);
        const int64_t pk = w.point(k);
        out.pieceVertices.push_back(keptVertex(pk, w.vertex(k)));
        if (!w.closed() && k == n - 1) {
            continue;
        }
        const int64_t j = w.next(k);
        if (!opposite(w.distance(k), w.distance(j))) {
            continue;
        }
        // The table holds the crossing edges of cut primitives. Taking over their cut point keeps
        // this polygon joined to its cut neighbour; an edge not found stays as it is.
        if (const auto cut = s.cutEdges.find(edgeKey(pk, w.point(j)))) {
            out.pieceVertices.push_back(cutVertexAt(s, *cut, pk, w.vertex(k), w.vertex(j)));
            inserted = true;
        }
    }
    if (!inserted) {
        // The copied vertices are dropped and the primitive is only counted; joinPages writes it
        // from the topology.
        out.pieceVertices.clear();
        keepWhole(w, out);
        return;
    }
    const auto first = static_cast<int32_t>(out.cutVertices.size());
    const auto count = static_cast<int32_t>(out.pieceVertices.size());
    out.cutVertices.insert(out.cutVertices.end(), out.pieceVertices.begin(), out.pieceVertices.end());
    out.pieceVertices.clear();
    // With cut 0, collectCapSegments passes over this piece.
    out.cutPieces.push_back(
        {static_cast<int32_t>(p), static_cast<uint8_t>(w.closed() ? 1 : 0), 0, 0, first, count});
}

// The vertex where the edge from vertex k to vertex j of w crosses the plane.
ClipVertex cutVertexOn(const PrimitiveWalk& w, const ClipScratch& s, int64_t k, int64_t j) {
    const int64_t pk = w.point(k);
    // The edge must be in the table. For primitives of class Cut it is, since walkCutEdges records
    // their crossing edges before pieces are built.
    return cutVertexAt(s, s.cutEdges.find(edgeKey(pk, w.point(j))).value(), pk, w.vertex(k), w.vertex(j));
}

void cutClosed(const PrimitiveWalk& w, int64_t p, int32_t keep, const ClipScratch& s, PieceSink& out,
               const CookStop& stop) {
    const int64_t n = w.count();
    // With both sides kept, the side of the first vertex off the plane comes first in the output.
    int32_t startSide = 1;
    for (int64_t k = 0; k < n; ++k) {
        const double d = w.distance(k);
        if (d != 0) {
            startSide = d > 0 ? 1 : -1;
            break;
        }
    }
    int32_t sides[2] = {startSide, -startSide};
    int32_t sideCount = 2;
    if (keep != kKeepBoth) {
        sides[0] = keep == kKeepAbove ? 1 : -1;
        sideCount = 1;
    }
    UnfilledVector<ClipVertex>& vertices = out.cutVertices;
    for (int32_t i = 0; i < sideCount; ++i) {
        const int32_t side = sides[i];
        const auto signedDistance = [&](int64_t k) {
            return side > 0 ? w.distance(k) : -w.distance(k);
        };
        int64_t start = -1;
        bool any = false;
        for (int64_t k = 0; k < n; ++k) {
            const double d = signedDistance(k);
            any = any || d > 0;
            // Starting on this side or on the plane makes the first record an input vertex, not a
            // cut point.
            if (start < 0 && d >= 0) {
                start = k;
            }
        }
        // In-plane vertices alone make no piece; one must lie strictly on this side. Past this
        // test, start is a valid vertex.
        if (!any) {
            continue;
        }
        const std::size_t first = vertices.size();
        // Goes once round the polygon, taking vertices on this side or in the plane and the
        // crossing after each vertex. Distances 1, 1, -1, -1 give for above: vertices 0 and 1,
        // then the cuts of edges 1-2 and 3-0. However often the outline crosses, a side yields at
        // most one piece.
        for (int64_t m = 0; m < n; ++m) {
            checkStretch(stop, m);
            const int64_t c = (start + m) % n;
            const int64_t next = w.next(c);
            if (signedDistance(c) >= 0) {
                vertices.push_back(keptVertex(w.point(c), w.vertex(c)));
            }
            if (opposite(w.distance(c), w.distance(next))) {
                vertices.push_back(cutVertexOn(w, s, c, next));
            }
        }
        const std::size_t count = vertices.size() - first;
        // The records went straight into the page's list, so a piece too small for a polygon is
        // taken back by shrinking it. A closed primitive of two vertices at 1 and 0 ends here.
        if (count < 3) {
            vertices.resize(first);
            continue;
        }
        out.cutPieces.push_back({static_cast<int32_t>(p), 1, 1, static_cast<int8_t>(side),
                                 static_cast<int32_t>(first), static_cast<int32_t>(count)});
    }
}

bool onPlane(const ClipScratch& s, const ClipVertex& r) {
    return r.point < 0 || s.distances[static_cast<std::size_t>(r.point)] == 0.0;
}

void cutOpen(const PrimitiveWalk& w, int64_t p, int32_t keep, const ClipScratch& s, PieceSink& out,
             const CookStop& stop) {
    ClipPiece piece{static_cast<int32_t>(p), 0, 1, 0, 0, 0};
    out.pieceVertices.clear();
    const int64_t n = w.count();
    for (int64_t k = 0; k < n; ++k) {
        checkStretch(stop, k);
        const double d = w.distance(k);
        const int8_t sign = d > 0 ? 1 : (d < 0 ? -1 : 0);
        // Distances 1, 0, -1 change sides at a vertex, without a cut point: the first piece ends
        // with vertex 1 and the second starts with it. For 1, 0, 1 the side stays the same and so
        // does the piece.
        if (d != 0 && piece.side != 0 && sign != piece.side) {
            // Back through the plane after an in-plane stretch: both pieces
            // share the last in-plane record.
            const bool share = !out.pieceVertices.empty() && onPlane(s, out.pieceVertices.back());
            const ClipVertex shared = share ? out.pieceVertices.back() : ClipVertex{};
            flushInto(out, keep, piece);
            piece.side = sign;
            if (share) {
                out.pieceVertices.push_back(shared);
            }
        }
        // Leading in-plane vertices join the piece of the first side reached.
        if (piece.side == 0) {
            piece.side = sign;
        }
        out.pieceVertices.push_back(keptVertex(w.point(k), w.vertex(k)));
        if (k + 1 < n && opposite(d, w.distance(k + 1))) {
            const ClipVertex cut = cutVertexOn(w, s, k, k + 1);
            out.pieceVertices.push_back(cut);
            // The cut record closes one piece and opens the next, so both ends refer to the same
            // cut point.
            flushInto(out, keep, piece);
            piece.side = w.distance(k + 1) > 0 ? 1 : -1;
            out.pieceVertices.push_back(cut);
        }
    }
    flushInto(out, keep, piece);
}

// Input primitive p through the topology of its page.
PrimitiveWalk walkOf(groups::PrimitivePage& topology, const ClipScratch& s, int64_t p) {
    const PrimitiveInfo info = topology.primitive(p);
    return PrimitiveWalk(info, topology.points(info), s);
}

// The records of input primitive p.
void piecesOf(const Detail& in, groups::PrimitivePage& topology, const ElementGroup* selection, int32_t keep,
              const ClipScratch& s, int64_t p, PieceSink& out, const CookStop& stop) {
    const auto c = static_cast<PrimitiveClass>(s.primClass[static_cast<std::size_t>(p)]);
    if (c == PrimitiveClass::Drop) {
        return;
    }
    const PrimitiveWalk w = walkOf(topology, s, p);
    if (c == PrimitiveClass::Keep) {
        // Unselected polygons are class Keep but may share edges with cut ones, and then need
        // their cut points.
        const bool unclassified = selection && !selection->contains(p);
        keepPrimitive(w, p, unclassified && !isCurve(in, p), s, out, stop);
    } else if (w.closed()) {
        cutClosed(w, p, keep, s, out, stop);
    } else {
        cutOpen(w, p, keep, s, out, stop);
    }
}

// Primitives [first, last) of one page.
struct PageSpan {
    int64_t page;
    int64_t first;
    int64_t last;
};

// Runs body(span) in parallel over the pages of [0, n).
template <class Body>
void forEachPage(int64_t n, Body&& body) {
    parallelForPages(n, [&](int64_t first, int64_t last) {
        // The span's start is computed from the page, so the ranges must begin on a page boundary.
        // With pages of 4 and n 10 the spans are [0, 4), [4, 8) and [8, 10).
        for (int64_t page = first >> kPageShift; page << kPageShift < last; ++page) {
            body(PageSpan{page, page << kPageShift, std::min(last, (page + 1) << kPageShift)});
        }
    });
}

// The pages' records joined in primitive order: page by page, the records
// of the primitives kept whole written from the input's topology between
// the pieces of the others.
void joinPages(const Detail& in, ClipScratch& s) {
    struct Bases {
        std::size_t vertices = 0;
        std::size_t kept = 0;
        std::size_t cut = 0;
    };
    const std::size_t pages = s.pageRecords.size();
    TrackedVector<Bases> bases(pages + 1);
    for (std::size_t page = 0; page < pages; ++page) {
        const ClipPageRecords& lists = s.pageRecords[page];
        // Running sums: a page's entry tells where its records start, and the last entry holds the
        // totals. Vertex counts 5, 0, 7 give 0, 5, 5, 12, so pages can write side by side without
        // overlap.
        bases[page + 1] = {
            bases[page].vertices + static_cast<std::size_t>(lists.keptVertexCount) + lists.cutVertices.size(),
            bases[page].kept + static_cast<std::size_t>(lists.keptPieceCount),
            bases[page].cut + lists.cutPieces.size()};
    }
    // Fill polygons follow: their records number about twice the cut points.
    s.vertices.reserve(bases.back().vertices + 2 * s.cutPoints.size());
    // Full size before the parallel part: the threads write through pointers, which growth would
    // invalidate.
    s.vertices.resize(bases.back().vertices);
    s.keptPieces.resize(bases.back().kept);
    s.cutPieces.resize(bases.back().cut);
    forEachPage(in.primitiveCount(), [&](const PageSpan& span) {
        const ClipPageRecords& lists = s.pageRecords[static_cast<std::size_t>(span.page)];
        if (lists.keptPieceCount == 0 && lists.cutPieces.empty()) {
            return;
        }
        const Bases& at = bases[static_cast<std::size_t>(span.page)];
        ClipVertex* const base = s.vertices.data();
        ClipVertex* to = base + at.vertices;
        ClipPiece* kept = s.keptPieces.data() + at.kept;
        ClipPiece* cut = s.cutPieces.data() + at.cut;
        const ClipPiece* pieces = lists.cutPieces.data();
        const std::size_t pieceCount = lists.cutPieces.size();
        std::size_t c = 0;
        groups::PrimitivePage topology(in, span.page);
        for (int64_t p = span.first; p < span.last; ++p) {
            // A page's pieces are in ascending primitive order, as buildPieces visited them, so
            // one index walks along with p. A primitive cut into several pieces has them in a row.
            if (c < pieceCount && pieces[c].sourcePrim == p) {
                for (; c < pieceCount && pieces[c].sourcePrim == p; ++c) {
                    ClipPiece piece = pieces[c];
                    const ClipVertex* from = lists.cutVertices.data() + piece.firstVertex;
                    // Turns the offset in the page's list into one in s.vertices.
                    piece.firstVertex = static_cast<int32_t>(to - base);
                    to = std::copy(from, from + piece.vertexCount, to);
                    *cut++ = piece;
                }
                continue;
            }
            // Dropped primitives stop here, and so do cut ones that left no piece.
            if (s.primClass[static_cast<std::size_t>(p)] != static_cast<uint8_t>(PrimitiveClass::Keep)) {
                continue;
            }
            const PrimitiveInfo info = topology.primitive(p);
            const long long* points = topology.points(info);
            const auto first = static_cast<int32_t>(to - base);
            // Must write exactly as many records as keepWhole counted, or it would run into the
            // next page's range.
            for (int32_t k = 0; k < info.vertexCount; ++k) {
                *to++ = keptVertex(points[k], info.start + k);
            }
            *kept++ = {static_cast<int32_t>(p), static_cast<uint8_t>(info.closed ? 1 : 0), 0, 0, first,
                       info.vertexCount};
        }
    });
}

}  // namespace

void classifyPrimitives(const Detail& in, const ElementGroup* selection, int32_t keep, ClipScratch& s,
                        const CookStop& stop) {
    const int64_t n = in.primitiveCount();
    // Keep is the default; primitives outside the selection get no other class.
    s.primClass.assign(static_cast<std::size_t>(n), static_cast<uint8_t>(PrimitiveClass::Keep));
    s.cutEdges.clear();
    s.cutPoints.clear();
    s.pageRecords.resize(static_cast<std::size_t>((n + kPageMask) >> kPageShift));
    // Without a selection every kept primitive stays whole: it is counted
    // here, and buildPieces only cuts.
    s.keptRecorded = selection == nullptr;
    const bool curves = in.hasCurveData();
    forEachPage(n, [&](const PageSpan& span) {
        ClipPageRecords& lists = s.pageRecords[static_cast<std::size_t>(span.page)];
        lists.clear();
        PieceSink out = sinkOf(lists);
        groups::PrimitivePage topology(in, span.page);
        uint8_t* classes = s.primClass.data();
        for (int64_t p = span.first; p < span.last; ++p) {
            if (selection && !selection->contains(p)) {
                continue;
            }
            const PrimitiveWalk w = walkOf(topology, s, p);
            const PrimitiveClass c = classOf(w, curves && isCurve(in, p), keep);
            classes[p] = static_cast<uint8_t>(c);
            if (c == PrimitiveClass::Cut) {
                // In ascending order within the page, which the cut point numbering and the join
                // rely on.
                lists.cutPrimitives.push_back(static_cast<int32_t>(p));
            } else if (c == PrimitiveClass::Keep && s.keptRecorded) {
                keepWhole(w, out);
            }
        }
    });
    // Cut points in primitive order: an edge takes the orientation of the
    // first cut polygon that meets it.
    for (std::size_t page = 0; page < s.pageRecords.size(); ++page) {
        // Serial, as cutEdges and cutPoints are shared by all pages; the numbering of cut points
        // thus does not depend on thread scheduling.
        const TrackedVector<int32_t>& cut = s.pageRecords[page].cutPrimitives;
        if (cut.empty()) {
            continue;
        }
        stop.check();
        groups::PrimitivePage topology(in, static_cast<int64_t>(page));
        for (const int32_t p : cut) {
            walkCutEdges(walkOf(topology, s, p), s, stop);
        }
    }
}

void buildPieces(const Detail& in, const ElementGroup* selection, int32_t keep, ClipScratch& s,
                 const CookStop& stop) {
    s.vertices.clear();
    s.pieceVertices.clear();
    s.keptPieces.clear();
    s.cutPieces.clear();
    const int64_t n = in.primitiveCount();
    // The kept primitives are already counted only if classifyPrimitives had no selection either.
    const bool recorded = s.keptRecorded && !selection;
    s.pageRecords.resize(static_cast<std::size_t>((n + kPageMask) >> kPageShift));
    forEachPage(n, [&](const PageSpan& span) {
        ClipPageRecords& lists = s.pageRecords[static_cast<std::size_t>(span.page)];
        if (recorded && lists.cutPrimitives.empty()) {
            return;
        }
        PieceSink out = sinkOf(lists);
        groups::PrimitivePage topology(in, span.page);
        if (recorded) {
            // Adds to the page's lists without clearing them, which would lose the kept counts; a
            // call therefore needs a fresh classifyPrimitives before it.
            for (const int32_t p : lists.cutPrimitives) {
                piecesOf(in, topology, selection, keep, s, p, out, stop);
            }
            return;
        }
        // Every primitive is visited on this path, kept ones too, so the page starts from empty
        // lists.
        lists.clear();
        for (int64_t p = span.first; p < span.last; ++p) {
            piecesOf(in, topology, selection, keep, s, p, out, stop);
        }
    });
    joinPages(in, s);
}

ClipVertex makeCutVertex(const Detail& in, const ClipScratch& s, int64_t a, int64_t b) {
    // a and b are vertex indices, but the edge is found by their points and must already have a
    // cut point. The record's t runs from a to b.
    const int64_t pa = in.vertexPoint.get(a, 0);
    const int64_t pb = in.vertexPoint.get(b, 0);
    return cutVertexAt(s, s.cutEdges.find(edgeKey(pa, pb)).value(), pa, a, b);
}

void flushPiece(ClipScratch& s, int32_t keep, const ClipPiece& piece) {
    // flushInto leaves these two counts alone, but a sink has to refer to some. As it writes to
    // s.vertices directly, the piece's first index needs no later shift.
    int64_t keptPieces = 0;
    int64_t keptVertices = 0;
    PieceSink out{s.vertices, s.pieceVertices, s.cutPieces, keptPieces, keptVertices};
    flushInto(out, keep, piece);
}

}  // namespace zv::geo::clip
