/*
 * Cuts the polygons of a piece by a plane and keeps the part on its negative side. Point distances
 * are computed first, with those near the plane set to 0, and each primitive is then classified as
 * kept, dropped or clipped. Clipping walks the polygon into runs of vertices that are not beyond
 * the plane and joins the runs along the cut line. New points are referred to by complemented
 * indices until the end of the cut, when they become ordinary indices. All steps share the scratch
 * lists, so one scratch serves one cut at a time.
 */
#include "geo/fracture/piece_cut.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zv::geo::fracture {

namespace {

using Vec = std::array<double, 3>;

// Negative on the kept side. The value scales with the length of the normal, and tol is compared
// in that same scale.
double signedDistance(const CutPlane& plane, const double* p) {
    return plane.normal[0] * p[0] + plane.normal[1] * p[1] + plane.normal[2] * p[2] - plane.offset;
}

// Right-hand area vector of a polygon's vertex order.
Vec newellNormal(const CellPiece& piece, const PiecePrimitive& prim) {
    // Sums the cross products of successive corners, so concave polygons work too. The length is
    // twice the area: a unit square running counter-clockwise in xy gives (0, 0, 2).
    Vec n{0, 0, 0};
    for (int32_t i = 0; i < prim.vertexCount; ++i) {
        const double* a =
            piece.points[static_cast<size_t>(piece.vertices[prim.firstVertex + i].point)].position;
        const int32_t j = i + 1 == prim.vertexCount ? 0 : i + 1;
        const double* b =
            piece.points[static_cast<size_t>(piece.vertices[prim.firstVertex + j].point)].position;
        n[0] += a[1] * b[2] - a[2] * b[1];
        n[1] += a[2] * b[0] - a[0] * b[2];
        n[2] += a[0] * b[1] - a[1] * b[0];
    }
    return n;
}

// Clips one polygon after another against the same plane. It relies on the distances and crossing
// lists in the scratch being set up for this piece, and it remembers the point count before the
// cut to tell old points from new ones.
class PolygonClipper {
public:
    // New points are appended to the piece's points.
    PolygonClipper(CellPiece& piece, const CutPlane& plane, PieceCutScratch& s)
        : piece_(piece), plane_(plane), s_(s), pointCount_(piece.points.size()) {}

    // The polygon must have a vertex strictly beyond the plane. One valid run is a finished
    // polygon, as its closing edge lies along the cut; several have to be paired first.
    void clip(const PiecePrimitive& prim) {
        walk(prim);
        s_.validRuns.clear();
        for (size_t r = 0; r < s_.runs.size(); ++r) {
            if (runIsValid(s_.runs[r])) {
                s_.validRuns.push_back(static_cast<int32_t>(r));
            }
        }
        if (s_.validRuns.empty()) {
            return;
        }
        if (s_.validRuns.size() == 1) {
            const auto& run = s_.runs[static_cast<size_t>(s_.validRuns[0])];
            // One or two vertices enclose no area, so nothing is emitted.
            if (run.second > 2) {
                emit(prim, &s_.validRuns[0], 1);
            }
            return;
        }
        if (!joinRuns(prim)) {
            fallback(prim);
        }
    }

private:
    double dist(int32_t vertex) const {
        return s_.dist[static_cast<size_t>(piece_.vertices[static_cast<size_t>(vertex)].point)];
    }

    // A run is its first clip vertex and its length; the length stays 0 until closeRun fills it
    // in.
    void startRun(bool& inRun) {
        if (!inRun) {
            s_.runs.push_back({clipCount_, 0});
            inRun = true;
        }
    }

    void closeRun(bool& inRun) {
        if (inRun) {
            auto& run = s_.runs.back();
            run.second = clipCount_ - run.first;
            inRun = false;
        }
    }

