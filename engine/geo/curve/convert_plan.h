#pragma once

// The first half of turning curves into polygons: reading every primitive of
// the source into the elements of the result, before anything is written.

#include <cstdint>

#include "core/detail.h"
#include "core/element_source.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/curve/sample_parameters.h"

namespace zv::geo::curve {

struct PlannedPrimitive {
    int64_t firstVertex;
    int32_t vertexCount;
    bool closed;
};

// Result points are the retained source points (those not used by curves
// alone), in source order, then one new point per curve sample and per
// vertex of a rejected curve whose point was dropped.
struct ConversionPlan {
    // Result point of each source point, -1 when dropped.
    TrackedVector<int64_t> pointMap;
    int64_t retainedCount = 0;
    ElementSources pointSources;
    ElementSources vertexSources;
    // Result point of each result vertex.
    TrackedVector<int64_t> vertexPoints;
    // Positions of the new points, from result point retainedCount on.
    TrackedVector<math::Vec3d> newPositions;
    // One per source primitive, in order.
    TrackedVector<PlannedPrimitive> primitives;
};

// Curves that basisOf accepts become polygons through source's parameters
// (a closed one open and ending at U[count] with closeFlag); everything
// else keeps its vertices. Throws std::bad_function_call for an empty
// source once a usable curve is reached.
void planConversion(const Detail& src, const ParameterSource& source, bool closeFlag, ConversionPlan& plan);

}  // namespace zv::geo::curve
