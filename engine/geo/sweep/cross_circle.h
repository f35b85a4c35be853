#pragma once
// Centre, radius and plane of a cross-section primitive, from the smallest
// circle around its points in their plane (or the segment they span).
#include <cstdint>
#include <span>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"

namespace zv::geo::sweep {

struct Point2 {
    double x = 0;
    double y = 0;
};

// "P" of the point as doubles.
math::Vec3d readPointPosition(const Detail& d, int64_t point);

// The squared radius of the smallest circle around the points, built
// incrementally in their order with the tolerance 1 + 1e-12 on squared
// distances; centre (0, 0) and 0 without points.
double smallestEnclosingCircle(std::span<const Point2> points, Point2& centre);

// Radius and centre of the primitive's vertices; with axis, the axis
// aligned with the section (made perpendicular to a line, or replaced by
// the plane normal on its side). points is reused scratch.
void crossSectionCircle(const Detail& d, int64_t prim, double& radius, math::Vec3d& centre, math::Vec3d* axis,
                        TrackedVector<Point2>& points);

}  // namespace zv::geo::sweep
