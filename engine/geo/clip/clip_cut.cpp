#include "geo/clip/clip_cut.h"

#include <algorithm>
#include <cstddef>

#include "core/page_attribute.h"
#include "geo/groups/topology_reader.h"

namespace zv::geo::clip {

namespace {

bool opposite(double a, double b) {
    return (a > 0 && b < 0) || (a < 0 && b > 0);
}

// The primitive's vertices with their points and stored distances, read
// through one thread's topology reader.
class PrimitiveWalk {
public:
    PrimitiveWalk(groups::TopologyReader& topology, const ClipScratch& s, int64_t p)
        : topology_(&topology), distances_(s.distances.data()), info_(topology.primitive(p)) {}

    int32_t count() const { return info_.vertexCount; }
    bool closed() const { return info_.closed; }
    int64_t vertex(int64_t k) const { return info_.start + k; }
    int64_t point(int64_t k) const { return topology_->point(info_.start + k); }
    double distance(int64_t k) const { return distances_[point(k)]; }
    int64_t next(int64_t k) const { return k + 1 == info_.vertexCount ? 0 : k + 1; }

private:
    groups::TopologyReader* topology_;
    const double* distances_;
    PrimitiveInfo info_;
};

ClipVertex keptVertex(int64_t point, int64_t vertex) {
    return {static_cast<int32_t>(point), static_cast<int32_t>(vertex), -1, 0.0f};
}

bool isCurve(const Detail& in, int64_t p) {
    return in.primitiveKind(p) != 0;
}

void walkCutEdges(const PrimitiveWalk& w, ClipScratch& s) {
    const int64_t n = w.count();
    const int64_t edges = w.closed() ? n : n - 1;
    for (int64_t k = 0; k < edges; ++k) {
        const int64_t j = w.next(k);
        const double dk = w.distance(k);
        const double dj = w.distance(j);
        if (!opposite(dk, dj)) {
            continue;
        }
        const int64_t pk = w.point(k);
        const int64_t pj = w.point(j);
        if (s.cutEdges.insert(edgeKey(pk, pj), static_cast<int64_t>(s.cutPoints.size()))) {
            s.cutPoints.push_back({pk, pj, static_cast<float>(dk / (dk - dj))});
        }
    }
}

PrimitiveClass classOf(const PrimitiveWalk& w, bool curve, int32_t keep) {
    bool anyAbove = false;
    bool anyBelow = false;
    bool allAbove = true;
    bool allBelow = true;
    for (int64_t k = 0; k < w.count(); ++k) {
        const double d = w.distance(k);
        anyAbove = anyAbove || d > 0;
        anyBelow = anyBelow || d < 0;
        allAbove = allAbove && d > 0;
        allBelow = allBelow && d < 0;
    }
    if (curve) {
        if (keep == kKeepAbove) {
            return anyAbove ? PrimitiveClass::Keep : PrimitiveClass::Drop;
        }
        if (keep == kKeepBelow) {
            return anyBelow ? PrimitiveClass::Keep : PrimitiveClass::Drop;
        }
        return PrimitiveClass::Keep;
    }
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
    const float t = c.pointA == pointA ? c.t : 1.0f - c.t;
    return {static_cast<int32_t>(~cut), static_cast<int32_t>(a), static_cast<int32_t>(b), t};
}

// Where the records of primitives go: the scratch's lists, or those of one
// page of primitives.
struct PieceSink {
    TrackedVector<ClipVertex>& vertices;
    TrackedVector<ClipVertex>& pieceVertices;
    TrackedVector<ClipPiece>& keptPieces;
    TrackedVector<ClipPiece>& cutPieces;
};

void flushInto(PieceSink& out, int32_t keep, const ClipPiece& piece) {
    const bool kept = keep == kKeepBoth || (piece.side == 1 && keep == kKeepAbove) ||
                      (piece.side == -1 && keep == kKeepBelow);
    if (out.pieceVertices.size() >= 2 && kept) {
        const auto first = static_cast<int32_t>(out.vertices.size());
        out.vertices.insert(out.vertices.end(), out.pieceVertices.begin(), out.pieceVertices.end());
        out.cutPieces.push_back({piece.sourcePrim, piece.closed, piece.cut, piece.side, first,
                                 static_cast<int32_t>(out.pieceVertices.size())});
    }
    out.pieceVertices.clear();
}

// A kept primitive, with the cut points of its edges inserted when it is a
// polygon outside the selection (a classified polygon lies on one side):
// only an edge whose ends lie on opposite sides can hold one.
void keepPrimitive(const PrimitiveWalk& w, int64_t p, bool unclassifiedPolygon, const ClipScratch& s,
                   PieceSink& out) {
    const auto first = static_cast<int32_t>(out.vertices.size());
    const int64_t n = w.count();
    const bool look = unclassifiedPolygon && !s.cutPoints.empty();
    bool inserted = false;
    for (int64_t k = 0; k < n; ++k) {
        const int64_t pk = w.point(k);
        out.vertices.push_back(keptVertex(pk, w.vertex(k)));
        if (!look || (!w.closed() && k == n - 1)) {
            continue;
        }
        const int64_t j = w.next(k);
        if (!opposite(w.distance(k), w.distance(j))) {
            continue;
        }
        if (const auto cut = s.cutEdges.find(edgeKey(pk, w.point(j)))) {
            out.vertices.push_back(cutVertexAt(s, *cut, pk, w.vertex(k), w.vertex(j)));
            inserted = true;
        }
    }
    const ClipPiece piece{static_cast<int32_t>(p),
                          static_cast<uint8_t>(w.closed() ? 1 : 0),
                          0,
                          0,
                          first,
                          static_cast<int32_t>(out.vertices.size()) - first};
    (inserted ? out.cutPieces : out.keptPieces).push_back(piece);
}

void cutClosed(const Detail& in, const PrimitiveWalk& w, int64_t p, int32_t keep, const ClipScratch& s,
               PieceSink& out) {
    const int64_t n = w.count();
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
            if (start < 0 && d >= 0) {
                start = k;
            }
        }
        if (!any) {
            continue;
        }
        const std::size_t first = out.vertices.size();
        for (int64_t m = 0; m < n; ++m) {
            const int64_t c = (start + m) % n;
            const int64_t next = w.next(c);
            if (signedDistance(c) >= 0) {
                out.vertices.push_back(keptVertex(w.point(c), w.vertex(c)));
            }
            if (opposite(w.distance(c), w.distance(next))) {
                out.vertices.push_back(makeCutVertex(in, s, w.vertex(c), w.vertex(next)));
            }
        }
        const std::size_t count = out.vertices.size() - first;
        if (count < 3) {
            out.vertices.resize(first);
            continue;
        }
        out.cutPieces.push_back({static_cast<int32_t>(p), 1, 1, static_cast<int8_t>(side),
                                 static_cast<int32_t>(first), static_cast<int32_t>(count)});
    }
}

