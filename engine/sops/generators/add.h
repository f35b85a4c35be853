#pragma once

// The add operator: appends points given by position and weight to its
// input (or to nothing), builds polygons from point-number patterns or from
// the points of a group selection, and can delete the points that no
// polygon uses.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/generators/add_geometry.h"
#include "nodes/sop_node.h"

namespace zv {

class Add : public SopNode {
public:
    Add(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Add() override;

    // Fails when particle systems are asked for, with "Too many points." or
    // "Too many vertices." past the 32-bit limits, and with the selection
    // message for a group pattern it cannot read.
    void cook() override;
    void releaseCookBuffers() override;

private:
    TrackedPtr<geo::generators::AddScratch> scratch_;
};

}  // namespace zv