    // Returns the index among the new points, making the point on first use. Ordering the ends
    // makes both polygons on an edge find the same point whichever way they run along it, so the
    // cut leaves no gap between them.
    int32_t crossingPoint(int32_t pa, int32_t pb) {
        const int32_t a = std::min(pa, pb);
        const int32_t b = std::max(pa, pb);
        int32_t& head = s_.crossingHead[static_cast<size_t>(a)];
        // Follows the points already made on edges from the lower end a, newest first, looking for
        // the higher end b.
        for (int32_t made = head; made >= 0; made = s_.crossingLinks[static_cast<size_t>(made)].second) {
            if (s_.crossingLinks[static_cast<size_t>(made)].first == b) {
                return made;
            }
        }
        // Links and new points grow together, so a new point's index is also its link's index. The
        // old head is stored before it is replaced.
        s_.crossingLinks.push_back({b, head});
        head = static_cast<int32_t>(piece_.points.size() - pointCount_);
        const double sa = s_.dist[static_cast<size_t>(a)];
        const double sb = s_.dist[static_cast<size_t>(b)];
        // Distances -1 and 3 give t = 0.25, a quarter of the way from a to b. The signs differ, so
        // the divisor is never 0.
        const double t = sa / (sa - sb);
        // These references point into the list that grows below, so they are used up before the
        // push_back.
        const PiecePoint& A = piece_.points[static_cast<size_t>(a)];
        const PiecePoint& B = piece_.points[static_cast<size_t>(b)];
        PiecePoint p;
        for (int k = 0; k < 3; ++k) {
            p.position[k] = A.position[k] + t * (B.position[k] - A.position[k]);
        }
        p.sources = blendSources(A.sources, B.sources, t);
        piece_.points.push_back(p);
        return head;
    }

    void append(int32_t point, const SourceEntry& sources) {
        ClipVertex& c = s_.clipVertices[static_cast<size_t>(clipCount_++)];
        c.point = point;
        c.sources = sources;
    }

    void walk(const PiecePrimitive& prim) {
        // Each vertex adds at most a crossing and itself.
        const auto most = 2 * static_cast<size_t>(prim.vertexCount);
        if (s_.clipVertices.size() < most) {
            s_.clipVertices.resize(most);
        }
        clipCount_ = 0;
        s_.runs.clear();
        const int32_t m = prim.vertexCount;
        // Starting at a vertex beyond the plane means no run wraps past the end of the walk.
        // Without such a vertex this search would leave the polygon.
        int32_t z = 0;
        while (!(dist(prim.firstVertex + z) > 0)) {
            ++z;
        }
        bool inRun = false;
        // From the vertex after z round to z, each with the one before it.
        int32_t cur = z;
        double sc = dist(prim.firstVertex + z);
        // Distances 1, -1, -1, 1 give one run of four: a crossing, the two inside vertices and a
        // crossing.
        for (int32_t k = 1; k <= m; ++k) {
            const int32_t prev = cur;
            const double sp = sc;
            cur = cur + 1 == m ? 0 : cur + 1;
            sc = dist(prim.firstVertex + cur);
            const PieceVertex& vp = piece_.vertices[static_cast<size_t>(prim.firstVertex + prev)];
            const PieceVertex& vc = piece_.vertices[static_cast<size_t>(prim.firstVertex + cur)];
            if ((sp < 0 && sc > 0) || (sp > 0 && sc < 0)) {
                const int32_t made = crossingPoint(vp.point, vc.point);
                startRun(inRun);
                // The point is shared between polygons, but the vertex sources are blended per
                // polygon, in walking direction from the previous vertex to the current one.
                append(~made, blendSources(vp.sources, vc.sources, sp / (sp - sc)));
            }
            // A vertex on the plane belongs to the run, so every run starts and ends on the plane,
            // at a crossing or at such a vertex.
            if (sc <= 0) {
                startRun(inRun);
                append(vc.point, vc.sources);
            } else {
                closeRun(inRun);
            }
        }
        closeRun(inRun);
    }

    // A run that merely touches the plane has no vertex strictly inside and bounds nothing on the
    // kept side. Negative references are crossings, which lie on the plane, and are skipped.
    bool runIsValid(const std::pair<int32_t, int32_t>& run) const {
        for (int32_t i = run.first; i < run.first + run.second; ++i) {
            const int32_t ref = s_.clipVertices[static_cast<size_t>(i)].point;
            if (ref >= 0 && s_.dist[static_cast<size_t>(ref)] < 0) {
                return true;
            }
        }
        return false;
    }

