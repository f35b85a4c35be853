/*
 * Splits the candidates of a range instance into connected pieces and lays them out as offsets
 * plus one element list. First every candidate is marked unplaced and the topology tables and
 * collision masks are readied. Then candidates that a collision or attribute rules out are
 * dropped, a breadth-first flood numbers the pieces, and a counting sort groups the elements by
 * piece. The steps share the scratch: the state in pieceOf decides what the flood may enter, and
 * the queue array serves in turn as flood queue and as write cursors.
 */
#include "geo/groups/range_pieces.h"

#include <cmath>
#include <span>

#include "core/cook_stop_work.h"
#include "core/edge_selection.h"
#include "core/element_selection.h"
#include "core/name_pattern.h"
#include "geo/groups/group_merge.h"

namespace zv::geo::groups {

namespace {

// Piece numbers start at 0, so the negative values in pieceOf are free to mark an element that is
// no candidate and one that has no piece yet.
constexpr int32_t kNotCandidate = -1;
constexpr int32_t kUnplaced = -2;
constexpr int32_t kNoCollision = -1;
constexpr int32_t kEdgeCollision = 0;
constexpr int32_t kPointCollision = 1;
constexpr int32_t kPrimCollision = 2;
constexpr int32_t kVertexCollision = 3;

// Builds the primitive of each vertex, the points used by open primitives, and the vertices of
// each point as runs in one array. Triangles on points 0, 1, 2 and 0, 2, 3 give the starts {0, 2,
// 3, 5, 6} and the vertices {0, 3, 1, 2, 4, 5}: point 2 owns places 3 and 4. Vertices without a
// primitive keep -1 and are left out of the runs, so a vertex read from a run has a primitive.
void buildTopology(const Detail& d, GroupRangeScratch& s, const CookStop& stop) {
    const int64_t vertices = d.vertexCount();
    const int64_t points = d.pointCount();
    s.vertexPrimitive.assign(static_cast<std::size_t>(vertices), -1);
    s.pointOnOpenPrimitive.assign(static_cast<std::size_t>(points), 0);
    forEachIndexLooking(d.primitiveCount(), stop, [&](int64_t q) {
        const PrimitiveInfo info = d.primitiveInfo(q);
        for (int32_t k = 0; k < info.vertexCount; ++k) {
            s.vertexPrimitive[static_cast<std::size_t>(info.start + k)] = static_cast<int32_t>(q);
            if (!info.closed) {
                s.pointOnOpenPrimitive[d.vertexPoint.get(info.start + k, 0)] = 1;
            }
        }
    });
    s.pointVertexStart.assign(static_cast<std::size_t>(points) + 1, 0);
    for (int64_t v = 0; v < vertices; ++v) {
        if (s.vertexPrimitive[v] >= 0) {
            ++s.pointVertexStart[d.vertexPoint.get(v, 0) + 1];
        }
    }
    for (int64_t p = 0; p < points; ++p) {
        s.pointVertexStart[p + 1] += s.pointVertexStart[p];
    }
    s.pointVertices.resize(static_cast<std::size_t>(s.pointVertexStart[points]));
    // The queue is borrowed for the next free place of each point's run, which keeps the starts
    // themselves intact.
    s.queue.assign(s.pointVertexStart.begin(), s.pointVertexStart.end() - 1);
    for (int64_t v = 0; v < vertices; ++v) {
        if (s.vertexPrimitive[v] >= 0) {
            s.pointVertices[s.queue[d.vertexPoint.get(v, 0)]++] = static_cast<int32_t>(v);
        }
    }
    s.topologyBuilt = true;
}

// The connectivity attribute that the settings name, with its owner.
const Attribute* findAttrib(const Detail& d, const PieceSettings& p, AttributeOwner& owner) {
    // The class of the pieces sets where to look, and the first owner that has the attribute wins.
    // Point pieces accept a point attribute only, which lets the point flood compare values by
    // point number. The owner is written only on a hit.
    if (!p.useAttrib || p.attrib.empty() || p.attrib == "P") {
        return nullptr;
    }
    static constexpr AttributeOwner kPointOrder[] = {AttributeOwner::Point};
    static constexpr AttributeOwner kPrimOrder[] = {AttributeOwner::Primitive, AttributeOwner::Point,
                                                    AttributeOwner::Vertex};
    static constexpr AttributeOwner kVertexOrder[] = {AttributeOwner::Vertex, AttributeOwner::Point,
                                                      AttributeOwner::Primitive};
    std::span<const AttributeOwner> order = kPointOrder;
    if (p.owner == AttributeOwner::Primitive) {
        order = kPrimOrder;
    } else if (p.owner == AttributeOwner::Vertex) {
        order = kVertexOrder;
    }
    for (const AttributeOwner o : order) {
        if (const Attribute* a = d.findAttribute(o, p.attrib)) {
            owner = o;
            return a;
        }
    }
    return nullptr;
}

// One pass of piece building over the candidates of one instance.
class PieceBuilder {
public:
    PieceBuilder(const Detail& d, const PieceSettings& p, GroupRangeScratch& s, const CookStop& stop)
        : d_(d), p_(p), s_(s), stop_(stop) {}

