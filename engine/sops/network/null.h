#pragma once

// The null operator: passes its input through unchanged, as a named place in
// a network.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"

namespace zv {

class Null : public SopNode {
public:
    Null(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);

    // Copies input 0; without one the output is empty. Never fails.
    void cook() override;
};

}  // namespace zv
