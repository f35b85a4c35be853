#pragma once

// Generated points as the points of a geometry.

#include <cstdint>

#include "core/detail.h"
#include "geo/volume/sdf.h"

namespace zv::geo::volume {

// Sets d's point count to count and writes the first count triples of
// sdf.points into "P", page by page in parallel.
void writePointPositions(int64_t count, const Sdf& sdf, Detail& d);

}  // namespace zv::geo::volume
