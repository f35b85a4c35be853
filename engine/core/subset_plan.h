#pragma once

// The description of an element subset: which input element each output
// point, vertex and primitive is made from, how output vertices and
// primitives are laid out, and the knots of curves that get new ones.
// Indices are 32-bit; -1 means none. The arrays of UnfilledVector type are
// sized unwritten by the planners that fill them.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/unfilled_vector.h"

namespace zv::geo {

struct SubsetPrimitive {
    int32_t source = -1;
    int32_t firstVertex = 0;
    int32_t vertexCount = 0;
    bool closed = true;
    // Start of this curve's own knot values in SubsetPlan::knots, or -1.
    int32_t knotStart = -1;
    int32_t knotCount = 0;
};

struct SubsetPlan {
    // Per output point: the input point it is made from.
    UnfilledVector<int32_t> pointSources;
    // Per input point: the output point its edges follow, -1 when dropped.
    UnfilledVector<int32_t> pointMap;
    // Per output primitive.
    UnfilledVector<SubsetPrimitive> primitives;
    // Per output vertex: the input vertex it is made from.
    UnfilledVector<int32_t> vertexSources;
    // Per output vertex: the output point it refers to.
    UnfilledVector<int32_t> vertexPoints;
    TrackedVector<double> knots;

    // Empties every array, keeping its storage.
    void clear() noexcept {
        pointSources.clear();
        pointMap.clear();
        primitives.clear();
        vertexSources.clear();
        vertexPoints.clear();
        knots.clear();
    }
};

}  // namespace zv::geo
