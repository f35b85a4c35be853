/*
 * Evaluates include texts and labels connected pieces of points or primitives with a union-find
 * over point indices. Both labelling functions reset the forest, link points along the included
 * primitives, number the roots and give each included element the number of its root. They share
 * s.parent, s.rootNumber and s.labels. The labels are written only at included elements and are
 * neither sized nor cleared here, so the caller prepares them first, along with the include
 * groups.
 */
#include <algorithm>

#include "core/cook_stop_work.h"
#include "core/element_selection.h"
#include "core/valid_name.h"
#include "geo/groups/connectivity.h"
#include "geo/groups/connectivity_forest.h"
#include "geo/groups/group_merge.h"
#include "geo/groups/topology_reader.h"

namespace zv::geo::groups {

namespace {

bool isBlankText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

bool hasLetterOrUnderscore(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

bool isAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int32_t vertexPointOf(const Detail& d, int64_t v) {
    return static_cast<int32_t>(d.vertexPoint.get(v, 0));
}

}  // namespace

GroupText evaluateInclude(const Detail& d, std::string_view text, GroupTypeParm type, AttributeOwner owner,
                          ElementGroup& group, bool& all, PatternScratch* scratch, TrackedString& error) {
    all = true;
    if (isBlankText(text)) {
        return GroupText::Ok;
    }
    resetGroup(group, owner, d.attributes(owner).elementCount, false);
    if (!selectElements(d, text, type, owner, group, all, &error, scratch)) {
        return GroupText::Failed;
    }
    // An empty result from a text such as "5-9" is accepted as an empty selection, while one from
    // "foo" goes on to the name check.
    if (all || group.memberCount() > 0 || !hasLetterOrUnderscore(text)) {
        return GroupText::Ok;
    }
    bool isEdge = false;
    bool found = false;
    guessGroupClass(d, text, owner, isEdge, &found);
    // A group that exists but has no members is a valid choice of nothing, so all stays false.
    if (found) {
        return GroupText::Ok;
    }
    all = true;
    return GroupText::NotAGroup;
}

// For example, "2nd uv" becomes "_2nd_uv". The mapping works byte by byte, so different texts can
// end in the same name.
TrackedString validAttributeName(std::string_view text) {
    if (isValidName(text)) {
        return TrackedString(text);
    }
    if (text.empty()) {
        return TrackedString("_");
    }
    TrackedString name;
    if (text.front() >= '0' && text.front() <= '9') {
        name.push_back('_');
    }
    for (const char c : text) {
        name.push_back(isAlnum(c) ? c : '_');
    }
    return name;
}

void labelPointPieces(const Detail& d, ConnectivityScratch& s, bool allPoints, bool allPrims,
                      const CookStop& stop) {
    const int64_t points = d.pointCount();
    resetForest(s.parent, points);
    const int64_t prims = d.primitiveCount();
    TopologyReader reader(d);
    forEachIndexLooking(prims, stop, [&](int64_t prim) {
        if (!included(s.primitiveGroup, allPrims, prim)) {
            return;
        }
        const PrimitiveInfo info = reader.primitive(prim);
        // The last included point, carried over excluded ones: with points 4, 7, 9 and 7 excluded,
        // 4 and 9 are still joined.
        int32_t last = -1;
        for (int32_t k = 0; k < info.vertexCount; ++k) {
            const int32_t p = reader.point(info.start + k);
            if (!included(s.pointGroup, allPoints, p)) {
                continue;
            }
            if (last >= 0) {
                linkRoots(s.parent, last, p);
            }
            last = p;
        }
    });
    auto inRange = [&](int32_t p) {
        return included(s.pointGroup, allPoints, p);
    };
    // Only included points are ever linked, so the root of an included point is included too and
    // has a number. A point on no included primitive forms its own piece.
    numberRoots(s.parent, s.rootNumber, inRange);
    forEachIndexLooking(points, stop, [&](int64_t p) {
        if (inRange(static_cast<int32_t>(p))) {
            s.labels[p] = s.rootNumber[findRoot(s.parent, static_cast<int32_t>(p))];
        }
    });
}

void labelPrimitivePieces(const Detail& d, ConnectivityScratch& s, bool allPrims, const CookStop& stop) {
    resetForest(s.parent, d.pointCount());
    const int64_t prims = d.primitiveCount();
    TopologyReader reader(d);
    forEachIndexLooking(prims, stop, [&](int64_t prim) {
        if (!included(s.primitiveGroup, allPrims, prim)) {
            return;
        }
        const PrimitiveInfo info = reader.primitive(prim);
        for (int32_t k = 1; k < info.vertexCount; ++k) {
            linkRoots(s.parent, reader.point(info.start + k - 1), reader.point(info.start + k));
        }
    });
    // Every root takes a number, even a point without primitives: if point 0 is unused and the
    // first primitive has points 1, 2 and 3, its label is 1.
    numberRoots(s.parent, s.rootNumber, [](int32_t) { return true; });
    forEachIndexLooking(prims, stop, [&](int64_t prim) {
        const PrimitiveInfo info = d.primitiveInfo(prim);
        // The first vertex stands for the whole primitive, since its points share one root;
        // without vertices there is no point to look up.
        if (info.vertexCount > 0 && included(s.primitiveGroup, allPrims, prim)) {
            s.labels[prim] = s.rootNumber[findRoot(s.parent, vertexPointOf(d, info.start))];
        }
    });
}

}  // namespace zv::geo::groups
