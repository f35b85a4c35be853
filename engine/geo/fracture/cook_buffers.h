#pragma once

// The arrays a fracture cook fills phase by phase, kept by the node from one
// cook to the next so that later cooks reuse their storage.

#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::geo::fracture {

struct CookBuffers {
    // Three doubles per site: the working positions (flattened in 2D) and
    // the positions as read.
    TrackedVector<double> workSites;
    TrackedVector<double> sites;
    // The Voronoi neighbours of each site.
    TrackedVector<TrackedVector<int32_t>> neighbours;
};

}  // namespace zv::geo::fracture
