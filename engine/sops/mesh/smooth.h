#pragma once

// The smooth operator: smooths float and double point and vertex attributes
// (by default the positions) of the whole input or of a primitive group by
// solving one sparse system per component over the point graph, holding
// boundary and named points, and recomputes the affected normals.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/smooth/smooth_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class Smooth : public SopNode {
public:
    using Scratch = geo::smooth::Scratch;

    Smooth(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Smooth() override;

    // Fails with "Not enough sources specified." or a group pattern's error.
    void cook() override;
    // Frees the scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    TrackedString message_;
    TrackedPtr<Scratch> scratch_;
};

}  // namespace zv
