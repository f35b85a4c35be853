#pragma once

// Neighbour lists of the sites taken from the edges of the site geometry,
// and the tidying every neighbour list gets.

#include <cstdint>

#include "core/detail.h"
#include "core/memory_tracker.h"

namespace zv::geo::fracture {

using NeighbourLists = TrackedVector<TrackedVector<int32_t>>;

// Links the two points of every primitive edge of siteGeo whose points
// differ and lie apart in sites (three doubles per point).
void linkExistingEdges(const Detail& siteGeo, const double* sites, NeighbourLists& lists);

// Sorts every list ascending and removes repeated entries.
void tidyNeighbourLists(NeighbourLists& lists);

}  // namespace zv::geo::fracture
