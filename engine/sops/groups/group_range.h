#pragma once

// The group-range operator: copies its input and, for each enabled instance
// of "numrange", builds or edits one named point, primitive or vertex group
// from positions in the ordered elements of a base group (spans, equal
// partitions, every n-th), per connected piece when asked.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/groups/range_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class GroupRange : public SopNode {
public:
    using Scratch = geo::groups::GroupRangeScratch;

    GroupRange(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~GroupRange() override;

    // Fails with "Not enough sources specified.", "Too many elements.",
    // "Invalid group name: "<name>".", the collision group texts or the
    // message of a failed pattern; earlier instances keep their groups.
    void cook() override;
    // Frees the range scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    TrackedPtr<Scratch> scratch_;
};

}  // namespace zv
