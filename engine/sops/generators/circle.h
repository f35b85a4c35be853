#pragma once

// The circle generator: a circle, ellipse or arc in one axis plane as a
// polygon, an open polyline, a closed arc through the centre or a fan of
// triangles, or as one NURBS or Bezier curve, either the exact rational
// circle or a curve through evenly spaced samples. Every cook rebuilds
// everything.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"

namespace zv {

class Circle : public SopNode {
public:
    Circle(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);

    // Fails with "Cannot build the curve." when no curve fits the samples,
    // and with "Too many points." or "Too many vertices." beyond
    // geo::kMaxLatticeElements, leaving the output as it was.
    void cook() override;
};

}  // namespace zv
