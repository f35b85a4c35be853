#include "geo/sweep/planning.h"

#include <algorithm>

#include "core/cook_stop_work.h"
#include "geo/sweep/element_limit.h"

namespace zv::geo::sweep {

namespace {

bool hasVertices(const Detail& d, int64_t prim) {
    return d.primitiveInfo(prim).vertexCount > 0;
}

void checkRoom(Scratch& scratch, int64_t n) {
    checkedSum(static_cast<int64_t>(scratch.taken.size()), n);
}

// Seams, caps, the flat list, the kind and the point count of a piece
// whose rows, columns and wraps are known.
void finishPiece(const Settings& s, Scratch& scratch, bool backboneSharedEnd, bool crossSharedEnd,
                 Piece& piece) {
    const bool unroll = s.unrollSeams;
    piece.backboneSeam =
        backboneSharedEnd || (piece.backboneWrap && unroll && (makesColumns(s.connectivity) || s.pointsOnly));
    piece.crossSeam =
        crossSharedEnd || (piece.crossWrap && unroll && (makesRows(s.connectivity) || s.pointsOnly));
    if (!s.pointsOnly) {
        piece.singleCaps =
            makesFaces(s.connectivity) &&
            ((s.endCapType == kCapSingle && !piece.backboneWrap && piece.crossWrap && piece.columns > 1) ||
             (s.endCapType == kCapSideSingle && !piece.crossWrap && piece.backboneWrap && piece.rows >= 2));
        piece.gridCaps = s.endCapType == kCapGrid && !piece.backboneWrap && s.capDivisions > 0;
    }
    if (piece.gridCaps) {
        piece.rows = checkedSum(piece.rows, checkedProduct(2, s.capDivisions));
        if (!piece.single) {
            checkRoom(scratch, checkedProduct(2, s.capDivisions));
            const int32_t first = scratch.taken.front();
            const int32_t last = scratch.taken.back();
            scratch.taken.insert(scratch.taken.begin(), static_cast<std::size_t>(s.capDivisions), first);
            scratch.taken.insert(scratch.taken.end(), static_cast<std::size_t>(s.capDivisions), last);
        }
    }
    if (!piece.single) {
        piece.crossSlice = static_cast<int64_t>(scratch.rowSections.size());
        checkedSum(piece.crossSlice, static_cast<int64_t>(scratch.taken.size()));
        scratch.rowSections.insert(scratch.rowSections.end(), scratch.taken.begin(), scratch.taken.end());
    }
    piece.kind = s.pointsOnly ? kPiecePoints : kPiecePolygons;
    const int64_t caps = piece.gridCaps ? 2 : 0;
    const int64_t lines = checkedSum(piece.rows, piece.backboneWrap ? 0 : 1) - caps;
    const int64_t across = checkedSum(piece.columns, piece.crossWrap ? 0 : 1);
    piece.pointCount = checkedSum(caps, checkedProduct(lines, across));
}

// The several cross sections of a backbone piece onto scratch.taken.
bool takeRowSections(const Settings& s, Scratch& scratch, CrossCursor& cursor,
                     const TrackedVector<int32_t>& allList, const CrossSet& allSet, int64_t backbone,
                     Piece& piece, CrossSet& set) {
    const Detail& cross = *s.crossSections;
    scratch.taken.clear();
    set = CrossSet{};
    if (s.copyOrder == kOrderAttrib) {
        const Detail& bb = *s.backbones;
        const PrimitiveInfo info = bb.primitiveInfo(backbone);
        const bool byVertex = s.orderAttrib.owner == static_cast<int32_t>(AttributeOwner::Vertex);
        for (int32_t k = 0; k < info.vertexCount; ++k) {
            const int64_t v = info.start + k;
            const int64_t e = byVertex ? v : bb.vertexPoint.get(v, 0);
            const int64_t prim = s.orderAttrib.lookup(e, s.crossGroup, cross.primitiveCount());
            if (prim < 0 || !aggregateCross(cross, static_cast<int32_t>(prim), scratch.taken.size(), set)) {
                return false;
            }
            scratch.taken.push_back(static_cast<int32_t>(prim));
        }
        return true;
    }
    const int64_t open = piece.backboneWrap ? 0 : 1;
    if (s.copyOrder == kOrderCycleVertex) {
        return takeCrossSections(cross, cursor, piece.rows + open, scratch, set);
    }
    const int64_t copies = piece.rows + open;
    const int64_t length = static_cast<int64_t>(allList.size());
    const int64_t total = checkedProduct(copies, length);
    checkRoom(scratch, total);
    for (int64_t c = 0; c < copies; ++c) {
        scratch.taken.insert(scratch.taken.end(), allList.begin(), allList.end());
    }
    piece.rows = total - open;
    set = allSet;
    return true;
}

}  // namespace

CurveSpan curveSpan(const Detail& d, int64_t prim) {
    const PrimitiveInfo info = d.primitiveInfo(prim);
    CurveSpan span;
    if (info.vertexCount <= 0) {
        return span;
    }
    span.ok = true;
    if (info.vertexCount == 1) {
        return span;
    }
    if (info.closed) {
        span.segments = info.vertexCount;
        span.wrap = true;
        return span;
    }
    span.segments = info.vertexCount - 1;
    span.wrap = span.sharedEnd =
        d.vertexPoint.get(info.start, 0) == d.vertexPoint.get(info.start + info.vertexCount - 1, 0);
    return span;
}

bool aggregateCross(const Detail& cross, int32_t prim, std::size_t count, CrossSet& set) {
    const CurveSpan span = curveSpan(cross, prim);
    if (!span.ok) {
        return false;
    }
    if (count == 0) {
        set.columns = span.segments;
        set.crossWrap = span.wrap;
        set.crossSharedEnd = span.sharedEnd;
        set.varying = false;
        return true;
    }
    set.varying = set.varying || span.segments != set.columns;
    set.columns = std::max(set.columns, span.segments);
    set.crossWrap = set.crossWrap && span.wrap;
    set.crossSharedEnd = set.crossWrap && (set.crossSharedEnd || span.sharedEnd);
    return true;
}

bool takeCrossSections(const Detail& cross, CrossCursor& cursor, int64_t n, Scratch& scratch, CrossSet& set) {
    checkRoom(scratch, n);
    const std::size_t start = scratch.taken.size();
    for (int64_t k = 0; k < n; ++k) {
        const int32_t prim = cursor.next();
        if (!aggregateCross(cross, prim, scratch.taken.size() - start, set)) {
            return false;
        }
        scratch.taken.push_back(prim);
    }
    return true;
}

bool describePiece(const Settings& s, Scratch& scratch, bool single, CrossCursor& cursor, int64_t crossPrim,
                   const CrossSet& set, const TrackedVector<int32_t>& allList, int64_t backbone,
                   Piece& piece) {
    piece = Piece{};
    piece.backbone = backbone;
    bool backboneSharedEnd = false;
    CrossSet cross = set;
    if (backbone < 0) {
        const int64_t length = static_cast<int64_t>(s.crossList.size());
        piece.backboneWrap = s.closeImplicit;
        piece.rows = piece.backboneWrap ? length : length - 1;
        scratch.taken.clear();
        cross = CrossSet{};
        if (!takeCrossSections(*s.crossSections, cursor, length, scratch, cross)) {
            return false;
        }
        piece.single = length == 1;
        if (piece.single) {
            piece.singleCross = scratch.taken.front();
        }
    } else {
        const CurveSpan span = curveSpan(*s.backbones, backbone);
        if (!span.ok) {
            return false;
        }
        piece.rows = span.segments;
        piece.backboneWrap = span.wrap;
        backboneSharedEnd = span.sharedEnd;
        piece.single = single;
        if (single) {
            piece.singleCross = crossPrim;
        } else if (!takeRowSections(s, scratch, cursor, allList, set, backbone, piece, cross)) {
            return false;
        }
    }
    piece.columns = cross.columns;
    piece.crossWrap = cross.crossWrap;
    piece.uniform = piece.single || !cross.varying;
    finishPiece(s, scratch, backboneSharedEnd, cross.crossSharedEnd, piece);
    return true;
}

void planPieces(const Settings& s, Scratch& scratch, Totals& totals, bool refuseSurfaces) {
    scratch.pieces.clear();
    scratch.grids.clear();
    scratch.rowSections.clear();
    scratch.taken.clear();
    totals = Totals{};
    const TrackedVector<int32_t> none;
    CrossCursor cursor{&s.crossList, 0};
    CrossSet singleSet{s.columns, s.surfaceShape == kShapeTube || s.surfaceShape == kShapeSquare, false,
                       false};
    int64_t singlePrim = -1;
    bool single = true;
    bool usable = true;
    if (s.crossSections) {
        single = s.crossList.size() == 1 && s.copyOrder != kOrderAttrib;
        usable = !s.crossList.empty();
        if (single) {
            singlePrim = s.crossList.front();
            const CurveSpan span = curveSpan(*s.crossSections, singlePrim);
            usable = span.ok;
            singleSet = CrossSet{span.segments, span.wrap, span.sharedEnd, false};
        }
    }
    if (!usable) {
        return;
    }
    Piece piece;
    StopCounter counter(s.stop, kTestsPerLook);
    const auto add = [&](bool isSingle, int64_t crossPrim, const CrossSet& set,
                         const TrackedVector<int32_t>& allList, int64_t backbone) {
        counter.add(1);
        if (describePiece(s, scratch, isSingle, cursor, crossPrim, set, allList, backbone, piece)) {
            layoutPiece(s, scratch, piece, totals, refuseSurfaces);
        }
    };
    if (!s.backbones) {
        add(false, -1, singleSet, none, -1);
        return;
    }
    if (single) {
        for (const int32_t b : s.backboneList) {
            add(true, singlePrim, singleSet, none, b);
        }
        return;
    }
    const Detail& cross = *s.crossSections;
    const int32_t owner = s.orderAttrib.owner;
    const bool byPrimitive = owner == static_cast<int32_t>(AttributeOwner::Primitive);
    const bool byDetail = owner == static_cast<int32_t>(AttributeOwner::Detail);
    if (s.copyOrder == kOrderEach) {
        for (const int32_t c : s.crossList) {
            const CurveSpan span = curveSpan(cross, c);
            if (!span.ok) {
                continue;
            }
            const CrossSet set{span.segments, span.wrap, span.sharedEnd, false};
            for (const int32_t b : s.backboneList) {
                add(true, c, set, none, b);
            }
        }
        return;
    }
    if (s.copyOrder == kOrderCyclePrimitive || (s.copyOrder == kOrderAttrib && (byPrimitive || byDetail))) {
        int64_t detailPrim = -1;
        if (s.copyOrder == kOrderAttrib && byDetail) {
            detailPrim = s.orderAttrib.lookup(0, s.crossGroup, cross.primitiveCount());
            if (detailPrim < 0 || !hasVertices(cross, detailPrim)) {
                return;
            }
        }
        for (const int32_t b : s.backboneList) {
            int64_t c = detailPrim;
            if (s.copyOrder == kOrderCyclePrimitive) {
                c = cursor.next();
            } else if (byPrimitive) {
                c = s.orderAttrib.lookup(b, s.crossGroup, cross.primitiveCount());
            }
            const CurveSpan span = c < 0 ? CurveSpan{} : curveSpan(cross, c);
            if (span.ok) {
                add(true, c, CrossSet{span.segments, span.wrap, span.sharedEnd, false}, none, b);
            }
        }
        return;
    }
    TrackedVector<int32_t> allList;
    CrossSet allSet;
    if (s.copyOrder == kOrderAll) {
        if (!takeCrossSections(cross, cursor, static_cast<int64_t>(s.crossList.size()), scratch, allSet)) {
            return;
        }
        allList.assign(scratch.taken.begin(), scratch.taken.end());
    }
    for (const int32_t b : s.backboneList) {
        add(false, -1, allSet, allList, b);
    }
}

}  // namespace zv::geo::sweep
