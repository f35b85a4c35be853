#pragma once

// Dissolving edges on a working copy of a geometry's face topology: faces
// meeting at a dissolved edge join into one face set, edges that cannot be
// dissolved (boundary or non-manifold) and dissolved segments of open
// polygons are marked blocked, and points left inline or in zero-width
// bridges can be removed afterwards. Nothing here writes geometry.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "geo/cleanup/dissolve_scratch.h"

namespace zv::geo::cleanup {

// Builds the loops of the faces of in, the point index and empties the
// dissolved edge keys.
void setupLoops(const Detail& in, DissolveScratch& s);

// Dissolves every edge of s.dissolveSet in list order; sorts the edge keys.
// Throws CookError kCookInterrupted once a stop is requested.
void dissolveEdges(const Detail& in, DissolveScratch& s, const CookStop& stop = {});

// Removes the points of dissolved edges whose two neighbours turn by no
// more than coltol degrees from the loops of 4 or more vertices.
void removeInlinePoints(const Detail& in, DissolveScratch& s, double coltol);

// Removes the spikes where a loop runs to a vertex and straight back.
void removeDegenerateBridges(DissolveScratch& s);

// The root of primitive b's face set.
int32_t findFaceSet(DissolveScratch& s, int32_t b);

}  // namespace zv::geo::cleanup
