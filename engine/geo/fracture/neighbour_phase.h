#pragma once

// The neighbour phase of the cut: the padded fracture box, the site grid and
// the search of every site's Voronoi neighbours in parallel.

#include <cstdint>

#include "core/cook_stop.h"
#include "geo/fracture/cook_buffers.h"

namespace zv::geo::fracture {

// box grown by 0.01 x length + 1e-9 on every side.
void padFractureBox(const double box[6], double length, double padded[6]);

// Whether the search runs: a fracture box not empty (nor not-a-number) on
// any axis and at least two sites.
bool neighbourSearchApplies(const double box[6], int64_t siteCount);

// When the search applies, fills buffers.neighbours (one empty list per
// site on entry) with the neighbours found over buffers.workSites inside the
// padded fracture box; otherwise leaves every list empty. Every site checks
// the stop first.
void runNeighbourPhase(CookBuffers& buffers, const double box[6], double length, const CookStop& stop = {});

}  // namespace zv::geo::fracture