bool onPlane(const ClipScratch& s, const ClipVertex& r) {
    return r.point < 0 || s.distances[static_cast<std::size_t>(r.point)] == 0.0;
}

void cutOpen(const Detail& in, const PrimitiveWalk& w, int64_t p, int32_t keep, const ClipScratch& s,
             PieceSink& out) {
    ClipPiece piece{static_cast<int32_t>(p), 0, 1, 0, 0, 0};
    out.pieceVertices.clear();
    const int64_t n = w.count();
    for (int64_t k = 0; k < n; ++k) {
        const double d = w.distance(k);
        const int8_t sign = d > 0 ? 1 : (d < 0 ? -1 : 0);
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
        if (piece.side == 0) {
            piece.side = sign;
        }
        out.pieceVertices.push_back(keptVertex(w.point(k), w.vertex(k)));
        if (k + 1 < n && opposite(d, w.distance(k + 1))) {
            const ClipVertex cut = makeCutVertex(in, s, w.vertex(k), w.vertex(k + 1));
            out.pieceVertices.push_back(cut);
            flushInto(out, keep, piece);
            piece.side = w.distance(k + 1) > 0 ? 1 : -1;
            out.pieceVertices.push_back(cut);
        }
    }
    flushInto(out, keep, piece);
}

// The records of one page of primitives, their first vertices counted
// from the page's first record.
struct PagePieces {
    // Where a page's lists start in the joined ones.
    struct Bases {
        std::size_t vertices = 0;
        std::size_t kept = 0;
        std::size_t cut = 0;
    };
    TrackedVector<ClipVertex> vertices;
    TrackedVector<ClipVertex> pieceVertices;
    TrackedVector<ClipPiece> keptPieces;
    TrackedVector<ClipPiece> cutPieces;

    // Room for primitives [first, last) kept whole, when their vertices
    // follow one another.
    void reserve(const Detail& in, int64_t first, int64_t last) {
        const int64_t from = in.primStart.get(first, 0);
        const int64_t to = in.primStart.get(last - 1, 0) + in.primVertexCount.get(last - 1, 0);
        vertices.reserve(static_cast<std::size_t>(std::clamp<int64_t>(to - from, 0, 16 * kPageSize)));
        keptPieces.reserve(static_cast<std::size_t>(last - first));
    }
};

ClipPiece shifted(ClipPiece piece, int32_t offset) {
    piece.firstVertex += offset;
    return piece;
}

// The records of input primitive p.
void piecesOf(const Detail& in, groups::TopologyReader& topology, const ElementGroup* selection, int32_t keep,
              const ClipScratch& s, int64_t p, PieceSink& out) {
    const auto c = static_cast<PrimitiveClass>(s.primClass[static_cast<std::size_t>(p)]);
    if (c == PrimitiveClass::Drop) {
        return;
    }
    const PrimitiveWalk w(topology, s, p);
    if (c == PrimitiveClass::Keep) {
        const bool unclassified = selection && !selection->contains(p);
        keepPrimitive(w, p, unclassified && !isCurve(in, p), s, out);
    } else if (w.closed()) {
        cutClosed(in, w, p, keep, s, out);
    } else {
        cutOpen(in, w, p, keep, s, out);
    }
}

}  // namespace

