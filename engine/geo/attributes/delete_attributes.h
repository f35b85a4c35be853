#pragma once

// Deleting the attributes of one owner whose names a pattern list selects.

#include <string_view>

#include "core/attribute_set.h"
#include "core/memory_tracker.h"

namespace zv::geo::attributes {

// The names of the set's attributes, in the set's order, each followed by
// one space, appended to out; names the table no longer holds are skipped.
void appendAttributeNames(const AttributeSet& set, TrackedString& out);

// Removes every attribute of the set whose name the patterns (white space
// or commas between them) select, or does not select when negate is set;
// the names are collected first. The point attribute "P" stays when
// keepP is set.
void deleteMatching(AttributeSet& set, std::string_view patterns, bool negate, bool keepP);

}  // namespace zv::geo::attributes
