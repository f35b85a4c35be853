#pragma once

// The circle generator's shape: a circle, ellipse or arc in one axis plane,
// built as a polygon, a polyline, a fan of triangles or a single NURBS or
// Bezier curve (an exact rational circle or a curve through samples).

#include <cstdint>

#include "core/detail.h"

namespace zv::geo::generators {

// Values of the "arc" menu.
enum CircleArc : int32_t {
    kArcClosed = 0,
    kArcOpen = 1,
    kArcClosedSlice = 2,
    kArcSliced = 3,
};

struct CircleShape {
    // 0 polygons, 1 NURBS curve, 2 Bezier curve.
    int32_t type = 0;
    // The plane: 0 XY, 1 YZ, 2 ZX.
    int32_t orient = 0;
    // Clockwise seen from the positive side of the plane's normal axis.
    bool reverse = true;
    int32_t arc = kArcClosed;
    // At least 1.
    int32_t divisions = 12;
    double radius[2] = {1, 1};
    // Start and end of the arc in degrees.
    double angles[2] = {0, 360};
    float center[3] = {0, 0, 0};
    // Rotation about X, Y and Z in radians.
    double rotate[3] = {0, 0, 0};
    float scale = 1;
    // Curves: 2 to 11.
    int32_t order = 4;
    // Curves: through samples of the circle, or else the exact rational circle.
    bool imperfect = true;
};

// "Too many points." or "Too many vertices." when the circle would exceed
// kMaxLatticeElements; null otherwise.
const char* circleSizeError(const CircleShape& p);

// Rebuilds out as the circle, with "Pw" for rational curves (removed
// otherwise). False, with out untouched, when no curve fits the samples.
bool buildCircle(Detail& out, const CircleShape& p);

}  // namespace zv::geo::generators
