#pragma once

// Distances along a geometry written as point attributes: from the start
// points of the scratch along primitive edges, across polygons or by the
// heat-method geodesic, and optionally a 0..1 mask of the distance through a
// remapping relative to a radius.

#include <cstdint>
#include <functional>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "core/memory_tracker.h"
#include "geo/attributes/distance_scratch.h"

namespace zv::geo::attributes {

// Distance metrics.
inline constexpr int64_t kDistanceEdges = 0;
inline constexpr int64_t kDistanceSurface = 1;
inline constexpr int64_t kDistanceHeat = 2;

struct DistanceSettings {
    int64_t metric = kDistanceSurface;
    // The float point attribute of the distance; an unusable name writes
    // "__dist".
    bool writeDistance = true;
    TrackedString distanceName;
    // The mask, written only under a usable name; a float attribute of one
    // component of that name is reused.
    bool writeMask = false;
    TrackedString maskName;
    // The radius is the largest masked distance instead of radius.
    bool radiusFromMaximum = false;
    double radius = 1;
    // The remapping of the distance relative to the radius, 0 to 1; set
    // whenever the mask is written.
    std::function<double(double)> remap;
    // Looked at along the searches and the passes of the heat method.
    CookStop stop;
};

// Writes the distances from the members of s.starts (every point's search
// fails without any) over the points of domain (all of them when all).
// Fails with "Unsupported input type. Input must be a mesh." for the heat
// metric on a used primitive that is not a closed convex polygon.
void writeDistances(Detail& out, const ElementGroup& domain, bool all, const DistanceSettings& settings,
                    DistanceScratch& s);

}  // namespace zv::geo::attributes