    // Strings the given runs together into one polygon that inherits everything but its vertex
    // range from prim. The vertices may still hold complemented references.
    void emit(const PiecePrimitive& prim, const int32_t* runs, size_t count) {
        PiecePrimitive copy = prim;
        copy.firstVertex = static_cast<int32_t>(piece_.vertices.size());
        for (size_t r = 0; r < count; ++r) {
            const auto& run = s_.runs[static_cast<size_t>(runs[r])];
            for (int32_t i = run.first; i < run.first + run.second; ++i) {
                const ClipVertex& c = s_.clipVertices[static_cast<size_t>(i)];
                piece_.vertices.push_back({c.point, c.sources});
            }
        }
        copy.vertexCount = static_cast<int32_t>(piece_.vertices.size()) - copy.firstVertex;
        s_.nextPrimitives.push_back(copy);
    }

    // Reference -1 is new point 0, stored right after the original points.
    const double* clipPosition(int32_t ref) const {
        return piece_.points[ref >= 0 ? static_cast<size_t>(ref) : pointCount_ + static_cast<size_t>(~ref)]
            .position;
    }

    double keyAlong(const Vec& d, int32_t clipIndex) const {
        const double* p = clipPosition(s_.clipVertices[static_cast<size_t>(clipIndex)].point);
        return p[0] * d[0] + p[1] * d[1] + p[2] * d[2];
    }

    // Joins the end of each run to the start of the run continuing the same
    // inside region along the cut line; false when they cannot be paired.
    bool joinRuns(const PiecePrimitive& prim) {
        const Vec N = newellNormal(piece_, prim);
        const double* n = plane_.normal;
        // The cross product of the plane normal and the polygon normal runs along the cut line, so
        // projecting on it orders the run ends along that line.
        const Vec D{n[1] * N[2] - n[2] * N[1], n[2] * N[0] - n[0] * N[2], n[0] * N[1] - n[1] * N[0]};
        const size_t count = s_.validRuns.size();
        s_.runKeys.clear();
        for (size_t r = 0; r < count; ++r) {
            const auto& run = s_.runs[static_cast<size_t>(s_.validRuns[r])];
            // Even keys mark the start of a run and odd keys its end: run 1 has 2 and 3.
            s_.runKeys.push_back({keyAlong(D, run.first), static_cast<int32_t>(2 * r)});
            s_.runKeys.push_back({keyAlong(D, run.first + run.second - 1), static_cast<int32_t>(2 * r + 1)});
        }
        sortKeyIndex(s_.runKeys);
        s_.runNext.assign(count, -1);
        // No usable direction when the polygon has no area or is parallel to the plane. Written as
        // a negation so that a not-a-number also ends here.
        if (!(D[0] * D[0] + D[1] * D[1] + D[2] * D[2] > 0)) {
            return false;
        }
        // Sorted along the line, neighbours two by two bound the stretches inside the polygon.
        // Order 0, 1, 2, 3 closes each run on itself and gives two polygons; order 1, 2, 3, 0
        // links run 0 to run 1 and back, giving one.
        for (size_t i = 0; i + 1 < s_.runKeys.size(); i += 2) {
            const int32_t a = s_.runKeys[i].index;
            const int32_t b = s_.runKeys[i + 1].index;
            // Two starts or two ends cannot be connected without reversing a run.
            if ((a & 1) == (b & 1)) {
                return false;
            }
            const int32_t end = (a & 1) ? a : b;
            const int32_t start = (a & 1) ? b : a;
            s_.runNext[static_cast<size_t>(end / 2)] = start / 2;
        }
        for (size_t r = 0; r < count; ++r) {
            if (s_.runNext[r] < 0) {
                return false;
            }
        }
        // Every run now has one successor and one predecessor, so following the links from r comes
        // back to r, and each such loop is one polygon.
        s_.runVisited.assign(count, 0);
        for (size_t r = 0; r < count; ++r) {
            if (s_.runVisited[r]) {
                continue;
            }
            const auto first = static_cast<int32_t>(piece_.vertices.size());
            PiecePrimitive copy = prim;
            copy.firstVertex = first;
            for (auto k = static_cast<int32_t>(r); !s_.runVisited[static_cast<size_t>(k)];
                 k = s_.runNext[static_cast<size_t>(k)]) {
                s_.runVisited[static_cast<size_t>(k)] = 1;
                const auto& run = s_.runs[static_cast<size_t>(s_.validRuns[static_cast<size_t>(k)])];
                for (int32_t i = run.first; i < run.first + run.second; ++i) {
                    const ClipVertex& c = s_.clipVertices[static_cast<size_t>(i)];
                    piece_.vertices.push_back({c.point, c.sources});
                }
            }
            copy.vertexCount = static_cast<int32_t>(piece_.vertices.size()) - first;
            if (copy.vertexCount > 2) {
                s_.nextPrimitives.push_back(copy);
            } else {
                // Takes back the vertices of a loop too small to be a polygon.
                piece_.vertices.resize(static_cast<size_t>(first));
            }
        }
        return true;
    }

