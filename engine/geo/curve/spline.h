#pragma once
// A curve held outside any container, as fitting produces it and the spline
// algebra edits it: order, doubles per control value, the full knot vector
// and knots - order control values.
#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::geo::curve {

struct Spline {
    int32_t order = 4;
    int32_t dimension = 3;
    TrackedVector<double> knots;
    TrackedVector<double> values;
};

// The spline has at least order control points and dimension (at least 1)
// doubles for each of them; the spline algebra leaves any other spline alone.
bool isEditable(const Spline& s);

}  // namespace zv::geo::curve
