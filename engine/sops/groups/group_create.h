#pragma once

// The group-creating operator: copies its input and creates or updates one
// named point, primitive, vertex or edge group from a base group pattern,
// narrowed or widened by bounding-region, normal, edge and random filters,
// merged into an existing group of that name by replace, union, intersect or
// subtract.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/groups/group_create_settings.h"
#include "geo/groups/topology.h"
#include "nodes/sop_node.h"

namespace zv {

class GroupCreate : public SopNode {
public:
    using Settings = geo::groups::GroupCreateSettings;

    GroupCreate(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~GroupCreate() override;

    // Without an input it cooks an empty geometry with an empty group. Fails
    // with "Invalid group name: "<name>".", "Only Bounding Box and Bounding
    // Sphere are supported yet." or the message of a failed pattern, leaving
    // the output the copy of the input.
    void cook() override;
    // Frees the topology scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    TrackedPtr<geo::groups::Topology> scratch_;
};

}  // namespace zv