    // Exclusion must come first, because the flood reads the marks it leaves, and the layout needs
    // the final piece count. Vertex pieces skip it: their collisions are refused earlier and their
    // attribute is compared during the flood.
    void run(const Attribute* attrib, AttributeOwner attribOwner, int32_t type) {
        attrib_ = attrib;
        attribOwner_ = attribOwner;
        type_ = type;
        tol_ = p_.tolerance;
        if (p_.owner != AttributeOwner::Vertex && (attrib_ || type_ != kNoCollision)) {
            exclude();
        }
        flood();
        layout();
    }

private:
    int64_t point(int64_t v) const { return d_.vertexPoint.get(v, 0); }
    int32_t prim(int64_t v) const { return s_.vertexPrimitive[static_cast<std::size_t>(v)]; }
    // The previous and next vertex of v in its primitive, or -1.
    int64_t prev(int64_t v) const {
        const int32_t q = prim(v);
        if (q < 0) {
            return -1;
        }
        const PrimitiveInfo info = d_.primitiveInfo(q);
        if (v > info.start) {
            return v - 1;
        }
        // A closed primitive with vertices 6, 7, 8 gives 8 as the one before 6. With two vertices
        // a wrap would only repeat the same edge, so those end like an open primitive.
        return info.closed && info.vertexCount >= 3 ? info.start + info.vertexCount - 1 : -1;
    }
    int64_t next(int64_t v) const {
        const int32_t q = prim(v);
        if (q < 0) {
            return -1;
        }
        const PrimitiveInfo info = d_.primitiveInfo(q);
        if (v + 1 < info.start + info.vertexCount) {
            return v + 1;
        }
        return info.closed && info.vertexCount >= 3 ? info.start : -1;
    }
    int64_t pointOrNone(int64_t v) const { return v < 0 ? -1 : point(v); }
    bool pointMask(int64_t p) const { return s_.collisionPointMask[static_cast<std::size_t>(p)] != 0; }
    bool primMask(int64_t q) const { return s_.collisionPrimMask[static_cast<std::size_t>(q)] != 0; }
    bool collisionEdge(int64_t a, int64_t b) const { return s_.collisionEdges.contains(a, b); }
    bool equal(int64_t a, int64_t b) const { return attribValuesEqual(*attrib_, a, b, tol_); }
    bool hasAttrib(AttributeOwner o) const { return attrib_ && attribOwner_ == o; }
    int32_t& pieceOf(int64_t e) { return s_.pieceOf[static_cast<std::size_t>(e)]; }

    template <class Fn>
    void forVerticesOfPoint(int64_t p, Fn&& fn) const {
        for (int32_t k = s_.pointVertexStart[p]; k < s_.pointVertexStart[p + 1]; ++k) {
            fn(static_cast<int64_t>(s_.pointVertices[k]));
        }
    }

    // Points in a collision point group, or on a collision edge, go unless boundaries are kept.
    // With collision primitives, a point whose primitives are all in the group goes in either
    // case, and one with 1 of 4 in it goes only when boundaries are not kept. A point without
    // primitives stays in the last two cases.
    bool pointRemoved(int64_t e) const {
        const bool keep = p_.keepOnBoundary;
        if (type_ == kPointCollision) {
            return pointMask(e) && !keep;
        }
        if (type_ == kPrimCollision) {
            int64_t inMask = 0;
            int64_t all = 0;
            forVerticesOfPoint(e, [&](int64_t w) {
                ++all;
                inMask += primMask(prim(w)) ? 1 : 0;
            });
            return all > 0 && (inMask == all || (inMask > 0 && !keep));
        }
        if (type_ == kEdgeCollision && !keep) {
            bool touches = false;
            forVerticesOfPoint(e, [&](int64_t w) {
                const int64_t a = pointOrNone(prev(w));
                const int64_t b = pointOrNone(next(w));
                touches = touches || (a >= 0 && collisionEdge(e, a)) || (b >= 0 && collisionEdge(e, b));
            });
            return touches;
        }
        return false;
    }

