#pragma once

// The deletion's selection taken straight from a group: a pattern that is
// one plain group name selects exactly that group's elements, with no
// evaluation into a copy.

#include <string_view>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/group_type_selection.h"

namespace zv::geo::groups {

// The group the pattern selects as it stands when deleting elements of
// owner under type: the pattern is a name of letters, digits and '_' (not
// starting with a digit) that exactly one visible group of owner carries,
// sized to owner's count, and the name points type at owner. Null otherwise:
// the pattern is then evaluated.
const ElementGroup* wholeGroupSelection(const Detail& input, std::string_view pattern, GroupTypeParm type,
                                        AttributeOwner owner);

}  // namespace zv::geo::groups