    // Used when pairing fails: all valid runs go into a single polygon in walking order, bridged
    // by edges on the plane.
    void fallback(const PiecePrimitive& prim) {
        const size_t before = piece_.vertices.size();
        emit(prim, s_.validRuns.data(), s_.validRuns.size());
        if (s_.nextPrimitives.back().vertexCount < 3) {
            s_.nextPrimitives.pop_back();
            piece_.vertices.resize(before);
        }
    }

    CellPiece& piece_;
    const CutPlane& plane_;
    PieceCutScratch& s_;
    size_t pointCount_;
    // The clip vertices of the polygon being walked.
    int32_t clipCount_ = 0;
};

// kInsideTouching: inside with at least two vertices on the plane.
enum Side : uint8_t { kWhole, kInside, kInsideTouching, kOnPlane, kBeyond, kAcross };

// Primitives marked whole are never tested against the plane. The exact comparisons with 0 rely on
// the distances having been snapped already.
Side sideOf(const CellPiece& piece, const PiecePrimitive& prim, const double* dist) {
    if (prim.whole) {
        return kWhole;
    }
    int32_t inside = 0;
    int32_t outside = 0;
    for (int32_t i = 0; i < prim.vertexCount; ++i) {
        const double d =
            dist[static_cast<size_t>(piece.vertices[static_cast<size_t>(prim.firstVertex + i)].point)];
        inside += d < 0 ? 1 : 0;
        outside += d > 0 ? 1 : 0;
    }
    if (outside > 0) {
        return inside > 0 ? kAcross : kBeyond;
    }
    if (inside == 0) {
        return kOnPlane;
    }
    // Nothing is beyond at this point, so the vertices not inside are on the plane; two of them
    // may form an edge there.
    return prim.vertexCount - inside >= 2 ? kInsideTouching : kInside;
}

}  // namespace

bool cutPieceInPlace(CellPiece& piece, const CutPlane& plane, double tol, PieceCutScratch& s) {
    const size_t pointCount = piece.points.size();
    s.dist.resize(pointCount);
    s.onPlane.resize(pointCount);
    // Through locals: the byte stores could otherwise alias everything read.
    const CutPlane cut = plane;
    const PiecePoint* points = piece.points.data();
    double* dist = s.dist.data();
    uint8_t* onPlane = s.onPlane.data();
    for (size_t i = 0; i < pointCount; ++i) {
        const double d = signedDistance(cut, points[i].position);
        // Snapping to exactly 0 gives each point one verdict that all its polygons share. With tol
        // 0.001, a distance of 0.0004 counts as on the plane.
        const double kept = std::fabs(d) <= tol ? 0.0 : d;
        dist[i] = kept;
        onPlane[i] = kept == 0 ? 1 : 0;
    }
    s.crossingHead.assign(pointCount, -1);
    s.crossingLinks.clear();
    s.nextPrimitives.clear();
    s.touching.clear();
    // Only vertices from here on can hold complemented references.
    const size_t appendedFrom = piece.vertices.size();
    PolygonClipper clipper(piece, plane, s);
    const auto touch = [&](size_t from) {
        for (size_t p = from; p < s.nextPrimitives.size(); ++p) {
            s.touching.push_back(static_cast<int32_t>(p));
        }
    };
    // Each primitive is placed and handled in one pass: with no cuttable
    // primitive beyond, no polygon was clipped and the piece is as it was.
    bool beyond = false;
    for (size_t k = 0; k < piece.primitives.size(); ++k) {
        // The clipper appends to points, vertices and nextPrimitives but never to
        // piece.primitives, so this reference stays valid.
        const PiecePrimitive& prim = piece.primitives[k];
        const Side side = sideOf(piece, prim, s.dist.data());
        const size_t from = s.nextPrimitives.size();
        if (side == kWhole || side == kInside) {
            s.nextPrimitives.push_back(prim);
        } else if (side == kInsideTouching) {
            s.nextPrimitives.push_back(prim);
            touch(from);
        } else if (side == kOnPlane) {
            // A polygon lying in the plane is kept only when it faces against the plane normal.
            // Leaving it out takes effect only if another primitive is beyond, as the piece is
            // otherwise left alone.
            const Vec N = newellNormal(piece, prim);
            if (N[0] * plane.normal[0] + N[1] * plane.normal[1] + N[2] * plane.normal[2] < 0) {
                s.nextPrimitives.push_back(prim);
                touch(from);
            }
        } else {
            beyond = true;
            if (side == kAcross) {
                clipper.clip(prim);
                touch(from);
            }
        }
    }
    if (!beyond) {
        return false;
    }
    for (size_t v = appendedFrom; v < piece.vertices.size(); ++v) {
        int32_t& point = piece.vertices[v].point;
        // With 8 original points, reference -2 is new point 1 and becomes point 9.
        point = point >= 0 ? point : static_cast<int32_t>(pointCount) + ~point;
    }
    // Fills only the added entries: new points are on the plane by construction.
    s.onPlane.resize(piece.points.size(), 1);
    // The indices in touching were taken from nextPrimitives and hold for the piece after this
    // swap.
    piece.primitives.swap(s.nextPrimitives);
    return true;
}

