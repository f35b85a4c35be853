#pragma once

// Carrying out a point split in the output: new points copying their
// sources' values and point groups, re-pointed vertices and edge groups
// pruned to edges that still run along a primitive; and the promotion of
// the compared attributes to point attributes.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "geo/topology/split_points_scratch.h"

namespace zv::geo::topology {

// The passes below look at stop along their loops over elements and edges.

// Point inputPoints + k takes every point attribute value of point
// sourcePoints[k]; the point count must already include the new points.
void copyNewPointValues(Detail& d, int64_t inputPoints, const TrackedVector<int32_t>& sourcePoints,
                        const CookStop& stop);

// Appends the new points of s to d (d still holding the input's points),
// with values and point groups of their sources, writes s.vertexPoints into
// the vertex table and drops the edge-group edges that no primitive has.
void writeSplit(Detail& d, SplitPointsScratch& s, const CookStop& stop);

// The first min(tuple size, default count) components of a's default tuple,
// the rest 0; at least one value.
void sourceDefaultsAsDoubles(const Attribute& a, TrackedVector<double>& out);

// Every entry of s.compareList that names an attribute of d becomes a point
// attribute of the same name holding the value of each point's lowest
// vertex (its primitive's for a primitive attribute), replacing a point
// attribute of that name; "P" writes into the positions. The source is
// removed. s.vertexPrims must hold the primitive of every vertex.
void promoteAttributes(Detail& d, const SplitPointsScratch& s, const CookStop& stop);

}  // namespace zv::geo::topology