    // The first tests hold even when boundaries are kept: the primitive is in the collision group,
    // all its edges are collision edges, or its points differ in the attribute. Touching a single
    // collision point or edge removes it only when boundaries are not kept.
    bool primRemoved(int64_t q) const {
        const PrimitiveInfo info = d_.primitiveInfo(q);
        const int32_t count = info.vertexCount;
        if (type_ == kPrimCollision && primMask(q)) {
            return true;
        }
        if (type_ == kEdgeCollision && count >= 2 && s_.collisionEdges.count() > 0) {
            bool every = true;
            for (int32_t k = 0; k < count && every; ++k) {
                const int64_t n = next(info.start + k);
                const int64_t b = pointOrNone(n);
                // The missing edge after the last vertex of an open primitive counts as passed, so
                // only real edges are judged.
                every = n < 0 || b < 0 || collisionEdge(point(info.start + k), b);
            }
            if (every) {
                return true;
            }
        }
        // Values are compared with the first point, not with each other: at tolerance 0.5 the
        // values 0, 0.5 and -0.5 pass, though the last two lie 1 apart.
        if (hasAttrib(AttributeOwner::Point) && count >= 2) {
            for (int32_t k = 1; k < count; ++k) {
                if (!equal(point(info.start), point(info.start + k))) {
                    return true;
                }
            }
        }
        if (type_ != kNoCollision && !p_.keepOnBoundary && count > 0) {
            for (int32_t k = 0; k < count; ++k) {
                const int64_t v = info.start + k;
                if (type_ == kPointCollision && pointMask(point(v))) {
                    return true;
                }
                const int64_t n = next(v);
                if (type_ == kEdgeCollision && n >= 0 && collisionEdge(point(v), point(n))) {
                    return true;
                }
            }
        }
        return false;
    }

    // Closes the gaps in place and keeps the candidate order. The write index cannot overtake the
    // read index, so no unread entry is lost.
    void exclude() {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < s_.selection.size(); ++i) {
            checkStretch(stop_, static_cast<int64_t>(i));
            const int32_t e = s_.selection[i];
            const bool removed = p_.owner == AttributeOwner::Point ? pointRemoved(e) : primRemoved(e);
            if (removed) {
                pieceOf(e) = kNotCandidate;
            } else {
                s_.selection[kept++] = e;
            }
        }
        s_.selection.resize(kept);
    }

    // The piece is set when the element is queued, not when it is expanded, so an element reached
    // from several sides is queued once. Other states are left alone, which keeps the flood inside
    // the candidates.
    void join(int64_t x) {
        if (pieceOf(x) == kUnplaced) {
            pieceOf(x) = piece_;
            s_.queue.push_back(static_cast<int32_t>(x));
        }
    }

    // Queues the neighbours of q along primitive edges. A collision point that was reached belongs
    // to the piece but is not expanded, so the flood ends there; a collision point that starts a
    // piece does expand, though not to another collision point. Corners of collision primitives
    // are passed over.
    void expandPoint(int64_t start, int64_t q) {
        if (type_ == kPointCollision && q != start && pointMask(q)) {
            return;
        }
        forVerticesOfPoint(q, [&](int64_t w) {
            if (type_ == kPrimCollision && primMask(prim(w))) {
                return;
            }
            for (const int64_t r : {pointOrNone(prev(w)), pointOrNone(next(w))}) {
                if (r < 0 || pieceOf(r) != kUnplaced) {
                    continue;
                }
                if (type_ == kPointCollision && pointMask(q) && pointMask(r)) {
                    continue;
                }
                // Neighbours are compared with each other, not with the start, so at tolerance 1 a
                // chain of values 0, 1, 2 is one piece.
                if (attrib_ && !equal(q, r)) {
                    continue;
                }
                join(r);
            }
        });
    }

    // The first vertex of primitive q on point x, or -1.
    int64_t firstVertexOn(int64_t q, int64_t x) const {
        const PrimitiveInfo info = d_.primitiveInfo(q);
        for (int32_t k = 0; k < info.vertexCount; ++k) {
            if (point(info.start + k) == x) {
                return info.start + k;
            }
        }
        return -1;
    }

