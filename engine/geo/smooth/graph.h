#pragma once

// The point graph of implicit smoothing: adjacency along the primitives'
// edges with edge use and weights, the constraint flags, and the system's
// diagonal parts.

#include "core/cook_stop.h"
#include "core/detail.h"
#include "geo/smooth/smooth_scratch.h"

namespace zv::geo::smooth {

// Builds the graph whose unknowns are the points of d, with uniform (0),
// inverse edge length (1) or corner cotangent (2) weights from
// Scratch::positions. Throws CookError kCookInterrupted once a stop is
// requested, here and in the other builders below.
void buildPointGraph(Scratch& s, const Detail& d, int method, const CookStop& stop = {});

// Builds the graph of the s.count vertex clusters named by vertexCluster,
// with weights from the positions of their points.
void buildClusterGraph(Scratch& s, const Detail& d, int method, const CookStop& stop = {});

// Sets the flags of the point graph: on selected or unselected primitives,
// and held on open ends, unshared edges, the group border (by boundary mode)
// and at members of constrainedGroup. allPrimitives ignores primitiveGroup.
void setPointFlags(Scratch& s, const Detail& d, bool allPrimitives, int boundaryMode);
// The same for the cluster graph.
void setClusterFlags(Scratch& s, const Detail& d, bool allPrimitives, int boundaryMode);

// Fills diagonal, valence, filterDiagonal (the diagonal of the q-th power of
// the graph Laplacian), active, mass and systemDiagonal; holds every unknown
// that is not free. With useWeights, weights holds one weight per unknown and
// an unknown whose weight is not above 0 stays inactive.
void setupSystem(Scratch& s, int method, int filterQuality, double strength, bool useWeights,
                 const CookStop& stop = {});

}  // namespace zv::geo::smooth
