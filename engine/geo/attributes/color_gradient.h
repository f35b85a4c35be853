#pragma once

// The colour gradient along an axis: each point's place between the lowest
// and highest value of all points along the axis, looked up in a colour
// ramp and written into a float or double point attribute; unselected
// points of a vector-like target are turned with a custom axis.

#include <cstdint>
#include <functional>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/element_group.h"

namespace zv::geo::attributes {

// Red, green and blue of the ramps at t.
using GradientRamp = std::function<void(double t, double* rgb)>;

struct GradientSettings {
    int32_t axis = 1;                     // 0 X, 1 Y, 2 Z, 3 custom
    double angle = 0;                     // degrees, custom axis only
    const ElementGroup* group = nullptr;  // null: every point
};

// The direction of the custom axis, (-s, 0, c) for the angle rounded as
// the gradient does it.
void customDirection(double degrees, float& s, float& c);

// Writes the first three components of target (a float or double point
// attribute of three or more components) for the selected points; with the
// custom axis, a group and a point, hpoint, vector or normal target, the
// other points' first three components are turned about Y.
void writeGradient(const Detail& d, Attribute& target, const GradientSettings& s, const GradientRamp& ramp);

}  // namespace zv::geo::attributes
