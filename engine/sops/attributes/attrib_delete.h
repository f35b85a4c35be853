#pragma once

// The attribute deletion operator: removes the attributes of each owner
// class whose names its patterns select from a copy of its first input,
// optionally behind the names a reference geometry on the second input
// carries. The point attribute "P" always stays.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"

namespace zv {

class AttribDelete : public SopNode {
public:
    AttribDelete(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);

    // Fails only with "Not enough sources specified.".
    void cook() override;
};

}  // namespace zv
