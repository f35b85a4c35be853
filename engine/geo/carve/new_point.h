#pragma once
// New output points of a carve: a blended control point reduced to at most
// four weighted source vertices.
#include <array>
#include <cstdint>

#include "core/cook_stop.h"
#include "core/element_source.h"
#include "core/memory_tracker.h"
#include "geo/curve/work_curve.h"

namespace zv::geo::carve {

struct NewPoints {
    ElementSources sources;
    // x·w, y·w, z·w and w of each new point.
    TrackedVector<std::array<double, 4>> positions;
};

// Appends cv as a new point and returns its index. Its four heaviest slots
// (by magnitude, ties in slot order, NaN last) become source vertices
// vertexBase + source CV; from five slots on they are scaled to the sum of
// all weights unless their own sum is 0. Long lists grow with looks at stop.
int32_t addNewPoint(NewPoints& points, const curve::BlendedCV& cv, int64_t vertexBase, const CookStop& stop);

}  // namespace zv::geo::carve
