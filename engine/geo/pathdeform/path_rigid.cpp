/*
 * Gives the points of a rigid piece a common capture coordinate, the mean z of the piece, so that
 * they are placed at one position along the curve. captureCoordinates has to run first: it sizes
 * captureZ and stores each point's own z, which stays wherever the rigid passes write nothing.
 * rigidByGroup marks primitives outside a group and joins the rest across shared edges, while
 * rigidByPieceAttribute takes pieces from an attribute. Where pieces are made of primitives, both
 * finish in applyPrimitivePieces, which averages them and picks one piece for each point.
 */
#include "geo/pathdeform/path_rigid.h"

#include <algorithm>
#include <tuple>

#include "core/cook_stop_work.h"
#include "core/group_type_selection.h"
#include "core/page_attribute.h"
#include "core/stop_sort.h"
#include "geo/pathdeform/path_curves.h"
#include "geo/pathdeform/piece_key_table.h"
#include "geo/pathdeform/subset_records.h"

namespace zv::geo::pathdeform {

namespace {

// Indexed by the clamped group type, so the order has to agree with the tests on type in
// rigidByGroup.
constexpr GroupTypeParm kGroupTypeCodes[] = {GroupTypeParm::Prims, GroupTypeParm::Points,
                                             GroupTypeParm::Edges, GroupTypeParm::Vertices};

// The rigid piece of every primitive and whether it is not rigid.
struct PrimitivePieces {
    // A root primitive's number or a key's number. Either is below the primitive count, which is
    // the size of the sums in applyPrimitivePieces.
    TrackedVector<int32_t> piece;
    TrackedVector<uint8_t> notRigid;
};

// Shortens the path as it climbs by pointing visited entries at their grandparent. From 3 in the
// chain 3, 2, 1, 0 it sets parent[3] to 1, moves to 1 and then reaches the root 0.
int32_t findRoot(TrackedVector<int32_t>& parent, int32_t i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// Primitives that share an edge, none of whose users is marked not rigid,
// join one piece; every piece is named by its root primitive.
void connectPatches(const Detail& d, PrimitivePieces& pieces, const CookStop& stop) {
    // The smaller point comes first, so neighbours that run along an edge in opposite directions
    // still produce equal records.
    struct EdgeRecord {
        int64_t a;
        int64_t b;
        int32_t prim;
    };
    TrackedVector<EdgeRecord> edges;
    const int64_t prims = d.primitiveCount();
    StopCounter read(stop, kStopStretch);
    for (int64_t p = 0; p < prims; ++p) {
        const PrimitiveInfo info = d.primitiveInfo(p);
        read.add(int64_t{info.vertexCount} + 1);
        const int64_t n = info.vertexCount;
        // A closed primitive has one more edge, from its last vertex back to the first. An open
        // one without vertices gives -1 and skips the loop.
        const int64_t count = info.closed ? n : n - 1;
        for (int64_t i = 0; i < count; ++i) {
            const int64_t a = pointOf(d, info.start + i);
            const int64_t b = pointOf(d, info.start + (i + 1) % n);
            edges.push_back({std::min(a, b), std::max(a, b), static_cast<int32_t>(p)});
        }
    }
    // Sorting puts all users of an edge side by side, so one pass over the runs sees each edge
    // whole.
    sortWithStop(
        edges.begin(), edges.end(),
        [](const EdgeRecord& x, const EdgeRecord& y) {
            return std::tie(x.a, x.b, x.prim) < std::tie(y.a, y.b, y.prim);
        },
        stop);
    TrackedVector<int32_t> parent(static_cast<size_t>(prims));
    for (int64_t p = 0; p < prims; ++p) {
        parent[p] = static_cast<int32_t>(p);
    }
    for (size_t first = 0; first < edges.size();) {
        size_t last = first + 1;
        bool rigid = pieces.notRigid[edges[first].prim] == 0;
        while (last < edges.size() && edges[last].a == edges[first].a && edges[last].b == edges[first].b) {
            rigid = rigid && pieces.notRigid[edges[last].prim] == 0;
            ++last;
        }
        // An edge with a single user joins nothing. If primitives 2, 5 and 9 share an edge, 5 and
        // 9 go under the root of 2, but if 5 is marked not rigid, none of them join across it.
        if (rigid && last - first >= 2) {
            for (size_t k = first + 1; k < last; ++k) {
                parent[findRoot(parent, edges[k].prim)] = findRoot(parent, edges[first].prim);
            }
        }
        read.add(static_cast<int64_t>(last - first));
        first = last;
    }
    for (int64_t p = 0; p < prims; ++p) {
        checkStretch(stop, p);
        // Stores the final root, since parents may still point to a primitive partway up.
        pieces.piece[p] = findRoot(parent, static_cast<int32_t>(p));
    }
}

// Each selected point takes the mean of its rigid piece's primitives, chosen
// through the point's vertices from the last to the first.
void applyPrimitivePieces(PathDeformScratch& s, const PrimitivePieces& pieces, const CookStop& stop) {
    const Detail& d = s.workGeo;
    const PositionReader position(d);
    const int64_t prims = d.primitiveCount();
    const int64_t points = d.pointCount();
    TrackedVector<float> sum(static_cast<size_t>(prims), 0.0f);
    TrackedVector<int32_t> count(static_cast<size_t>(prims), 0);
    // Stays -1 for a vertex that no primitive uses, and such vertices are left out of the point
    // lists below.
    TrackedVector<int32_t> vertexPrim(static_cast<size_t>(d.vertexCount()), -1);
    TrackedVector<int32_t> pointVertexStart(static_cast<size_t>(points + 1), 0);
    StopCounter read(stop, kStopStretch);
    for (int64_t p = 0; p < prims; ++p) {
        const PrimitiveInfo info = d.primitiveInfo(p);
        read.add(int64_t{info.vertexCount} + 1);
        if (info.vertexCount < 1) {
            continue;
        }
        double z = 0.0;
        bool touches = false;
        for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
            const int64_t point = pointOf(d, v);
            z += position(point).z;
            touches = touches || s.pointGroup.contains(point);
            vertexPrim[v] = static_cast<int32_t>(p);
            ++pointVertexStart[point + 1];
        }
        // A primitive counts once it has one selected point, and then with the mean over all its
        // vertices, unselected ones included.
        if (touches) {
            const int32_t piece = pieces.piece[p];
            // Every primitive weighs the same whatever its vertex count: primitives with mean z 1
            // and 3 give the piece 2.
            sum[piece] += static_cast<float>(z / info.vertexCount);
            ++count[piece];
        }
    }
    for (int64_t p = 0; p < points; ++p) {
        pointVertexStart[p + 1] += pointVertexStart[p];
    }
    TrackedVector<int32_t> pointVertices(static_cast<size_t>(pointVertexStart[points]));
    TrackedVector<int32_t> fill(pointVertexStart.begin(), pointVertexStart.end() - 1);
    // Descending, so each point's list starts with its last vertex.
    for (int64_t v = d.vertexCount() - 1; v >= 0; --v) {
        checkStretch(stop, v);
        if (vertexPrim[v] >= 0) {
            pointVertices[fill[pointOf(d, v)]++] = static_cast<int32_t>(v);
        }
    }
    for (int64_t p = 0; p < points; ++p) {
        const int32_t first = pointVertexStart[p];
        const int32_t last = pointVertexStart[p + 1];
        read.add(int64_t{last - first} + 1);
        if (first == last || !s.pointGroup.contains(p)) {
            continue;
        }
        // Prefers a piece of several counted primitives, searching from the last vertex, and
        // otherwise falls back to the lowest vertex. Vertices 9, 6 and 2 in pieces of 1, 3 and 1
        // primitives choose 6; if all three pieces had one primitive, 2 would be chosen.
        int32_t chosen = pointVertices[last - 1];
        for (int32_t i = first; i < last; ++i) {
            if (count[pieces.piece[vertexPrim[pointVertices[i]]]] != 1) {
                chosen = pointVertices[i];
                break;
            }
        }
        const int32_t prim = vertexPrim[chosen];
        // When the chosen primitive is not rigid, the point keeps the coordinate it already had.
        if (pieces.notRigid[prim] == 0) {
            const int32_t piece = pieces.piece[prim];
            s.captureZ[p] = count[piece] == 0 ? 0.0f : sum[piece] / static_cast<float>(count[piece]);
        }
    }
}

// No piece is numbered yet and nothing is marked, so by default every primitive is rigid.
PrimitivePieces emptyPieces(const Detail& d) {
    PrimitivePieces pieces;
    pieces.piece.assign(static_cast<size_t>(d.primitiveCount()), -1);
    pieces.notRigid.assign(static_cast<size_t>(d.primitiveCount()), 0);
    return pieces;
}

// Marks the primitives that a vertex outside the test leaves not rigid.
template <class Inside>
void markOutside(const Detail& d, PrimitivePieces& pieces, const CookStop& stop, Inside&& inside) {
    StopCounter read(stop, kStopStretch);
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        const PrimitiveInfo info = d.primitiveInfo(p);
        read.add(int64_t{info.vertexCount} + 1);
        for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
            if (!inside(v)) {
                // One vertex outside is enough to mark the whole primitive, so the rest need not
                // be read.
                pieces.notRigid[p] = 1;
                break;
            }
        }
    }
}

}  // namespace

