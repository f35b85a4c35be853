#include "geo/sweep/planning.h"

#include <algorithm>

#include "core/cook_stop_work.h"
#include "geo/sweep/element_limit.h"

namespace zv::geo::sweep {

namespace {

bool hasVertices(const Detail& d, int64_t prim) {
    return d.primitiveInfo(prim).vertexCount > 0;
}

// One walk over the pieces in planning order. The counting walk adds the
// pieces up without keeping them, so that a plan past the element limit
// fails before any list holds it; the filling walk then appends each
// piece, its grid and its rows' cross sections to lists reserved from the
// count. Both look at the stop by the work of each piece: its pairing, its
// cross sections and its rows and columns.
class PieceWalk {
public:
    PieceWalk(const Settings& s, Scratch& scratch, bool refuseSurfaces, bool fill)
        : s_(s),
          scratch_(scratch),
          flat_(fill ? &scratch.rowSections : nullptr),
          refuseSurfaces_(refuseSurfaces),
          cursor_{&s.crossList, 0},
          counter_(s.stop, kRecordsPerLook) {}

    void run();

    Totals totals;
    int64_t pieces = 0;
    // Entries of the flat cross-section list, and the most it holds on the
    // way, with the sections of a piece given up part way.
    int64_t sections = 0;
    int64_t mostSections = 0;

private:
    void add(bool isSingle, int64_t crossPrim, const CrossSet& set, int64_t backbone);
    bool describePiece(bool isSingle, int64_t crossPrim, const CrossSet& set, int64_t backbone, Piece& piece);
    bool takeRowSections(const CrossSet& allSet, int64_t backbone, Piece& piece, CrossSet& set);
    bool takeCrossSections(int64_t n, CrossSet& set);
    void append(int32_t prim, int64_t n);
    void push(int32_t prim);
    void leaveCapPlaces(const Piece& piece);
    void finish(bool backboneSharedEnd, bool crossSharedEnd, Piece& piece);

