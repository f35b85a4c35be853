#pragma once

// Means of a local attribute over the elements of one cluster.

#include <cstdint>

#include "geo/extrude/extrude_scratch.h"
#include "geo/extrude/face_settings.h"

namespace zv::geo::extrude {

// The mean of component c over the cluster's polygons (primitive owner) or
// its front points' source points (point owner); 0 without elements.
double clusterAttribMean(const CookScratch& s, const Cluster& cluster, const LocalAttrib& local, int64_t c);

// The means of components 0, 1 and 2.
Vec3d clusterAttribMean3(const CookScratch& s, const Cluster& cluster, const LocalAttrib& local);

// round(value) saturated to the int range, NaN giving 1; then 1 below 2.
int32_t divisionsFromScale(double value);

}  // namespace zv::geo::extrude
