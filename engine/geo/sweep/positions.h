#pragma once
// Output point positions of a built-in tube, square or ribbon placed by the
// rows; input cross sections bring theirs with their "P".
#include <cstdint>

#include "core/detail.h"
#include "geo/sweep/settings.h"
#include "geo/sweep/sweep_scratch.h"

namespace zv::geo::sweep {

// The local points of a built-in shape of n columns into
// scratch.builtInPoints: a unit circle of n points, a square of 4n points
// from corner (-1, -1), or a ribbon of n + 1 points along x.
void buildBuiltInSection(Scratch& s, int32_t shape, int64_t columns, bool reversed);

// Sets "P" of every output point of a built-in section from the rows.
void placeBuiltInSections(Detail& out, Scratch& s, const Settings& settings);

}  // namespace zv::geo::sweep
