#pragma once

// The metaball generator: one point in the group "metaball" carrying the
// transform, weight, kernel and exponents that metaball::readBall reads. In
// threshold mode the radii are scaled so that the ball's own field is 1 at
// the given radius.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"

namespace zv {

class Metaball : public SopNode {
public:
    Metaball(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);

    // Threshold mode fails, leaving the output as it was, unless |weight| > 1.
    void cook() override;
};

}  // namespace zv