void compactPiece(const CellPiece& from, TrackedVector<int32_t>& index, CellPiece& to) {
    // The index first serves as a mark, 0 for used points, and is then turned into new numbers.
    // The two pieces must be different objects, since from is read while to is written.
    index.assign(from.points.size(), -1);
    size_t vertexCount = 0;
    for (const PiecePrimitive& prim : from.primitives) {
        vertexCount += static_cast<size_t>(prim.vertexCount);
        for (int32_t i = 0; i < prim.vertexCount; ++i) {
            index[static_cast<size_t>(from.vertices[static_cast<size_t>(prim.firstVertex + i)].point)] = 0;
        }
    }
    int32_t kept = 0;
    for (int32_t& slot : index) {
        // Marks 0, -1, 0 become 0, -1, 1, so used points keep their order.
        slot = slot == 0 ? kept++ : -1;
    }
    to.points.resize(static_cast<size_t>(kept));
    for (size_t i = 0; i < from.points.size(); ++i) {
        if (index[i] >= 0) {
            to.points[static_cast<size_t>(index[i])] = from.points[i];
        }
    }
    to.vertices.resize(vertexCount);
    to.primitives.assign(from.primitives.begin(), from.primitives.end());
    int32_t next = 0;
    for (PiecePrimitive& prim : to.primitives) {
        // Reads through the old first vertex, which is replaced below.
        const PieceVertex* v = from.vertices.data() + prim.firstVertex;
        PieceVertex* out = to.vertices.data() + next;
        for (int32_t i = 0; i < prim.vertexCount; ++i) {
            out[i].point = index[static_cast<size_t>(v[i].point)];
            out[i].sources = v[i].sources;
        }
        prim.firstVertex = next;
        next += prim.vertexCount;
    }
}

// Cuts in place, then compacts into the scratch and swaps the result in. Primitive order survives
// compaction, so touching stays valid, while the interior source lists remain with the piece.
bool cutPiece(CellPiece& piece, const CutPlane& plane, double tol, PieceCutScratch& s) {
    if (!cutPieceInPlace(piece, plane, tol, s)) {
        return false;
    }
    compactPiece(piece, s.keptIndex, s.compacted);
    // A new index is never above the old one, so moving the flags forward in place overwrites none
    // still to be read.
    for (size_t i = 0; i < s.keptIndex.size(); ++i) {
        if (s.keptIndex[i] >= 0) {
            s.onPlane[static_cast<size_t>(s.keptIndex[i])] = s.onPlane[i];
        }
    }
    s.onPlane.resize(s.compacted.points.size());
    piece.points.swap(s.compacted.points);
    piece.vertices.swap(s.compacted.vertices);
    piece.primitives.swap(s.compacted.primitives);
    return true;
}

}  // namespace zv::geo::fracture
