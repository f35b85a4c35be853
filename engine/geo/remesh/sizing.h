#pragma once

// Target edge lengths from curvature and feature edges, and a triangle shape
// measure, for remeshing.

#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/remesh/remesher.h"

namespace zv::geo::remesh {

struct SizingOptions {
    // Sizes from curvature and features are divided by its square root.
    double density = 2;
    // Largest growth of the size per unit of distance along edges, in [0, 1].
    double gradation = 0.25;
    // Limits; 0 or less means none.
    double minSize = 0;
    double maxSize = 0;
};

// One size per input point into out. Each array may be null; one is used only
// with one entry per point.
void adaptiveSizes(const Input& input, const SizingOptions& options, const TrackedVector<float>* targetSizes,
                   const TrackedVector<float>* minSizes, const TrackedVector<float>* maxSizes,
                   TrackedVector<float>& out);

// 4 sqrt(3) area / sum of squared edge lengths: 1 equilateral, 0 degenerate.
double triangleQuality(const math::Vec3d& a, const math::Vec3d& b, const math::Vec3d& c);

}  // namespace zv::geo::remesh
