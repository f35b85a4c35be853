#pragma once

// The reducer's triangle mesh from the selected closed polygons of a
// geometry, its working positions and its locked points.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/edge_group.h"
#include "core/element_group.h"
#include "geo/cleanup/polyreduce_scratch.h"

namespace zv::geo::cleanup {

// Empties the reducer input, flags the primitives that are reduced (selected
// closed polygons of 3 or more vertices, every one when selected is null)
// and triangulates them in primitive order into triangles, polygonStarts,
// polySource and cornerVertex; pointUsed flags the points of the corners.
// Returns the number of reduced primitives. Throws CookError
// kCookInterrupted once the stop is requested.
int64_t triangulateSelection(const Detail& input, const ElementGroup* selected, PolyReduceScratch& s,
                             const CookStop& stop = {});

// input.points from the "P" of source (the rest geometry or the reduced one),
// which has the reduced geometry's point count.
void setWorkingPositions(const Detail& source, PolyReduceScratch& s);

// lockedPoints sized to the point count with the points of every primitive
// that is not reduced locked, so that the reduced region stays attached.
void lockPassThroughPoints(const Detail& input, PolyReduceScratch& s);
// Locks the members of a point group.
void lockGroupPoints(const ElementGroup& points, PolyReduceScratch& s);
// Locks both points of every edge.
void lockEdgePoints(const EdgeGroup& edges, PolyReduceScratch& s);
// Sets flags[p] for both points p of every edge.
void markEdgePoints(const EdgeGroup& edges, TrackedVector<uint8_t>& flags);

}  // namespace zv::geo::cleanup
