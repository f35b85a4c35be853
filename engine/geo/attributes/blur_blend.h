#pragma once

// Blending of blurred values with the original ones: the pairing of output
// points with the points that hold their blurred values, and the weighted
// sum of both.

#include <cstdint>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "core/memory_tracker.h"
#include "geo/attributes/blur_scratch.h"

namespace zv::geo::attributes {

// scratch.originalPoint gets one partner per point of out (n points): when
// both geometries have a point "id", the first point of source with the
// same id (-1 when there is none), else the point of the same number. The
// loops over the ids look at the stop.
void pairPoints(const Detail& out, const Detail& source, int64_t n, BlurScratch& scratch,
                const CookStop& stop = {});

// At every selected point i below n with a partner q: x[i] becomes
// originalAmount * x[i] + blurredAmount * y[q], in double for floating
// storage, in x's integer width (wrapping) with both amounts truncated for
// integers. Pages without a selected point stay untouched.
void blendValues(Attribute& x, const Attribute& y, const ElementGroup& selection,
                 const TrackedVector<int32_t>& partner, int64_t n, double originalAmount,
                 double blurredAmount);

}  // namespace zv::geo::attributes