    bool vertexValuesDiffer(int64_t v, int64_t w) const {
        return hasAttrib(AttributeOwner::Vertex) && !equal(v, w);
    }
    bool primValuesDiffer(int64_t q, int64_t r) const {
        return hasAttrib(AttributeOwner::Primitive) && !equal(q, r);
    }

    // Compares every edge of q with every edge of r by end points in either direction, so 3-5
    // matches 5-3. The cost is the product of the vertex counts.
    bool shareEdge(int64_t q, int64_t r) const {
        const PrimitiveInfo iq = d_.primitiveInfo(q);
        const PrimitiveInfo ir = d_.primitiveInfo(r);
        for (int32_t i = 0; i < iq.vertexCount; ++i) {
            const int64_t nq = next(iq.start + i);
            if (nq < 0) {
                continue;
            }
            const int64_t a = point(iq.start + i);
            const int64_t b = point(nq);
            for (int32_t j = 0; j < ir.vertexCount; ++j) {
                const int64_t nr = next(ir.start + j);
                if (nr < 0) {
                    continue;
                }
                const int64_t c = point(ir.start + j);
                const int64_t e = point(nr);
                if ((a == c && b == e) || (a == e && b == c)) {
                    return true;
                }
            }
        }
        return false;
    }

    // A link through a point alone needs at least one open primitive, equal attribute values and a
    // point outside the collision points. It is also refused when any primitive on the point is no
    // candidate, or when the two share an edge anywhere. The edge search comes last because it
    // costs the most.
    bool pointLinkRefused(int64_t q, int64_t r, int64_t v, int64_t w, int64_t p) {
        if (d_.primitiveInfo(q).closed && d_.primitiveInfo(r).closed) {
            return true;
        }
        if ((type_ == kPointCollision && pointMask(p)) || primValuesDiffer(q, r) ||
            vertexValuesDiffer(v, w)) {
            return true;
        }
        bool nonCandidate = false;
        forVerticesOfPoint(
            p, [&](int64_t u) { nonCandidate = nonCandidate || pieceOf(prim(u)) == kNotCandidate; });
        return nonCandidate || shareEdge(q, r);
    }

    // Joins r, the primitive of w, to q when the corner v of q and the corner
    // w of r on the same point p connect them: through a shared edge that
    // no collision or attribute blocks, or through the point alone.
    void linkCorners(int64_t q, int64_t v, int64_t w) {
        const int32_t r = prim(w);
        if (r < 0 || r == q || pieceOf(r) != kUnplaced) {
            return;
        }
        const int64_t p = point(v);
        const int64_t c = pointOrNone(prev(w));
        const int64_t dd = pointOrNone(next(w));
        bool blocked = false;
        // A neighbour x of v that is also next to w means that both primitives have the edge p-x.
        for (const int64_t x : {pointOrNone(prev(v)), pointOrNone(next(v))}) {
            if (x < 0 || (x != c && x != dd)) {
                continue;
            }
            if (type_ == kEdgeCollision && collisionEdge(p, x)) {
                blocked = true;
                continue;
            }
            // A collision point group closes an edge only when both ends are in it. With just p in
            // it the edge can still connect, but the point alone no longer can.
            if (type_ == kPointCollision && pointMask(p)) {
                blocked = true;
                if (pointMask(x)) {
                    continue;
                }
            }
            // Vertex values must agree at both ends of the shared edge. x lies on both primitives
            // here, so both searches find a vertex.
            if (primValuesDiffer(q, r) || vertexValuesDiffer(v, w) ||
                vertexValuesDiffer(firstVertexOn(q, x), firstVertexOn(r, x))) {
                blocked = true;
                continue;
            }
            join(r);
            return;
        }
        // A shared edge that was refused must not be bypassed through its own end point.
        if (!blocked && !pointLinkRefused(q, r, v, w, p)) {
            join(r);
        }
    }

    int64_t runSize(int64_t p) const { return s_.pointVertexStart[p + 1] - s_.pointVertexStart[p]; }

