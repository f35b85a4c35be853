#pragma once

// The output operator: passes its input through and, with "outputidx",
// names the output of its enclosing subnet that it feeds.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"

namespace zv {

class Output : public SopNode {
public:
    Output(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);

    // Copies input 0; without one the output is empty. Never fails.
    void cook() override;
};

}  // namespace zv
