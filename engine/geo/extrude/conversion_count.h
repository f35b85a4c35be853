#pragma once

// The element counts that turning a container's curves into polygons would
// make, found without converting: the element limit is tested before any
// memory is spent on the conversion.

#include <cstdint>

#include "core/detail.h"

namespace zv::geo::extrude {

struct ElementCounts {
    int64_t points = 0;
    int64_t vertices = 0;
    int64_t primitives = 0;
};

// What geo::curve::convertToPolygons makes of src with stepsPerSpan equal
// steps in every non-empty knot span; with openClosed a closed curve gains
// the end of its domain.
ElementCounts convertedCounts(const Detail& src, int32_t stepsPerSpan, bool openClosed);

// Counts of 2^29 or more elements of any class.
bool exceedsElementLimit(const ElementCounts& counts);

}  // namespace zv::geo::extrude
