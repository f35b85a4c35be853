#pragma once

// The colour gradient operator: colours the points of a copy of its input
// through a colour ramp by their place along X, Y, Z or a direction turned
// in the XZ plane, into "Cd" or a point attribute the user names, for a
// group or every point.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"

namespace zv {

class ColorGradient : public SopNode {
public:
    ColorGradient(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);

    // Fails with "Not enough sources specified." or the message of a failed
    // group selection.
    void cook() override;
};

}  // namespace zv
