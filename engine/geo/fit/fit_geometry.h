#pragma once

// A fit of a whole geometry: the selected primitives are replaced by curves
// fitted through the points of their vertices, float and double point
// attributes fitted along; every other primitive passes through.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_group.h"

namespace zv::geo::fit {

// The settings that fitPrimitive takes, as the operator passes them.
struct FitSettings {
    // 0 approximation, 1 interpolation.
    int32_t method = 0;
    // 0 NURBS, 1 Bezier curves.
    int32_t output = 0;
    int32_t order = 4;
    // 0 global, 1 local, 2 breakpoints.
    int32_t scheme = 0;
    // 0 uniform, 1 chord length, 2 centripetal.
    int32_t mode = 1;
    // 0 never, 1 always, 2 when the input primitive is closed.
    int32_t closing = 2;
    bool corners = false;
    double tolerance = 0.01;
    double smoothness = 0;
    // Looked at within the blocks of primitives, every refinement pass and
    // the output's passes.
    CookStop stop;
};

// Rebuilds out (not in): the passing primitives in input order, then one
// curve per fitted primitive in input order. Points used only by replaced
// primitives are dropped; the rest keep their order, followed by the
// control points curve after curve. A selected primitive with fewer than 2
// vertices is removed; one whose fit fails passes through. Without
// selection every primitive is selected. Throws kCookInterrupted when the
// settings' stop is requested.
void fitGeometry(Detail& out, const Detail& in, const ElementGroup* selection, const FitSettings& settings);

}  // namespace zv::geo::fit
