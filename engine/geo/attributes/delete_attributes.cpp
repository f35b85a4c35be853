/*
 * Lists or removes the attributes of one owner, finding each name through the set's string table.
 */
#include "geo/attributes/delete_attributes.h"

#include <string>

#include "core/name_pattern.h"

namespace zv::geo::attributes {

void appendAttributeNames(const AttributeSet& set, TrackedString& out) {
    std::string name;
    for (const auto& a : set.live) {
        if (set.strings && set.strings->get(a->nameId, name)) {
            out += name;
            out += ' ';
        }
    }
}

void deleteMatching(AttributeSet& set, std::string_view patterns, bool negate, bool keepP) {
    if (!set.strings) {
        return;
    }
    // Removal changes the set being walked, so the matching names are copied and removed after the
    // loop.
    TrackedVector<TrackedString> doomed;
    std::string name;
    for (const auto& a : set.live) {
        if (!set.strings->get(a->nameId, name) || (keepP && name == "P")) {
            continue;
        }
        // With negate set, a name the patterns miss gives false != true and is removed.
        if (matchAttribPattern(patterns, name, true) != negate) {
            doomed.emplace_back(name);
        }
    }
    for (const TrackedString& n : doomed) {
        set.remove(n);
    }
}

}  // namespace zv::geo::attributes
