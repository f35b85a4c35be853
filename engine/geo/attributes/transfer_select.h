#pragma once

// The elements of one side of an attribute transfer: the points,
// primitives and (on the destination) vertices that a group pattern of
// points or primitives reaches.

#include <cstdint>
#include <string_view>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"

namespace zv::geo::attributes {

// Resets the groups to d's counts. An empty pattern selects everything.
// Otherwise the pattern is read as points (groupType 1) or primitives (any
// other value) into patternResult: a point pattern adds the primitives that
// touch a selected point and the vertices on selected points, a primitive
// pattern the points and vertices of the selected primitives. vertices may
// be null. False, with the parser's message in error, when the pattern
// fails.
bool selectTransferElements(const Detail& d, std::string_view pattern, int64_t groupType,
                            ElementGroup& points, ElementGroup& primitives, ElementGroup* vertices,
                            ElementGroup& patternResult, TrackedString* error, PatternScratch* scratch);

}  // namespace zv::geo::attributes
