/*
 * Splits primitives into connected pieces whose borders are user-named seams. resolveSeams first
 * turns the seam text into point pairs in s.seamEdges, and labelSeamPieces then reads that set, so
 * the two calls run in this order on the same scratch. Closed primitives join across each shared
 * edge that is not a seam. Open primitives join at shared points, and seams do not hold them
 * apart. Both kinds live in one forest over primitive numbers, but no step links a closed
 * primitive to an open one.
 */
#include <algorithm>

#include "core/cook_stop_work.h"
#include "core/edge_selection.h"
#include "core/name_pattern.h"
#include "core/stop_sort.h"
#include "geo/groups/connectivity.h"
#include "geo/groups/connectivity_forest.h"
#include "geo/groups/group_merge.h"

namespace zv::geo::groups {

namespace {

// Calls fn(token) for the tokens of text between spaces until it returns true.
template <class Fn>
bool anyToken(std::string_view text, Fn&& fn) {
    std::size_t at = 0;
    while (at < text.size()) {
        // With no space left, find returns npos and min turns it into the text's end. Runs of
        // spaces give empty tokens, which the end > at test skips, so fn does not see them.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at && fn(text.substr(at, end - at))) {
            return true;
        }
        at = end + 1;
    }
    return false;
}

TrackedString nameOf(const StringsTable* strings, int32_t id) {
    TrackedString name;
    if (strings) {
        strings->get(id, name);
    }
    return name;
}

bool namesEdgeGroup(const Detail& d, std::string_view token) {
    return d.edgeGroups.find(token) != nullptr;
}

// A token, its leading "^" and "!" stripped, matches a listed edge or
// primitive group.
bool matchesListedGroup(const Detail& d, std::string_view token) {
    // The markers can stand in any number and order: "^!seam" is compared as "seam". A token made
    // of markers alone becomes empty.
    while (!token.empty() && (token.front() == '^' || token.front() == '!')) {
        token.remove_prefix(1);
    }
    for (const TrackedPtr<EdgeGroup>& g : d.edgeGroups.live) {
        if (!g->internal() && matchWildcard(token, nameOf(d.edgeGroups.strings, g->nameId()))) {
            return true;
        }
    }
    const GroupTable& prims = d.groupTables[static_cast<std::size_t>(AttributeOwner::Primitive)];
    for (const TrackedPtr<ElementGroup>& g : prims.live) {
        if (!g->internal && matchWildcard(token, nameOf(prims.strings, g->nameId))) {
            return true;
        }
    }
    return false;
}

void addPrimitiveEdges(const Detail& d, int64_t prim, EdgeGroup& edges) {
    const PrimitiveInfo info = d.primitiveInfo(prim);
    const int32_t n = info.vertexCount;
    // A closed primitive of three or more vertices also gets the edge from last to first. A closed
    // one of two vertices gives one edge rather than the same edge twice. With no vertices the
    // count is -1, so the loop does not run and % n never divides by zero.
    const int32_t count = info.closed && n >= 3 ? n : n - 1;
    for (int32_t i = 0; i < count; ++i) {
        edges.add(d.vertexPoint.get(info.start + i, 0), d.vertexPoint.get(info.start + (i + 1) % n, 0));
    }
}

// Joins two sets by rank: the shallower tree goes under the deeper one, and on a tie x's root wins
// and its rank grows. The surviving root therefore depends on the order of the calls and need not
// be the lowest primitive.
void unite(ConnectivityScratch& s, int32_t x, int32_t y) {
    const int32_t rx = findRoot(s.parent, x);
    const int32_t ry = findRoot(s.parent, y);
    if (rx == ry) {
        return;
    }
    if (s.rank[rx] < s.rank[ry]) {
        s.parent[rx] = ry;
    } else if (s.rank[rx] > s.rank[ry]) {
        s.parent[ry] = rx;
    } else {
        ++s.rank[rx];
        s.parent[ry] = rx;
    }
}

}  // namespace

GroupText resolveSeams(const Detail& d, std::string_view text, ConnectivityScratch& s,
                       PatternScratch* scratch, TrackedString& error, const CookStop& stop) {
    s.seamEdges.clear();
    bool isEdge = false;
    const AttributeOwner named = guessGroupClass(d, text, AttributeOwner::Primitive, isEdge, nullptr);
    // One token that names an edge group is enough for the whole text to be parsed as an edge
    // pattern, whatever class was guessed.
    if (isEdge || anyToken(text, [&](std::string_view t) { return namesEdgeGroup(d, t); })) {
        if (!parseEdgePattern(d, text, s.seamEdges, &error, scratch)) {
            return GroupText::Failed;
        }
    } else if (named == AttributeOwner::Primitive) {
        resetGroup(s.seamPrimitives, AttributeOwner::Primitive, d.primitiveCount(), false);
        bool blank = false;
        if (!selectElements(d, text, GroupTypeParm::Prims, AttributeOwner::Primitive, s.seamPrimitives, blank,
                            &error, scratch)) {
            return GroupText::Failed;
        }
        const int64_t prims = d.primitiveCount();
        forEachIndexLooking(prims, stop, [&](int64_t prim) {
            // When selectElements reports blank, each primitive counts as chosen and the contents
            // of the group are not looked at.
            if (blank || s.seamPrimitives.contains(prim)) {
                addPrimitiveEdges(d, prim, s.seamEdges);
            }
        });
    } else {
        return GroupText::NotAGroup;
    }
    // An empty edge set is ambiguous: the text may name a real but empty group, or nothing at all.
    // A "!" or "*" in the text settles it as a pattern that is allowed to match nothing. Otherwise
    // some token must match a listed group, or the answer is NotAGroup.
    if (s.seamEdges.count() > 0 || text.find_first_of("!*") != std::string_view::npos) {
        return GroupText::Ok;
    }
    return anyToken(text, [&](std::string_view t) { return matchesListedGroup(d, t); })
               ? GroupText::Ok
               : GroupText::NotAGroup;
}

