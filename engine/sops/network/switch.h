#pragma once

// The switch operator: passes one of up to ten inputs, chosen by its
// "input" parameter, and has only that input cooked.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"

namespace zv {

class Switch : public SopNode {
public:
    Switch(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);

    // Copies the chosen input; with none chosen the output is empty. Never fails.
    void cook() override;
    // The chosen input: the selection raised to 0, a selection beyond the last
    // connected input taking that input; -1 when it is not connected or no
    // input is.
    int cookedInput() const override;
};

}  // namespace zv
