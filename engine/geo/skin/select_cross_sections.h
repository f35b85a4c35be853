#pragma once

// Choosing cross sections by primitive pattern.

#include <cstdint>
#include <string_view>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"

namespace zv::geo::skin {

// The members of group: its order when it is ordered (removed entries
// skipped), else ascending.
void listMembers(ElementGroup& group, TrackedVector<int32_t>& out);

// out becomes the primitives of source that pattern chooses (all of them,
// ascending, for an empty pattern), evaluated into selection. False with the
// reason in error when the pattern is rejected.
bool selectCrossSections(const Detail& source, std::string_view pattern, ElementGroup& selection,
                         PatternScratch& scratch, TrackedString& error, TrackedVector<int32_t>& out);

}  // namespace zv::geo::skin
