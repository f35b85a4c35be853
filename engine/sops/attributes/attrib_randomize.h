#pragma once

// The attribute randomisation operator: fills one numeric attribute of a
// copy of its input with seeded uniform random values between a minimum and
// a maximum, optionally normalised and scaled, set or combined with the old
// values, for a group or every element.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"

namespace zv {

class AttribRandomize : public SopNode {
public:
    AttribRandomize(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);

    // Fails with "Not enough sources specified.", "Only the Uniform
    // (Continuous) distribution is supported yet.", "Invalid attribute
    // name.", "Attribute Randomize works on numeric attributes only." or the
    // message of a failed group selection.
    void cook() override;
};

}  // namespace zv
