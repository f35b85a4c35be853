/*
 * Prepares the input of a point split in the shared scratch: a flag per vertex telling whether it
 * may move, and the sorted list of attributes whose values are compared. The splitting passes read
 * both, so these functions run before them.
 */
#include "geo/topology/split_selection.h"

#include <algorithm>

#include "core/cook_stop_work.h"
#include "core/group_type_selection.h"
#include "core/name_pattern.h"

namespace zv::geo::topology {

namespace {

// Explicit types map straight across. A guess stays a guess only when the pattern's class is
// found; otherwise the pattern is read as points.
GroupTypeParm selectionType(const Detail& d, std::string_view pattern, SplitGroupType type) {
    switch (type) {
        case SplitGroupType::Vertices:
            return GroupTypeParm::Vertices;
        case SplitGroupType::Points:
            return GroupTypeParm::Points;
        case SplitGroupType::Prims:
            return GroupTypeParm::Prims;
        case SplitGroupType::Guess:
            break;
    }
    bool edges = false;
    bool found = false;
    guessGroupClass(d, pattern, AttributeOwner::Point, edges, &found);
    return found ? GroupTypeParm::Guess : GroupTypeParm::Points;
}

// Folds only ASCII A to Z, so 'Q' (81) becomes 113. Working unsigned keeps bytes above 127 after
// the ASCII letters.
unsigned char folded(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

void appendMatching(const AttributeSet& set, std::string_view patterns, uint8_t isPrimitive,
                    TrackedVector<SplitAttribute>& list) {
    if (!set.strings) {
        return;
    }
    const size_t first = list.size();
    TrackedString name;
    for (const TrackedPtr<Attribute>& a : set.live) {
        if (set.strings->get(a->nameId, name) && matchAttribPattern(patterns, name, true)) {
            list.push_back(SplitAttribute{name, isPrimitive});
        }
    }
    // Sorts only the entries added by this call, leaving those of an earlier call in front.
    std::sort(list.begin() + static_cast<std::ptrdiff_t>(first), list.end(),
              [](const SplitAttribute& x, const SplitAttribute& y) {
                  return attributeNameLess(x.attributeName, y.attributeName);
              });
}

}  // namespace

bool selectSplitVertices(const Detail& d, std::string_view pattern, SplitGroupType type,
                         SplitPointsScratch& s, TrackedString* error, PatternScratch* scratch,
                         const CookStop& stop) {
    const int64_t vertices = d.vertexCount();
    s.selection.setOrdered(false);
    s.selection.resize(vertices);
    s.selection.clear();
    bool all = true;
    if (!selectElements(d, pattern, selectionType(d, pattern, type), AttributeOwner::Vertex, s.selection, all,
                        error, scratch)) {
        return false;
    }
    // A failed selection has returned before this point, so vertexSelected then still holds its
    // earlier contents.
    resizeLooking(s.vertexSelected, static_cast<size_t>(vertices), stop);
    forEachIndexLooking(vertices, stop, [&](int64_t v) {
        // When all is set, each vertex is flagged whatever the group holds.
        s.vertexSelected[static_cast<size_t>(v)] = all || s.selection.contains(v) ? 1 : 0;
    });
    return true;
}

// Compares folded bytes first, then length, then raw bytes. "N" precedes "n1" by length, and "Cd"
// precedes "cd" only through the last step, which keeps names differing just in case in a fixed
// order.
bool attributeNameLess(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = folded(a[i]);
        const unsigned char y = folded(b[i]);
        if (x != y) {
            return x < y;
        }
    }
    if (a.size() != b.size()) {
        return a.size() < b.size();
    }
    return a < b;
}

// Vertex attributes come before primitive ones. The order matters because the split makes one pass
// per entry and numbers new points as it goes.
void buildCompareList(const Detail& d, std::string_view patterns, SplitPointsScratch& s) {
    s.compareList.clear();
    appendMatching(d.attributes(AttributeOwner::Vertex), patterns, 0, s.compareList);
    appendMatching(d.attributes(AttributeOwner::Primitive), patterns, 1, s.compareList);
}

}  // namespace zv::geo::topology