    const Settings& s_;
    Scratch& scratch_;
    // The flat list of a filling walk, which appends the pieces and grids
    // too; none when counting.
    TrackedVector<int32_t>* flat_;
    bool refuseSurfaces_;
    CrossCursor cursor_;
    StopCounter counter_;
    PieceNumbering numbering_;
    // The cross sections of copy order "all", taken once.
    TrackedVector<int32_t> allList_;
    // The piece being described: where its cross sections start in the
    // flat list, the places left there for the first one's cap rows, and
    // how many it has taken.
    int64_t slice_ = 0;
    int64_t lead_ = 0;
    int64_t taken_ = 0;
};

// n entries of prim onto the flat list of a filling walk.
void PieceWalk::append(int32_t prim, int64_t n) {
    if (flat_) {
        flat_->resize(flat_->size() + static_cast<std::size_t>(n), prim);
    }
    taken_ += n;
}

void PieceWalk::push(int32_t prim) {
    if (flat_) {
        flat_->push_back(prim);
    }
    ++taken_;
}

// The places on the flat list of a filling walk where the first cross
// section repeats for the grid caps of a piece of several, once its
// backbone's wrap is known: the caps come before its rows' sections.
void PieceWalk::leaveCapPlaces(const Piece& piece) {
    const bool caps =
        !s_.pointsOnly && s_.endCapType == kCapGrid && !piece.backboneWrap && s_.capDivisions > 0;
    lead_ = caps && !piece.single ? s_.capDivisions : 0;
    if (flat_) {
        flat_->resize(flat_->size() + static_cast<std::size_t>(lead_));
    }
}

// n primitives from the cursor, aggregated into set by their spans;
// false when one has no vertices.
bool PieceWalk::takeCrossSections(int64_t n, CrossSet& set) {
    const TrackedVector<SectionSpan>& spans = scratch_.crossSpans;
    for (int64_t k = 0; k < n; ++k) {
        checkStretch(s_.stop, k);
        const SectionSpan& span = spans[cursor_.index];
        const int32_t prim = cursor_.next();
        if (!aggregateSpan({span.ok != 0, span.segments, span.wrap != 0, span.sharedEnd != 0},
                           static_cast<std::size_t>(k), set)) {
            return false;
        }
        push(prim);
    }
    return true;
}

// The several cross sections of a backbone piece onto the flat list.
bool PieceWalk::takeRowSections(const CrossSet& allSet, int64_t backbone, Piece& piece, CrossSet& set) {
    const Detail& cross = *s_.crossSections;
    set = CrossSet{};
    if (s_.copyOrder == kOrderAttrib) {
        const Detail& bb = *s_.backbones;
        const PrimitiveInfo info = bb.primitiveInfo(backbone);
        const bool byVertex = s_.orderAttrib.owner == static_cast<int32_t>(AttributeOwner::Vertex);
        for (int32_t k = 0; k < info.vertexCount; ++k) {
            checkStretch(s_.stop, k);
            const int64_t v = info.start + k;
            const int64_t e = byVertex ? v : bb.vertexPoint.get(v, 0);
            const int64_t prim = s_.orderAttrib.lookup(e, s_.crossGroup, cross.primitiveCount());
            if (prim < 0 ||
                !aggregateCross(cross, static_cast<int32_t>(prim), static_cast<std::size_t>(k), set)) {
                return false;
            }
            push(static_cast<int32_t>(prim));
        }
        return true;
    }
    const int64_t open = piece.backboneWrap ? 0 : 1;
    const int64_t copies = piece.rows + open;
    if (s_.copyOrder == kOrderCycleVertex) {
        return takeCrossSections(copies, set);
    }
    const auto length = static_cast<int64_t>(allList_.size());
    const int64_t total = checkedProduct(copies, length);
    for (int64_t c = 0; c < copies; ++c) {
        if (flat_) {
            flat_->insert(flat_->end(), allList_.begin(), allList_.end());
        }
        counter_.add(length);
    }
    taken_ = total;
    piece.rows = total - open;
    set = allSet;
    return true;
}

// Seams, caps, the flat list, the kind and the point count of a piece
// whose rows, columns and wraps are known and whose cross sections, unless
// single, follow slice_ on the flat list.
void PieceWalk::finish(bool backboneSharedEnd, bool crossSharedEnd, Piece& piece) {
    const Settings& s = s_;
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
            checkedSum(taken_, checkedProduct(2, s.capDivisions));
            // The first section repeats in the places left before the taken
            // ones, the last after them.
            if (flat_) {
                const auto first = flat_->begin() + static_cast<std::ptrdiff_t>(slice_);
                std::fill(first, first + lead_, first[lead_]);
            }
            taken_ += s.capDivisions;
            append(flat_ ? flat_->back() : 0, s.capDivisions);
        }
    }
    if (!piece.single) {
        piece.crossSlice = slice_;
        sections = checkedSum(slice_, taken_);
    }
    piece.kind = s.pointsOnly ? kPiecePoints : kPiecePolygons;
    const int64_t caps = piece.gridCaps ? 2 : 0;
    const int64_t lines = checkedSum(piece.rows, piece.backboneWrap ? 0 : 1) - caps;
    const int64_t across = checkedSum(piece.columns, piece.crossWrap ? 0 : 1);
    piece.pointCount = checkedSum(caps, checkedProduct(lines, across));
}

bool PieceWalk::describePiece(bool isSingle, int64_t crossPrim, const CrossSet& set, int64_t backbone,
                              Piece& piece) {
    piece = Piece{};
    piece.backbone = backbone;
    bool backboneSharedEnd = false;
    CrossSet cross = set;
    if (backbone < 0) {
        const auto length = static_cast<int64_t>(s_.crossList.size());
        piece.backboneWrap = s_.closeImplicit;
        piece.rows = piece.backboneWrap ? length : length - 1;
        piece.single = length == 1;
        cross = CrossSet{};
        leaveCapPlaces(piece);
        if (piece.single) {
            piece.singleCross = cursor_.next();
            if (!aggregateCross(*s_.crossSections, static_cast<int32_t>(piece.singleCross), 0, cross)) {
                return false;
            }
        } else if (!takeCrossSections(length, cross)) {
            return false;
        }
    } else {
        const CurveSpan span = curveSpan(*s_.backbones, backbone);
        if (!span.ok) {
            return false;
        }
        piece.rows = span.segments;
        piece.backboneWrap = span.wrap;
        backboneSharedEnd = span.sharedEnd;
        piece.single = isSingle;
        leaveCapPlaces(piece);
        if (isSingle) {
            piece.singleCross = crossPrim;
        } else if (!takeRowSections(set, backbone, piece, cross)) {
            return false;
        }
    }
    piece.columns = cross.columns;
    piece.crossWrap = cross.crossWrap;
    piece.uniform = piece.single || !cross.varying;
    finish(backboneSharedEnd, cross.crossSharedEnd, piece);
    return true;
}