// s.labels must already have a slot for each primitive. Primitives outside the group keep the
// label they came with.
void labelSeamPieces(const Detail& d, ConnectivityScratch& s, bool allPrims, const CookStop& stop) {
    const int64_t prims = d.primitiveCount();
    resetForest(s.parent, prims);
    s.rank.assign(static_cast<std::size_t>(prims), 0);
    s.edgeRecords.clear();
    const bool haveSeams = s.seamEdges.count() > 0;
    forEachIndexLooking(prims, stop, [&](int64_t prim) {
        const PrimitiveInfo info = d.primitiveInfo(prim);
        if (!info.closed || !included(s.primitiveGroup, allPrims, prim)) {
            return;
        }
        const int32_t n = info.vertexCount;
        const int32_t count = n >= 3 ? n : n - 1;
        for (int32_t i = 0; i < count; ++i) {
            const int64_t a = d.vertexPoint.get(info.start + i, 0);
            const int64_t b = d.vertexPoint.get(info.start + (i + 1) % n, 0);
            if (haveSeams && s.seamEdges.contains(a, b)) {
                continue;
            }
            const auto lo = static_cast<uint64_t>(std::min(a, b));
            const auto hi = static_cast<uint64_t>(std::max(a, b));
            // The smaller point fills the low half of the key and the larger the high half, so
            // both winding directions agree: edges 7-3 and 3-7 both give 3 | 7 << 32. Distinct
            // edges keep distinct keys only while point numbers fit in 32 bits. The index
            // remembers the order of creation.
            s.edgeRecords.push_back(
                {lo | hi << 32, static_cast<int32_t>(prim), static_cast<int32_t>(s.edgeRecords.size())});
        }
    });
    // Sorting a copy leaves s.edgeRecords in creation order for the walk below, while the copy
    // brings equal keys together. The index breaks ties, which makes the order within a run fixed.
    TrackedVector<EdgeRecord> sorted(s.edgeRecords);
    sortWithStop(
        sorted.begin(), sorted.end(),
        [](const EdgeRecord& l, const EdgeRecord& r) {
            return l.key != r.key ? l.key < r.key : l.index < r.index;
        },
        stop);
    s.sortedPosition.resize(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        s.sortedPosition[sorted[i].index] = static_cast<int32_t>(i);
    }
    // The records of an edge that many primitives share are walked again
    // for each of them: the walks count their records.
    StopCounter walked(stop, kStepsPerLook);
    for (const EdgeRecord& r : s.edgeRecords) {
        const int32_t p = s.sortedPosition[r.index];
        int32_t f = p;
        // Steps back to the start of the run of equal keys. Records before p in the run were
        // created earlier, so each pair is met once, from its later record.
        while (f > 0 && sorted[f - 1].key == r.key) {
            --f;
        }
        for (int32_t k = f; k < p; ++k) {
            if (sorted[k].primitive < r.primitive) {
                unite(s, r.primitive, sorted[k].primitive);
            }
        }
        // Four records on one edge cost 1 + 2 + 3 + 4 = 10 steps, so counting records alone would
        // let a heavily shared edge run long without a look at the stop.
        walked.add(int64_t{p - f} + 1);
    }
    // Swapping with an empty temporary gives the memory back, which clear() would not do.
    TrackedVector<EdgeRecord>().swap(s.edgeRecords);
    s.firstOpenPrimitive.assign(static_cast<std::size_t>(d.pointCount()), -1);
    forEachIndexLooking(prims, stop, [&](int64_t prim) {
        const PrimitiveInfo info = d.primitiveInfo(prim);
        if (info.closed || !included(s.primitiveGroup, allPrims, prim)) {
            return;
        }
        for (int32_t k = 0; k < info.vertexCount; ++k) {
            const auto q = static_cast<std::size_t>(d.vertexPoint.get(info.start + k, 0));
            // The first open primitive at a point becomes its representative, and later ones are
            // linked to it, so no pairwise comparison is needed. A primitive that passes the same
            // point twice finds its own root and changes nothing.
            if (s.firstOpenPrimitive[q] < 0) {
                s.firstOpenPrimitive[q] = static_cast<int32_t>(prim);
                continue;
            }
            const int32_t rx = findRoot(s.parent, static_cast<int32_t>(prim));
            const int32_t ry = findRoot(s.parent, s.firstOpenPrimitive[q]);
            if (rx != ry) {
                // The lower root always wins here and ranks are ignored. As unite has touched
                // closed primitives only, the root of an open piece is its lowest primitive.
                s.parent[std::max(rx, ry)] = std::min(rx, ry);
            }
        }
    });
    auto inRange = [&](int32_t prim) {
        return included(s.primitiveGroup, allPrims, prim);
    };
    numberRoots(s.parent, s.rootNumber, inRange);
    forEachIndexLooking(prims, stop, [&](int64_t prim) {
        if (inRange(static_cast<int32_t>(prim))) {
            s.labels[prim] = s.rootNumber[findRoot(s.parent, static_cast<int32_t>(prim))];
        }
    });
}

}  // namespace zv::geo::groups