void classifyPrimitives(const Detail& in, const ElementGroup* selection, int32_t keep, ClipScratch& s) {
    const int64_t n = in.primitiveCount();
    s.primClass.assign(static_cast<std::size_t>(n), static_cast<uint8_t>(PrimitiveClass::Keep));
    s.cutEdges.clear();
    s.cutPoints.clear();
    parallelForPages(n, [&](int64_t first, int64_t last) {
        groups::TopologyReader topology(in);
        for (int64_t p = first; p < last; ++p) {
            if (!selection || selection->contains(p)) {
                const PrimitiveClass c = classOf(PrimitiveWalk(topology, s, p), isCurve(in, p), keep);
                s.primClass[static_cast<std::size_t>(p)] = static_cast<uint8_t>(c);
            }
        }
    });
    // Cut points in primitive order: an edge takes the orientation of the
    // first cut polygon that meets it.
    groups::TopologyReader topology(in);
    for (int64_t p = 0; p < n; ++p) {
        if (s.primClass[static_cast<std::size_t>(p)] == static_cast<uint8_t>(PrimitiveClass::Cut)) {
            walkCutEdges(PrimitiveWalk(topology, s, p), s);
        }
    }
}

void buildPieces(const Detail& in, const ElementGroup* selection, int32_t keep, ClipScratch& s) {
    s.vertices.clear();
    s.pieceVertices.clear();
    s.keptPieces.clear();
    s.cutPieces.clear();
    const int64_t n = in.primitiveCount();
    const int64_t pages = (n + kPageMask) >> kPageShift;
    TrackedVector<PagePieces> perPage(static_cast<std::size_t>(pages));
    parallelForPages(n, [&](int64_t first, int64_t last) {
        groups::TopologyReader topology(in);
        for (int64_t page = first >> kPageShift; page << kPageShift < last; ++page) {
            PagePieces& lists = perPage[static_cast<std::size_t>(page)];
            const int64_t begin = page << kPageShift;
            const int64_t end = std::min(last, (page + 1) << kPageShift);
            const uint8_t* classes = s.primClass.data();
            if (std::any_of(classes + begin, classes + end,
                            [](uint8_t c) { return c != static_cast<uint8_t>(PrimitiveClass::Drop); })) {
                lists.reserve(in, begin, end);
            }
            PieceSink out{lists.vertices, lists.pieceVertices, lists.keptPieces, lists.cutPieces};
            for (int64_t p = begin; p < end; ++p) {
                piecesOf(in, topology, selection, keep, s, p, out);
            }
        }
    });
    // The pages' lists joined in page order.
    TrackedVector<PagePieces::Bases> bases(static_cast<std::size_t>(pages) + 1);
    for (std::size_t page = 0; page < perPage.size(); ++page) {
        bases[page + 1] = {bases[page].vertices + perPage[page].vertices.size(),
                           bases[page].kept + perPage[page].keptPieces.size(),
                           bases[page].cut + perPage[page].cutPieces.size()};
    }
    // Fill polygons follow: their records number about twice the cut points.
    s.vertices.reserve(bases.back().vertices + 2 * s.cutPoints.size());
    s.vertices.resize(bases.back().vertices);
    s.keptPieces.resize(bases.back().kept);
    s.cutPieces.resize(bases.back().cut);
    parallelForPages(n, [&](int64_t first, int64_t last) {
        for (int64_t page = first >> kPageShift; page << kPageShift < last; ++page) {
            const PagePieces& lists = perPage[static_cast<std::size_t>(page)];
            const PagePieces::Bases& at = bases[static_cast<std::size_t>(page)];
            std::copy(lists.vertices.begin(), lists.vertices.end(), s.vertices.begin() + at.vertices);
            const auto offset = static_cast<int32_t>(at.vertices);
            std::transform(lists.keptPieces.begin(), lists.keptPieces.end(), s.keptPieces.begin() + at.kept,
                           [offset](ClipPiece piece) { return shifted(piece, offset); });
            std::transform(lists.cutPieces.begin(), lists.cutPieces.end(), s.cutPieces.begin() + at.cut,
                           [offset](ClipPiece piece) { return shifted(piece, offset); });
        }
    });
}

ClipVertex makeCutVertex(const Detail& in, const ClipScratch& s, int64_t a, int64_t b) {
    const int64_t pa = in.vertexPoint.get(a, 0);
    const int64_t pb = in.vertexPoint.get(b, 0);
    return cutVertexAt(s, s.cutEdges.find(edgeKey(pa, pb)).value(), pa, a, b);
}

void flushPiece(ClipScratch& s, int32_t keep, const ClipPiece& piece) {
    PieceSink out{s.vertices, s.pieceVertices, s.keptPieces, s.cutPieces};
    flushInto(out, keep, piece);
}

}  // namespace zv::geo::clip
