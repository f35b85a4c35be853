#pragma once

// The per-cook work arrays of the remeshing operator: what it hands to the
// remesher, how remesher, input and output elements map onto each other, the
// size control arrays and the normal buffers.

#include <cstdint>

#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/normals/normals.h"
#include "geo/remesh/remesher.h"

namespace zv::geo::remesh {

struct Scratch {
    Input input;
    Remesher remesher;
    // Input point -> source point.
    TrackedVector<int32_t> sourcePoint;
    // Input triangle -> source primitive it was cut from.
    TrackedVector<int32_t> triangleSourcePrim;
    // Input corner -> source vertex.
    TrackedVector<int32_t> cornerSourceVertex;
    // Per source primitive, 1 when it is remeshed.
    TrackedVector<uint8_t> selectedPrims;
    // Per source point, 1 when remeshed and kept primitives both use it;
    // empty unless the new triangles are detached.
    TrackedVector<uint8_t> sharedPoints;
    // Remesher point -> output point.
    TrackedVector<int32_t> outputPointOfRemesherPoint;
    // Output point -> remesher point (>= 0) or ~source point (< 0).
    TrackedVector<int32_t> outputPointSource;
    // Source point -> output point, -1 when not kept.
    TrackedVector<int32_t> outputPointOfSourcePoint;
    // New triangle -> nearest input triangle, -1 for none.
    TrackedVector<int32_t> nearestInputTriangle;
    TrackedVector<float> meshSizeValues;
    TrackedVector<float> minSizeValues;
    TrackedVector<float> maxSizeValues;
    TrackedVector<math::Vec3d> triangulation;
    TrackedVector<int32_t> triangulationCorners;
    normals::NormalScratch normalScratch;
    TrackedVector<float> normals;
};

}  // namespace zv::geo::remesh
