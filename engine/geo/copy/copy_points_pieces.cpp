/*
 * Splits the source into pieces and decides which piece each target point receives. usesPieces
 * picks the path: buildPieces matches the ids of the target points with source elements, while
 * buildOnePiece takes the whole selection. Both leave their result in the CopyScratch, where
 * copyTargets and, when a group is used, the source selections must already be filled.
 * expandPieces comes last, because it works from the primitives, points and use counts that the
 * build step left.
 */
#include "geo/copy/copy_points_pieces.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <type_traits>
#include <variant>

#include "core/cook_stop_work.h"
#include "core/stop_sort.h"
#include "geo/copy/copy_layout.h"

namespace zv::geo::copy {

namespace {

// Component 0 of element i as a piece id: integers as they are, floating
// values truncated toward zero, strings as their id.
int64_t idOf(const Attribute& a, int64_t i) {
    return std::visit(
        [&](const auto& store) -> int64_t {
            using T = typename std::decay_t<decltype(store)>::ValueType;
            const T v = store.get(i, 0);
            if constexpr (std::is_floating_point_v<T>) {
                // NaN, infinities and magnitudes from 9.2e18 up become id 0, because a value
                // outside the int64_t range has no defined conversion; -2.7 becomes -2.
                return std::isfinite(v) && std::fabs(v) < 9.2e18 ? static_cast<int64_t>(v) : 0;
            } else {
                return static_cast<int64_t>(v);
            }
        },
        a.values);
}

// Index of id in the sorted ids, or -1.
int64_t findId(const TrackedVector<int64_t>& ids, int64_t id) {
    const auto it = std::lower_bound(ids.begin(), ids.end(), id);
    return it != ids.end() && *it == id ? it - ids.begin() : -1;
}

void resetPieces(CopyScratch& s, size_t n) {
    // Pieces that survive the resize are emptied in place, so their lists keep the capacity of
    // earlier cooks.
    s.pieces.resize(n);
    for (CopyPiece& p : s.pieces) {
        p.clear();
    }
}

// The source attribute that carries the piece ids: primitive first, then
// point; strings match strings, integers any other storage.
const Attribute* sourceIds(const Detail& source, std::string_view name, bool strings) {
    for (const AttributeOwner owner : {AttributeOwner::Primitive, AttributeOwner::Point}) {
        const Attribute* a = source.findAttribute(owner, name);
        // A mismatch does not end the search: with string ids, an integer primitive attribute is
        // passed over and a string point attribute of that name is still found.
        if (a && (a->storage == Storage::String) == strings) {
            return a;
        }
    }
    return nullptr;
}

void pointsOfPieces(const Detail& source, CopyScratch& s, const CookStop& stop) {
    StopCounter listed(stop, kStopStretch);
    for (CopyPiece& p : s.pieces) {
        listed.add(1);
        if (p.useCount < 1) {
            continue;
        }
        for (const int32_t q : p.prims) {
            const PrimitiveInfo info = source.primitiveInfo(q);
            listed.add(int64_t{info.vertexCount} + 1);
            for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
                p.points.push_back(static_cast<int32_t>(source.vertexPoint.get(v, 0)));
            }
        }
        // Primitives that share a point list it more than once; sorting first lets unique drop
        // every repeat, so 7, 3, 7 becomes 3, 7.
        sortWithStop(p.points.begin(), p.points.end(), std::less<int32_t>(), stop);
        p.points.erase(std::unique(p.points.begin(), p.points.end()), p.points.end());
    }
}

// Gives a primitive to a piece only when all its vertices lie on points of that piece; one that
// spans two pieces, or touches a point of none, goes nowhere. One table entry per point is enough,
// because a source point has a single id.
void primsOfPointPieces(const Detail& source, CopyScratch& s, const CookStop& stop) {
    s.pointPiece.assign(static_cast<size_t>(source.pointCount()), -1);
    StopCounter listed(stop, kStopStretch);
    for (size_t k = 0; k < s.pieces.size(); ++k) {
        listed.add(static_cast<int64_t>(s.pieces[k].points.size()) + 1);
        for (const int32_t point : s.pieces[k].points) {
            s.pointPiece[static_cast<size_t>(point)] = static_cast<int32_t>(k);
        }
    }
    for (int64_t q = 0; q < source.primitiveCount(); ++q) {
        const PrimitiveInfo info = source.primitiveInfo(q);
        listed.add(int64_t{info.vertexCount} + 1);
        if (info.vertexCount < 1) {
            continue;
        }
        const int32_t piece = s.pointPiece[static_cast<size_t>(source.vertexPoint.get(info.start, 0))];
        bool same = piece >= 0;
        for (int64_t v = info.start + 1; same && v < info.start + info.vertexCount; ++v) {
            same = s.pointPiece[static_cast<size_t>(source.vertexPoint.get(v, 0))] == piece;
        }
        if (same && s.pieces[static_cast<size_t>(piece)].useCount >= 1) {
            s.pieces[static_cast<size_t>(piece)].prims.push_back(static_cast<int32_t>(q));
        }
    }
}

// The target's piece ids: a point attribute of that name that is not
// floating; null without one.
const Attribute* pieceIdAttribute(const Detail& target, std::string_view idAttrib) {
    const Attribute* ids = idAttrib.empty() ? nullptr : target.findAttribute(AttributeOwner::Point, idAttrib);
    return ids && ids->storage != Storage::Float && ids->storage != Storage::Double ? ids : nullptr;
}

}  // namespace

