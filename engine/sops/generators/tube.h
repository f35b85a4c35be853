#pragma once

// The tube generator: an open or capped tube, cone or frustum along an axis,
// with optional vertex normals; with geometry on its "Bounding Source" input
// it encloses that geometry instead. Every cook rebuilds everything.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"

namespace zv {

class Tube : public SopNode {
public:
    Tube(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Tube() override;

    // Fails with "Too many points." or "Too many vertices." beyond
    // geo::kMaxLatticeElements, leaving the output as it was.
    void cook() override;
};

}  // namespace zv
