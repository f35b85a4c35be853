/*
 * Turns a primitive pattern into a flat list of 32-bit primitive numbers, by parsing it into a
 * caller-owned group and flattening that group.
 */
#include "geo/skin/select_cross_sections.h"

#include "core/element_selection.h"

namespace zv::geo::skin {

void listMembers(ElementGroup& group, TrackedVector<int32_t>& out) {
    out.clear();
    out.reserve(static_cast<size_t>(group.memberCount()));
    if (group.ordered) {
        for (const int64_t e : group.order) {
            // An order of 4, -1, 2 gives 4, 2.
            if (e >= 0) {
                out.push_back(static_cast<int32_t>(e));
            }
        }
        return;
    }
    group.bits.forEachSetBit(0, group.bits.size(),
                             [&](int64_t e) { out.push_back(static_cast<int32_t>(e)); });
}

bool selectCrossSections(const Detail& source, std::string_view pattern, ElementGroup& selection,
                         PatternScratch& scratch, TrackedString& error, TrackedVector<int32_t>& out) {
    out.clear();
    // This path returns without touching selection, which keeps its earlier contents; only out
    // holds the result.
    if (pattern.empty()) {
        const int64_t n = source.primitiveCount();
        out.reserve(static_cast<size_t>(n));
        for (int64_t p = 0; p < n; ++p) {
            out.push_back(static_cast<int32_t>(p));
        }
        return true;
    }
    selection.owner = AttributeOwner::Primitive;
    // out was cleared on entry, so a rejected pattern leaves it empty instead of holding an
    // earlier call's list.
    if (!parseElementPattern(source, AttributeOwner::Primitive, pattern, selection, &error, &scratch)) {
        return false;
    }
    listMembers(selection, out);
    return true;
}

}  // namespace zv::geo::skin