    // The corners on the point of v of every primitive that can link to q.
    // A closed q links to closed primitives only through an edge, so when
    // no open primitive uses the point, an edge end x whose run is shorter
    // than the point's is searched for the corners next to it instead of
    // the whole run of the point.
    void expandPrim(int64_t q) {
        const PrimitiveInfo info = d_.primitiveInfo(q);
        for (int32_t k = 0; k < info.vertexCount; ++k) {
            const int64_t v = info.start + k;
            const int64_t p = point(v);
            auto walkPoint = [&] {
                forVerticesOfPoint(p, [&](int64_t w) { linkCorners(q, v, w); });
            };
            // An open primitive may link through the point alone, so every corner on the point has
            // to be seen.
            if (!info.closed || s_.pointOnOpenPrimitive[static_cast<std::size_t>(p)]) {
                walkPoint();
                continue;
            }
            bool walked = false;
            for (const int64_t x : {pointOrNone(prev(v)), pointOrNone(next(v))}) {
                if (x < 0 || walked) {
                    continue;
                }
                // At the hub of 1000 triangles, a rim point with 2 corners is searched instead of
                // the hub's 1000. When the other end's run is no shorter, the point's own run is
                // walked once, and that covers the second edge too.
                if (runSize(x) >= runSize(p)) {
                    walkPoint();
                    walked = true;
                    continue;
                }
                forVerticesOfPoint(x, [&](int64_t end) {
                    for (const int64_t w : {prev(end), next(end)}) {
                        if (w >= 0 && point(w) == p) {
                            linkCorners(q, v, w);
                        }
                    }
                });
            }
        }
    }

    // Steps along the primitive to both neighbours and across to the other vertices on the same
    // point. A point attribute can stop only the first kind, as vertices on one point share its
    // value. A vertex attribute stops only the step into another primitive, and a primitive
    // attribute the step between primitives of different value.
    void expandVertex(int64_t v) {
        for (const int64_t u : {prev(v), next(v)}) {
            if (u < 0) {
                continue;
            }
            if (hasAttrib(AttributeOwner::Point) && !equal(point(v), point(u))) {
                continue;
            }
            join(u);
        }
        forVerticesOfPoint(point(v), [&](int64_t w) {
            if (w == v) {
                return;
            }
            if (hasAttrib(AttributeOwner::Vertex) && prim(w) != prim(v) && !equal(v, w)) {
                return;
            }
            if (hasAttrib(AttributeOwner::Primitive) && prim(w) >= 0 && prim(v) >= 0 &&
                !equal(prim(v), prim(w))) {
                return;
            }
            join(w);
        });
    }

    // Pieces are numbered by their first candidate in selection order, so piece 0 holds the first
    // one left. An element that several pieces could reach belongs to the one that gets there
    // first.
    void flood() {
        piece_ = 0;
        // The pieces count the elements they expanded after their walks, and
        // a large piece looks at the stop along its walk.
        StopCounter expanded(stop_, kStopStretch);
        for (std::size_t i = 0; i < s_.selection.size(); ++i) {
            checkStretch(stop_, static_cast<int64_t>(i));
            const int32_t start = s_.selection[i];
            if (pieceOf(start) != kUnplaced) {
                continue;
            }
            pieceOf(start) = piece_;
            s_.queue.assign(1, start);
            // The queue grows while it is read, so it is walked by index. Its entries are not
            // removed, and its final size is the element count of the piece.
            for (std::size_t head = 0; head < s_.queue.size(); ++head) {
                checkStretch(stop_, static_cast<int64_t>(head));
                const int64_t e = s_.queue[head];
                if (p_.owner == AttributeOwner::Point) {
                    expandPoint(start, e);
                } else if (p_.owner == AttributeOwner::Primitive) {
                    expandPrim(e);
                } else {
                    expandVertex(e);
                }
            }
            expanded.add(static_cast<int64_t>(s_.queue.size()));
            ++piece_;
        }
    }

    // The flood gave every remaining candidate a piece, so the numbers can be used as indices.
    // Candidates {4, 1, 7, 2} in pieces 0, 1, 0, 1 give the offsets {0, 2, 4} and the elements {4,
    // 7, 1, 2}: inside a piece the candidate order is kept, which the range positions count on.
    void layout() {
        s_.pieceOffsets.assign(static_cast<std::size_t>(piece_) + 1, 0);
        for (const int32_t e : s_.selection) {
            ++s_.pieceOffsets[static_cast<std::size_t>(pieceOf(e)) + 1];
        }
        for (int32_t k = 0; k < piece_; ++k) {
            s_.pieceOffsets[k + 1] += s_.pieceOffsets[k];
        }
        s_.pieceElements.resize(s_.selection.size());
        s_.queue.assign(s_.pieceOffsets.begin(), s_.pieceOffsets.end() - 1);
        for (const int32_t e : s_.selection) {
            s_.pieceElements[s_.queue[pieceOf(e)]++] = e;
        }
    }

