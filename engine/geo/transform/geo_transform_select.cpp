/*
 * Turns a group pattern into the set of points to move, and reports whether the pattern was blank
 * or named primitives. The output is reset before any early return, so it has the right owner and
 * size in each case.
 */
#include <algorithm>

#include "core/group_type_selection.h"
#include "geo/transform/geo_transform.h"

namespace zv {

namespace {

// White space of the C locale.
bool isBlank(const TrackedString& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    });
}

}  // namespace

bool selectXformPoints(const geo::Detail& detail, const TrackedString& pattern, int groupType,
                       geo::ElementGroup& out, bool& allPoints, bool& byPrimitives, TrackedString& error,
                       geo::PatternScratch& patterns) {
    // Out-of-range types go to the nearest valid one: -3 acts as 0 and 9 as 4.
    const int type = std::clamp(groupType, 0, 4);
    allPoints = isBlank(pattern);
    byPrimitives = false;
    out.owner = geo::AttributeOwner::Point;
    out.setOrdered(false);
    out.bits.reset(detail.pointCount());
    if (groupType == 1 || allPoints) {
        return true;
    }
    // Type 0 leaves the class open, so it is guessed from the pattern; an edge pattern does not
    // count as primitives.
    if (type == 0) {
        bool isEdge = false;
        byPrimitives = geo::guessGroupClass(detail, pattern, geo::AttributeOwner::Point, isEdge, nullptr) ==
                           geo::AttributeOwner::Primitive &&
                       !isEdge;
    } else if (type == 4) {
        byPrimitives = true;
    }
    bool blank = false;
    return geo::selectElements(detail, pattern, static_cast<geo::GroupTypeParm>(type),
                               geo::AttributeOwner::Point, out, blank, &error, &patterns);
}

}  // namespace zv
