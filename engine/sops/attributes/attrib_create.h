#pragma once

// The attribute creation operator: copies its input and adds or updates one
// attribute per instance of its "numattr" multiparm (name, class, type,
// size, defaults, values written into a group, and the policy for an
// attribute of that name that exists with another kind or size).

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"

namespace zv {

class AttribCreate : public SopNode {
public:
    AttribCreate(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);

    // Fails with "Not enough sources specified.", "Invalid attribute name.",
    // "Array and dictionary attributes are not supported yet.", "Too many
    // elements.", the mismatch message of the error policy or the message of
    // a failed group selection, at the first instance that fails.
    void cook() override;
};

}  // namespace zv
