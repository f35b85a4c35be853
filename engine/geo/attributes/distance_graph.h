#pragma once

// Distances from start points along the primitives of a geometry, by a
// shortest-path search: along primitive sides (edge mode), or in surface
// mode also straight across closed polygons, with a two-point update that
// bends paths around corners as if the faces were unfolded flat.

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "geo/attributes/distance_scratch.h"

namespace zv::geo::attributes {

// Reads the primitives of d, s.positions and s.vertexPoint; s.distance must
// hold +infinity for every point. Writes s.distance (-1 where no path
// reaches) and s.source. Start points are the members of starts when
// hasStarts is set. The passes and the search look at the stop.
void computeGraphDistances(const Detail& d, DistanceScratch& s, const ElementGroup& starts, bool hasStarts,
                           bool surface, const CookStop& stop = {});

// The heap of the search, ordered by distance alone; ties leave in the
// order these rules give.
void pushEntry(TrackedVector<HeapEntry>& heap, HeapEntry entry);
HeapEntry popEntry(TrackedVector<HeapEntry>& heap);

}  // namespace zv::geo::attributes
