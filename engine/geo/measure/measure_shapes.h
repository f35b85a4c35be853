#pragma once

// The geometric passes: the position and source gathers, perimeters, areas,
// volumes and centroids of primitives and of the points' fan-triangle
// shares, and the measurement write of those quantities and of curvature.

#include "geo/measure/measure_context.h"

namespace zv::geo::measure {

// pointPos from the position source (zeros without one).
void gatherPositions(Context& c);
// sourceValues, c.Q per point.
void gatherSources(Context& c);
// primNormal and primArea of every primitive (zero off the valid
// polygons); primPerimeter for perimeters and boundary integrals,
// primCentroidSum for centroids and primVolume for volumes; with curvature
// also cornerAngle and diagonalTerm.
void primitiveGeometry(Context& c);
// pointArea; pointLength, pointVolume, pointCentroidSum or pointAngleSum for
// the measure that reads it.
void pointFanAccumulation(Context& c);
// values of every element from the tables of its measure.
void measurementWrite(Context& c);

}  // namespace zv::geo::measure
