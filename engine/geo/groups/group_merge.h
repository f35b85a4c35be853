#pragma once

// Merging an element or edge selection into a named group of a geometry, by
// one of four modes: the selection replaces the group, or is united with,
// intersected with or subtracted from it.

#include <cstdint>
#include <string_view>

#include "core/bit_array.h"
#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/edge_group.h"
#include "core/element_group.h"

namespace zv::geo::groups {

enum class GroupMergeMode : int32_t { Replace = 0, Union = 1, Intersect = 2, Subtract = 3 };

// The live group of owner with that name whose internal flag is clear, or null.
ElementGroup* findListedGroup(const Detail& detail, AttributeOwner owner, std::string_view name);

// Empties group in place for n elements of owner, ordered as asked.
void resetGroup(ElementGroup& group, AttributeOwner owner, int64_t n, bool ordered);

// Every member of the ordered target in [first, last) whose bit is clear in
// selection leaves the target's order; the member bits stay.
void removeUnselectedFromOrder(const BitArray& selection, int64_t first, int64_t last, ElementGroup& target);

// Merges selection into the owner's group of that name, making it first when
// missing; the group ends ordered as `ordered` says. Null when the group was
// missing and could not be made (a name taken by an internal group).
ElementGroup* mergeIntoGroup(Detail& detail, AttributeOwner owner, std::string_view name,
                             const ElementGroup& selection, GroupMergeMode mode, bool ordered);

// The same for the edge group of that name; the walks over the edges look
// at the stop.
EdgeGroup* mergeIntoEdgeGroup(Detail& detail, std::string_view name, const EdgeGroup& selection,
                              GroupMergeMode mode, const CookStop& stop = {});

}  // namespace zv::geo::groups