void PieceWalk::add(bool isSingle, int64_t crossPrim, const CrossSet& set, int64_t backbone) {
    slice_ = sections;
    lead_ = 0;
    taken_ = 0;
    Piece piece;
    if (describePiece(isSingle, crossPrim, set, backbone, piece)) {
        Grid grid;
        numbering_.number(s_, piece, grid, totals, refuseSurfaces_);
        if (flat_) {
            scratch_.pieces.push_back(piece);
            scratch_.grids.push_back(grid);
        }
        ++pieces;
        mostSections = std::max(mostSections, sections);
        counter_.add(1 + piece.rows + piece.columns);
    } else {
        // A piece given up part way drops the sections it took.
        mostSections = std::max(mostSections, slice_ + lead_ + taken_);
        if (flat_) {
            flat_->resize(static_cast<std::size_t>(slice_));
        }
        counter_.add(1 + taken_);
    }
}

void PieceWalk::run() {
    const Settings& s = s_;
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
    if (!s.backbones) {
        add(false, -1, singleSet, -1);
        return;
    }
    if (single) {
        for (const int32_t b : s.backboneList) {
            add(true, singlePrim, singleSet, b);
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
                counter_.add(1);
                continue;
            }
            const CrossSet set{span.segments, span.wrap, span.sharedEnd, false};
            for (const int32_t b : s.backboneList) {
                add(true, c, set, b);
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
                c = cursor_.next();
            } else if (byPrimitive) {
                c = s.orderAttrib.lookup(b, s.crossGroup, cross.primitiveCount());
            }
            const CurveSpan span = c < 0 ? CurveSpan{} : curveSpan(cross, c);
            if (span.ok) {
                add(true, c, CrossSet{span.segments, span.wrap, span.sharedEnd, false}, b);
            } else {
                counter_.add(1);
            }
        }
        return;
    }
    CrossSet allSet;
    if (s.copyOrder == kOrderAll) {
        const auto length = static_cast<int64_t>(s.crossList.size());
        for (int64_t k = 0; k < length; ++k) {
            checkStretch(s.stop, k);
            const int32_t prim = cursor_.next();
            if (!aggregateCross(cross, prim, static_cast<std::size_t>(k), allSet)) {
                return;
            }
            allList_.push_back(prim);
        }
        counter_.add(length);
    }
    for (const int32_t b : s.backboneList) {
        add(false, -1, allSet, b);
    }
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
    return aggregateSpan(curveSpan(cross, prim), count, set);
}

bool aggregateSpan(const CurveSpan& span, std::size_t count, CrossSet& set) {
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

void planPieces(const Settings& s, Scratch& scratch, Totals& totals, bool refuseSurfaces) {
    scratch.pieces.clear();
    scratch.grids.clear();
    scratch.rowSections.clear();
    totals = Totals{};
    // Sections cycled row by row, along backbones or without them, are read
    // by their spans, once.
    scratch.crossSpans.clear();
    if (s.crossSections && (s.copyOrder == kOrderCycleVertex || !s.backbones) && s.crossList.size() > 1) {
        const TrackedVector<int32_t>& list = s.crossList;
        resizeLooking(scratch.crossSpans, list.size(), s.stop);
        forEachIndexLooking(static_cast<int64_t>(list.size()), s.stop, [&](int64_t k) {
            const CurveSpan span = curveSpan(*s.crossSections, list[static_cast<std::size_t>(k)]);
            scratch.crossSpans[static_cast<std::size_t>(k)] = {static_cast<int32_t>(span.segments), span.ok,
                                                               span.wrap, span.sharedEnd};
        });
    }
    PieceWalk count(s, scratch, refuseSurfaces, false);
    count.run();
    scratch.pieces.reserve(static_cast<std::size_t>(count.pieces));
    scratch.grids.reserve(static_cast<std::size_t>(count.pieces));
    scratch.rowSections.reserve(static_cast<std::size_t>(count.mostSections));
    PieceWalk fill(s, scratch, refuseSurfaces, true);
    fill.run();
    totals = fill.totals;
}

}  // namespace zv::geo::sweep
