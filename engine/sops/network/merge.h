#pragma once

// The merge operator: joins the geometry of up to ten inputs, in input
// order, into its output.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"

namespace zv {

class Merge : public SopNode {
public:
    Merge(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);

    // Skips unconnected inputs and inputs without geometry; fails with
    // "Too many elements." when the result would be too large.
    void cook() override;
};

}  // namespace zv
