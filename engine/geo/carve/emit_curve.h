#pragma once
// One carved piece written into the plan as an output curve: its vertices
// (an input point where a control point is exactly one and the piece shares
// points), its knots and its record.
#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "geo/carve/carve_scratch.h"
#include "geo/curve/work_curve.h"

namespace zv::geo::carve {

struct EmitContext {
    const Detail* source = nullptr;
    int32_t sourcePrimitive = 0;
    int64_t firstVertex = 0;
    // 0 polygon, 1 NURBS, 2 Bezier: Bezier pieces store their distinct knots,
    // polygons none.
    int32_t kind = 0;
    CarveScratch* scratch = nullptr;
    // Looked at along a long piece.
    CookStop stop;
};

// Within one sharing piece an input point backs at most one vertex; a second
// CV on it (the seam of a re-opened closed curve) becomes a new point.
void emitCurve(const EmitContext& context, const curve::WorkCurve& piece, bool sharePoints);

}  // namespace zv::geo::carve