// Takes the positions as they stand at the call, so points moved later are not followed. Tasks
// write separate ranges of captureZ.
void captureCoordinates(PathDeformScratch& s) {
    const Detail& d = s.workGeo;
    const PositionReader position(d);
    s.captureZ.resize(static_cast<size_t>(d.pointCount()));
    parallelForPages(d.pointCount(), [&](int64_t first, int64_t last) {
        for (int64_t p = first; p < last; ++p) {
            s.captureZ[p] = position(p).z;
        }
    });
}

// Resolves the pattern to points for the caller's flags, then to marks on primitives in the way
// the group type asks. The marks have to be complete before connectPatches, which joins only
// unmarked neighbours.
bool rigidByGroup(PathDeformScratch& s, std::string_view pattern, int64_t groupType, TrackedString* error,
                  PatternScratch* patterns, TrackedVector<uint8_t>& pointInRigidGroup, const CookStop& stop) {
    const Detail& d = s.workGeo;
    // Types outside the table are pulled to its ends, so 7 acts as 3.
    const int64_t type = std::clamp<int64_t>(groupType, 0, 3);
    ElementGroup rigidPoints(nullptr, {}, AttributeOwner::Point, d.pointCount(), false, false);
    bool rigidAll = true;
    if (!selectElements(d, pattern, kGroupTypeCodes[type], AttributeOwner::Point, rigidPoints, rigidAll,
                        error, patterns)) {
        // A pattern that fails leaves captureZ and pointInRigidGroup untouched.
        return false;
    }
    pointInRigidGroup.assign(static_cast<size_t>(d.pointCount()), 0);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        checkStretch(stop, p);
        pointInRigidGroup[p] = rigidAll || rigidPoints.contains(p) ? 1 : 0;
    }
    PrimitivePieces pieces = emptyPieces(d);
    if (!rigidAll) {
        if (type == 1 || type == 2) {
            // For point and edge groups a primitive stays rigid only if every one of its points is
            // in the group.
            markOutside(d, pieces, stop, [&](int64_t v) { return rigidPoints.contains(pointOf(d, v)); });
        } else if (type == 3) {
            ElementGroup vertices(nullptr, {}, AttributeOwner::Vertex, d.vertexCount(), false, false);
            bool blank = true;
            // No error string is passed here, because the same pattern was already accepted by the
            // point selection above.
            selectElements(d, pattern, GroupTypeParm::Vertices, AttributeOwner::Vertex, vertices, blank,
                           nullptr, patterns);
            if (!blank) {
                markOutside(d, pieces, stop, [&](int64_t v) { return vertices.contains(v); });
            }
        } else {
            ElementGroup prims(nullptr, {}, AttributeOwner::Primitive, d.primitiveCount(), false, false);
            bool blank = true;
            selectElements(d, pattern, GroupTypeParm::Prims, AttributeOwner::Primitive, prims, blank, nullptr,
                           patterns);
            for (int64_t p = 0; !blank && p < d.primitiveCount(); ++p) {
                checkStretch(stop, p);
                pieces.notRigid[p] = prims.contains(p) ? 0 : 1;
            }
        }
    }
    connectPatches(d, pieces, stop);
    applyPrimitivePieces(s, pieces, stop);
    return true;
}

