#pragma once

// Snapping query points onto the nodes of a regular grid, and the clusters
// of points that land on the same node.

#include <array>
#include <cstdint>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "geo/cleanup/fuse_scratch.h"

namespace zv::geo::cleanup {

enum GridRounding : int32_t { kRoundNearest = 0, kRoundDown = 1, kRoundUp = 2 };

struct GridSettings {
    std::array<double, 3> spacing{};
    std::array<double, 3> offset{};
    int32_t rounding = kRoundNearest;
    double tolerance = 0.0;

    // Every spacing finite and above 0.
    bool valid() const;
};

// Snaps every member of the query selection that lies within the tolerance
// of its node, flags it and lists it; joins points on the same node, writes
// the snapped positions into output (when given) and builds the clusters.
// Throws CookError kCookInterrupted once the stop is requested.
void gridSnapPoints(FuseScratch& s, const GridSettings& grid, const Attribute& queryPositions,
                    Attribute* outputPositions, int32_t n, const CookStop& stop = {});

}  // namespace zv::geo::cleanup
