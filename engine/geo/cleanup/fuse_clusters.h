#pragma once

// The union-find of points that fuse together and the clusters built from it.

#include <cstdint>

#include "geo/cleanup/fuse_scratch.h"

namespace zv::geo::cleanup {

// Every point its own parent.
void resetUnion(FuseScratch& s, int32_t n);
// The root of a's set, halving the path on the way.
int32_t findRoot(FuseScratch& s, int32_t a);
// The greater root takes the smaller as its parent.
void joinPoints(FuseScratch& s, int32_t a, int32_t b);

// Clusters of the sets with more than one member, numbered by their lowest
// points, members ascending; every member's destination becomes its
// cluster's lowest member.
void buildFuseClusters(FuseScratch& s, int32_t n);

}  // namespace zv::geo::cleanup