// A point attribute averages z over points directly, while a primitive attribute goes through the
// per-primitive means. The point attribute wins if both exist.
bool rigidByPieceAttribute(PathDeformScratch& s, std::string_view attrib, const CookStop& stop) {
    const Detail& d = s.workGeo;
    PieceKeyTable table;
    TrackedVector<PieceKey> keys;
    if (const Attribute* a = d.findAttribute(AttributeOwner::Point, attrib)) {
        const PositionReader position(d);
        const int64_t points = d.pointCount();
        TrackedVector<int32_t> piece(static_cast<size_t>(points));
        for (int64_t p = 0; p < points; ++p) {
            checkStretch(stop, p);
            piece[p] = table.indexOf(attributeKey(*a, p), keys);
        }
        TrackedVector<double> sum(keys.size(), 0.0);
        TrackedVector<int32_t> count(keys.size(), 0);
        for (int64_t p = 0; p < points; ++p) {
            checkStretch(stop, p);
            // Unselected points neither add to the mean nor receive it: with z 1, 2 and an
            // unselected 6 in a piece, the first two get 1.5.
            if (s.pointGroup.contains(p)) {
                sum[piece[p]] += position(p).z;
                ++count[piece[p]];
            }
        }
        for (int64_t p = 0; p < points; ++p) {
            checkStretch(stop, p);
            if (s.pointGroup.contains(p)) {
                const int32_t k = piece[p];
                s.captureZ[p] =
                    count[k] == 0 ? 0.0f : static_cast<float>(sum[k]) / static_cast<float>(count[k]);
            }
        }
        return true;
    }
    const Attribute* a = d.findAttribute(AttributeOwner::Primitive, attrib);
    if (!a) {
        // Neither attribute exists, and captureZ has not been changed.
        return false;
    }
    PrimitivePieces pieces = emptyPieces(d);
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        checkStretch(stop, p);
        // Each primitive adds at most one key, so the numbers fit the arrays sized by primitive
        // count. Pieces here need not be connected by edges.
        pieces.piece[p] = table.indexOf(attributeKey(*a, p), keys);
    }
    applyPrimitivePieces(s, pieces, stop);
    return true;
}

}  // namespace zv::geo::pathdeform
