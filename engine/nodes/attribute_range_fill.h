// Writing one tuple into a range of an attribute's elements, as operators
// give new attributes their default values.
#pragma once

#include <cstdint>

#include "core/attribute.h"

namespace zv {

// Every element of [begin, end) (clamped to the element count) takes the
// attribute's tuple size of values, converted once to its storage: integers
// truncated toward zero (saturated, NaN 0), floats rounded to nearest.
// Whole pages become constant pages. The values then count as unmodified
// under a new data id, also when the range is empty. String attributes are
// left alone.
void fillAttributeRange(geo::Attribute& attribute, const double* values, int64_t begin, int64_t end);

}  // namespace zv
