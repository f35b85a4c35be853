#pragma once

// Ray casts against the collision polygons of a ray scratch. A hit's (u, v)
// is the bilinear patch parameter on a quad, the weights of the second and
// third corner on a triangle, and on any other polygon the position along
// the perimeter with the weight of the centroid.

#include <cstdint>

#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/ray/ray_scratch.h"

namespace zv::geo::ray {

struct RayHit {
    int32_t prim = -1;
    double t = 0;
    double u = 0;
    double v = 0;
};

enum CombineType : int { kCombineAverage = 0, kCombineMedian = 1, kCombineShortest = 2, kCombineLongest = 3 };

struct CastSettings {
    bool lookfar = false;
    double tmin = 0;
    double tmax = kInf;
    int samples = 1;
    double jitter = 0;
    int64_t seed = 0;
    int combine = kCombineAverage;
};

// Slab test of a box: narrows [near, far] to the box and returns false when
// the ray misses it; near then holds the entry distance.
bool rayBoxEntry(const Box& box, const math::Vec3d& origin, const math::Vec3d& inverseDir, double& near,
                 double& far);

// The closest (or with lookfar the farthest) hit with tmin <= t <= tmax
// along the unit direction; equal distances keep the lower collision index.
RayHit castRay(const Scratch& scratch, const math::Vec3d& origin, const math::Vec3d& dir, bool lookfar,
               double tmin, double tmax);

// The combined distance of sample hits (at least one) and the first hit
// nearest to it, reported at that distance.
RayHit combineHits(const TrackedVector<RayHit>& hits, int combine);

// castRay, or with several jittered samples their hits combined; hits is
// the caller's reusable list.
RayHit castSampledRay(const Scratch& scratch, int64_t pointIndex, const math::Vec3d& origin,
                      const math::Vec3d& dir, const CastSettings& settings, TrackedVector<RayHit>& hits);

}  // namespace zv::geo::ray
