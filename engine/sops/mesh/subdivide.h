#pragma once

// The subdividing operator: refines the closed polygons of its first input,
// all of them or those of a primitive group, with Catmull-Clark, Loop or
// bilinear rules; the unselected rest passes through.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"

namespace zv {

class Subdivide : public SopNode {
public:
    Subdivide(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Subdivide() override;

    // Fails with "Not enough sources specified." (output cleared), "Too many
    // primitives." (too large an input, or a depth whose levels would
    // outgrow the same limits) or the message of a rejected group pattern;
    // an input without primitives or a selection without members is copied.
    void cook() override;
};

}  // namespace zv
