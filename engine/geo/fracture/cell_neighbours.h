#pragma once

// The Voronoi neighbours of cell sites: each site's cell starts as the padded
// box of the geometry and is cut by the bisectors of the sites met shell by
// shell in the site grid, nearest first; its faces name the neighbours.

#include <cstdint>

#include "core/cook_stop.h"
#include "geo/fracture/cook_buffers.h"
#include "geo/fracture/site_grid.h"

namespace zv::geo::fracture {

// Appends to buffers->neighbours[i] the neighbours of every site i in
// [first, last), searched over buffers->workSites; length is the scale of
// the cut. Sites within 1e-12 x length of each other are never neighbours.
// Every shell looks at the stop, and the clips are counted between looks.
void findCellNeighbours(CookBuffers* buffers, const double paddedBox[6], const SiteGrid& grid, double length,
                        int64_t first, int64_t last, const CookStop& stop = {});

}  // namespace zv::geo::fracture
