#pragma once

// The vertices a point split works on, and the attributes it compares.

#include <cstdint>
#include <string_view>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"
#include "geo/topology/split_points_scratch.h"

namespace zv::geo::topology {

// Values of the "grouptype" menu of the split.
enum class SplitGroupType : int32_t { Guess = 0, Vertices = 1, Points = 2, Prims = 3 };

// Selects the vertices of d that pattern names into s.selection and fills
// s.vertexSelected. Guess evaluates the pattern as points unless one of its
// tokens names a group or an edge. False, with the reason in error, when the
// pattern is rejected. The flags are filled with looks at stop.
bool selectSplitVertices(const Detail& d, std::string_view pattern, SplitGroupType type,
                         SplitPointsScratch& s, TrackedString* error, PatternScratch* scratch,
                         const CookStop& stop);

// Case-folded order of names, shorter first on a common prefix, bytes
// deciding between names that differ only in case ("Cd" before "cd").
bool attributeNameLess(std::string_view a, std::string_view b);

// s.compareList becomes the vertex attributes of d whose names patterns
// matches (commas separate too), sorted, then the matching primitive ones,
// sorted.
void buildCompareList(const Detail& d, std::string_view patterns, SplitPointsScratch& s);

}  // namespace zv::geo::topology
