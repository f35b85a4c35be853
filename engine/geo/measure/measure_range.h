#pragma once

// The visualised range of the labelled elements' magnitudes: its bounds
// from the fixed limits and a centre and width, the range group and the
// bake of the range into the values.

#include "core/detail.h"
#include "geo/measure/measure_context.h"

namespace zv::geo::measure {

struct RangeBounds {
    double lower;
    double upper;
};

// Whether the measure has a range at all.
bool rangeApplies(const Settings& s);
// The bounds over magnitudes sorted ascending.
RangeBounds rangeBounds(const TrackedVector<double>& sorted, const Settings& s);
// Builds the range group in detail and bakes values as the settings ask.
void visualisedRange(Context& c, Detail& detail);

}  // namespace zv::geo::measure
