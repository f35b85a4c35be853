#pragma once

// The group-deleting operator: copies its input and removes the point,
// primitive, vertex and edge groups whose names match the patterns of its
// "deletions" instances, and optionally every group left without members.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"

namespace zv {

class GroupDelete : public SopNode {
public:
    GroupDelete(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~GroupDelete() override;

    // Fails with "Not enough sources specified."; a pattern that matches no
    // group adds a warning.
    void cook() override;
};

}  // namespace zv
