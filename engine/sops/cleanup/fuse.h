#pragma once

// The fuse operator: snaps points of its first input onto near points (of
// the second input when connected, else of the first), onto a grid or onto
// points that an attribute names; fuses what lands together, merging
// positions, chosen attributes and groups; flags the snapped points; removes
// repeated vertices, degenerate primitives and unused points; and recomputes
// the normals around the points that moved.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/cleanup/fuse_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class Fuse : public SopNode {
public:
    Fuse(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Fuse() override;

    // Fails when sources are missing, a position, target or match attribute
    // is unfit, the target class is not points, a concatenation asks for
    // array attributes, or a group pattern is rejected; each message names
    // its cause.
    void cook() override;
    // Frees the fuse scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    TrackedPtr<geo::cleanup::FuseScratch> scratch_;
};

}  // namespace zv