bool usesPieces(const Detail& source, const Detail& target, std::string_view idAttrib) {
    const Attribute* ids = pieceIdAttribute(target, idAttrib);
    // String ids need a string attribute on the source; integer ids work without one, because
    // buildPieces then reads them as primitive numbers.
    return ids && (ids->storage != Storage::String || sourceIds(source, idAttrib, true));
}

void buildOnePiece(const Detail& source, bool groupUsed, int64_t copies, CopyScratch& s) {
    resetPieces(s, 1);
    CopyPiece& p = s.pieces[0];
    fillSelection(p.points, groupUsed ? &s.sourcePoints : nullptr, source.pointCount());
    fillSelection(p.prims, groupUsed ? &s.sourcePrims : nullptr, source.primitiveCount());
    p.useCount = copies;
    s.copyPieces.clear();
}

// Call this only after usesPieces returned true for the same details and name, which guarantees
// that ids is not null.
void buildPieces(const Detail& source, const Detail& target, std::string_view idAttrib, bool groupUsed,
                 CopyScratch& s, const CookStop& stop) {
    const Attribute* ids = pieceIdAttribute(target, idAttrib);
    const bool strings = ids->storage == Storage::String;
    const Attribute* from = sourceIds(source, idAttrib, strings);
    const bool onPoints = from && source.findAttribute(AttributeOwner::Point, idAttrib) == from;

    s.targetIds.clear();
    s.targetIds.reserve(s.copyTargets.size());
    for (size_t i = 0; i < s.copyTargets.size(); ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        s.targetIds.push_back(idOf(*ids, s.copyTargets[i]));
    }
    // pieceIds becomes the sorted, distinct list that findId searches, while targetIds keeps one
    // id per target for the last pass.
    s.pieceIds.assign(s.targetIds.begin(), s.targetIds.end());
    sortWithStop(s.pieceIds.begin(), s.pieceIds.end(), std::less<int64_t>(), stop);
    s.pieceIds.erase(std::unique(s.pieceIds.begin(), s.pieceIds.end()), s.pieceIds.end());
    resetPieces(s, s.pieceIds.size());

    if (from) {
        const ElementGroup* selected = groupUsed ? (onPoints ? &s.sourcePoints : &s.sourcePrims) : nullptr;
        const int64_t count = onPoints ? source.pointCount() : source.primitiveCount();
        for (int64_t e = 0; e < count; ++e) {
            checkStretch(stop, e);
            if (selected && !selected->contains(e)) {
                continue;
            }
            const int64_t k = findId(s.pieceIds, idOf(*from, e));
            if (k >= 0) {
                CopyPiece& p = s.pieces[static_cast<size_t>(k)];
                (onPoints ? p.points : p.prims).push_back(static_cast<int32_t>(e));
            }
        }
    } else {
        for (size_t k = 0; k < s.pieceIds.size(); ++k) {
            checkStretch(stop, static_cast<int64_t>(k));
            // Without a matching source attribute the id itself is a primitive number; a negative
            // one, one past the last primitive or one outside the selection leaves its piece
            // empty.
            const int64_t q = s.pieceIds[k];
            if (q >= 0 && q < source.primitiveCount() && (!groupUsed || s.sourcePrims.contains(q))) {
                s.pieces[k].prims.push_back(static_cast<int32_t>(q));
            }
        }
    }

    // Only targets whose piece holds something make a copy.
    s.copyPieces.clear();
    // Compacts copyTargets in place; kept never passes c, so no target is overwritten before it is
    // read. With target points 10, 11, 12, ids 5, 7, 5 and no source element for 7, copyTargets
    // becomes 10, 12, copyPieces 0, 0, and piece 0 has useCount 2.
    size_t kept = 0;
    for (size_t c = 0; c < s.copyTargets.size(); ++c) {
        checkStretch(stop, static_cast<int64_t>(c));
        const int64_t k = findId(s.pieceIds, s.targetIds[c]);
        CopyPiece& p = s.pieces[static_cast<size_t>(k)];
        if ((onPoints ? p.points : p.prims).empty()) {
            continue;
        }
        s.copyTargets[kept++] = s.copyTargets[c];
        s.copyPieces.push_back(static_cast<int32_t>(k));
        ++p.useCount;
    }
    s.copyTargets.resize(kept);

    // The other half of each piece is derived only now, because both helpers go by useCount.
    if (onPoints) {
        primsOfPointPieces(source, s, stop);
    } else {
        pointsOfPieces(source, s, stop);
    }
}

void expandPieces(const Detail& source, CopyScratch& s, const CookStop& stop) {
    for (CopyPiece& p : s.pieces) {
        // A piece without copies keeps the empty vertex lists from resetPieces, as no copy refers
        // to it.
        if (p.useCount < 1) {
            continue;
        }
        expandPrimitives(source, p.prims, &p.points, p.vertices, p.vertexPoint, p.primStart, stop);
    }
}

}  // namespace zv::geo::copy
