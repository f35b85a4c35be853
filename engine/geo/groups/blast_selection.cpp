/*
 * Decides whether a deletion can read its elements straight from an existing group. The text and
 * class tests come first, then the name is turned into its string id, and the owner's live groups
 * are scanned for that id. Each failed test gives null, which tells the caller to evaluate the
 * pattern and is not an error. The result points into the input's own group table, so it must not
 * outlive that group.
 */
#include "geo/groups/blast_selection.h"

#include "core/strings_table.h"

namespace zv::geo::groups {

namespace {

// "grp_1" passes, while "12", "grp*" and "a b" do not, because those need the pattern evaluation.
bool isPlainName(std::string_view pattern) {
    if (pattern.empty() || (pattern[0] >= '0' && pattern[0] <= '9')) {
        return false;
    }
    for (const char c : pattern) {
        const bool ok =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Whether the selection evaluates the pattern among owner's own groups.
bool evaluatesAmong(const Detail& input, std::string_view pattern, GroupTypeParm type, AttributeOwner owner) {
    switch (type) {
        case GroupTypeParm::Points:
            return owner == AttributeOwner::Point;
        case GroupTypeParm::Prims:
            return owner == AttributeOwner::Primitive;
        case GroupTypeParm::Vertices:
        case GroupTypeParm::Edges:
            return false;
        default: {
            bool isEdge = false;
            return guessGroupClass(input, pattern, owner, isEdge, nullptr) == owner && !isEdge;
        }
    }
}

}  // namespace

const ElementGroup* wholeGroupSelection(const Detail& input, std::string_view pattern, GroupTypeParm type,
                                        AttributeOwner owner) {
    const StringsTable* strings = input.strings();
    // The order matters: strings is tested before the lookup below uses it, and the class guess
    // runs only for a plain name.
    if ((owner != AttributeOwner::Point && owner != AttributeOwner::Primitive) || !strings ||
        !isPlainName(pattern) || !evaluatesAmong(input, pattern, type, owner)) {
        return nullptr;
    }
    const int32_t id = strings->find(pattern);
    if (id == StringsTable::INVALID_HANDLE) {
        return nullptr;
    }
    const int64_t count = input.attributes(owner).elementCount;
    const ElementGroup* found = nullptr;
    for (const TrackedPtr<ElementGroup>& g : input.groupTables[static_cast<std::size_t>(owner)].live) {
        // The evaluation unites every visible group of the name sized to
        // the owner; only a single one is that group as it stands.
        if (g->nameId != id || g->internal || g->bits.size() != count) {
            continue;
        }
        if (found) {
            return nullptr;
        }
        found = g.get();
    }
    return found;
}

}  // namespace zv::geo::groups
