#pragma once

// The colour operator: writes "Cd" on one class of a copy of its input, for
// a group or every element, by a constant, the place in the bounding box, a
// seeded random colour, ramps of another attribute or a random colour keyed
// by another attribute's values; it can delete every "Cd" first.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"

namespace zv {

class Color : public SopNode {
public:
    Color(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);

    // Fails with "Not enough sources specified." or the message of a failed
    // group selection.
    void cook() override;
};

}  // namespace zv
