#pragma once

// The point-splitting operator: gives the selected vertices of shared points
// points of their own, or one point per class of vertices whose named
// vertex and primitive attributes agree within a tolerance, and can promote
// those attributes to point attributes.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/topology/split_points_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class SplitPoints : public SopNode {
public:
    SplitPoints(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~SplitPoints() override;

    // Fails with "Not enough sources specified.", "Too many elements." or the
    // message of a rejected group pattern.
    void cook() override;
    // Frees the split scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    TrackedPtr<geo::topology::SplitPointsScratch> scratch_;
};

}  // namespace zv