    const Detail& d_;
    const PieceSettings& p_;
    GroupRangeScratch& s_;
    const CookStop& stop_;
    const Attribute* attrib_ = nullptr;
    AttributeOwner attribOwner_ = AttributeOwner::Point;
    int32_t type_ = kNoCollision;
    double tol_ = 0;
    int32_t piece_ = 0;
};

TrackedString groupNameOf(const StringsTable* strings, int32_t id) {
    TrackedString name;
    if (strings) {
        strings->get(id, name);
    }
    return name;
}

}  // namespace

// All components must match. Strings must be equal exactly, whatever the tolerance; for numbers a
// difference equal to the tolerance still passes, so 1.0 and 1.5 match at 0.5.
bool attribValuesEqual(const Attribute& a, int64_t first, int64_t second, double tol) {
    for (int64_t c = 0; c < a.tupleSize; ++c) {
        const double x = a.getAsDouble(first, c);
        const double y = a.getAsDouble(second, c);
        if (a.storage == Storage::String ? x != y : std::fabs(x - y) > tol) {
            return false;
        }
    }
    return true;
}

// The token may hold wildcards and is tried on the names of the owner's groups, leaving out
// internal ones and, on request, unordered ones.
bool anyGroupMatches(const Detail& d, AttributeOwner owner, std::string_view token, bool onlyOrdered) {
    const GroupTable& table = d.groupTables[static_cast<std::size_t>(owner)];
    for (const TrackedPtr<ElementGroup>& g : table.live) {
        if (!g->internal && (!onlyOrdered || g->ordered) &&
            matchWildcard(token, groupNameOf(d.strings(), g->nameId))) {
            return true;
        }
    }
    return false;
}

// Expects the candidates in s.selection and leaves the pieces in s.pieceOffsets and
// s.pieceElements. Excluded candidates are also removed from s.selection. On false the piece
// arrays have not been rebuilt.
bool buildPieces(const Detail& d, const PieceSettings& p, GroupRangeScratch& s, PatternScratch* scratch,
                 TrackedString& error, const CookStop& stop) {
    const int64_t n = d.attributes(p.owner).elementCount;
    s.pieceOf.assign(static_cast<std::size_t>(n), kNotCandidate);
    for (const int32_t e : s.selection) {
        s.pieceOf[e] = kUnplaced;
    }
    if (p.owner == AttributeOwner::Vertex && p.useCollision) {
        error = "Collision Group is not supported for vertex groups yet.";
        return false;
    }
    // The tables depend on the geometry alone, not on the settings, so instances sharing the
    // scratch reuse them.
    if (!s.topologyBuilt) {
        buildTopology(d, s, stop);
    }
    AttributeOwner attribOwner = AttributeOwner::Point;
    const Attribute* attrib = findAttrib(d, p, attribOwner);

    // The scratch may still hold the collisions of an earlier instance.
    s.collisionPointMask.clear();
    s.collisionPrimMask.clear();
    s.collisionEdges.clear();
    int32_t type = kNoCollision;
    if (p.useCollision) {
        type = p.collisionType;
        if (type == kVertexCollision) {
            error = "Vertex collision groups are not supported yet.";
            return false;
        }
        if (type == kEdgeCollision) {
            if (!parseEdgePattern(d, p.collisionGroup, s.collisionEdges, &error, scratch)) {
                return false;
            }
        } else {
            const AttributeOwner owner =
                type == kPointCollision ? AttributeOwner::Point : AttributeOwner::Primitive;
            const int64_t count = d.attributes(owner).elementCount;
            resetGroup(s.collisionSelection, owner, count, false);
            if (!parseElementPattern(d, owner, p.collisionGroup, s.collisionSelection, &error, scratch)) {
                return false;
            }
            // The selected bits are spread to one byte per element, because the flood looks them
            // up again and again. Only the mask of the chosen type is filled, and the builder
            // reads each mask under its own type.
            TrackedVector<uint8_t>& mask =
                type == kPointCollision ? s.collisionPointMask : s.collisionPrimMask;
            mask.assign(static_cast<std::size_t>(count), 0);
            s.collisionSelection.bits.forEachSetBit(0, count, [&](int64_t e) { mask[e] = 1; });
        }
    }
    PieceBuilder(d, p, s, stop).run(attrib, attribOwner, type);
    return true;
}

}  // namespace zv::geo::groups
