#pragma once

// The neighbourhoods of attribute blurring, built from a rest geometry with
// nR points for a smoothed geometry with n points: border flags, the
// mobility mask, the neighbour runs by polygon connectivity or by proximity,
// the edge-length weights, and the runs tiled by point number modulo nR
// when n differs from nR.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "geo/attributes/blur_scratch.h"

namespace zv::geo::attributes {

struct NeighbourSettings {
    // Flag the start points of edges not used by exactly two polygons.
    bool pinBorder = false;
    // Neighbours by proximity instead of connectivity.
    bool proximity = false;
    // Edge-length weights instead of uniform ones.
    bool edgeLength = false;
    // Proximity: at most this many neighbours (the point itself included)
    // within the radius; none when not positive.
    int64_t maxNeighbours = 0;
    float radius = 0;
    // Looked at while the neighbours of the points are gathered.
    CookStop stop;
};

// Fills border, mask, offsets, neighbours and weights of the scratch for
// n points; scratch.selection holds the selected points of rest. A point
// whose edge-length weights sum to 0 gets mobility 0. Returns false, with
// the runs unusable, when their entries would pass 2^31 - 1. Throws
// CookError kCookInterrupted once s.stop is requested.
bool buildNeighbourhoods(const Detail& rest, int64_t n, const NeighbourSettings& s, BlurScratch& scratch);

}  // namespace zv::geo::attributes
