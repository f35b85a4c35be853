#pragma once

// The fit operator: replaces the selected primitives of its input by NURBS
// or Bezier curves fitted through the points of their vertices, by
// approximation within a tolerance or by interpolation; float and double
// point attributes are fitted along.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"

namespace zv {

class Fit : public SopNode {
public:
    Fit(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);

    // Without input geometry the output is emptied. Fails with "Invalid
    // group pattern" before the output changes.
    void cook() override;
};

}  // namespace zv
