#pragma once

// The control mesh of a subdivision: the closed polygons of the selection,
// their used points, their faces (Loop: triangle fans) and their edges, all
// weights 0.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "geo/subdivide/level.h"
#include "geo/subdivide/scheme.h"

namespace zv::geo::subdivide {

// A selected primitive takes part when it is a closed polygon of at least
// three vertices. Returns the number of selected primitives; a null
// selection selects every primitive. The input's counts must fit in int.
// Throws CookError kCookInterrupted once a stop is requested.
int64_t buildLevelZero(const Detail& in, const ElementGroup* selection, Scheme scheme, bool legacyEdgeOrder,
                       Level& level, const CookStop& stop = {});

}  // namespace zv::geo::subdivide
