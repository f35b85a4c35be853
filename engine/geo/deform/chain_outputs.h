#pragma once
// The outputs of a chain: the input curve number and the index along the
// curve of every point, and the removal of every working name.
#include <cstdint>
#include <string_view>

#include "core/detail.h"
#include "core/memory_tracker.h"

namespace zv::geo::deform {

// The point int attribute `name`: the input primitive number (numbers[c])
// of each point's curve c, 0 for a curve outside the list or without
// "__curve_num_chain". Nothing for an empty name.
void writeCurveNumbers(Detail& chain, std::string_view name, const TrackedVector<int64_t>& numbers);

// The point int attribute `name` from "__index"; nothing without "__index",
// for an empty name or for "__index" itself.
void writeSpotIndices(Detail& chain, std::string_view name);

// Removes the working point and primitive attributes, then the working
// groups from the points and from the primitives.
void removeWorkingNames(Detail& chain);

// Removes from the points and the primitives the working groups that no
// stage after the copy reads: all but "__rigid_group" when `bending` and
// "__fuse_group" when `fusing`.
void removeUnreadWorkingGroups(Detail& library, bool bending, bool fusing);

}  // namespace zv::geo::deform
