#pragma once

// The polygon reduction operator: reduces the selected closed polygons of
// its first input to a percentage or a count of its polygons or points,
// keeping chosen points and edges fixed and more density where weights ask
// for it, measured on the optional rest geometry of its second input and
// seen from the points of its third. Everything else passes through, and
// every attribute and group reaches the reduced mesh.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/cleanup/polyreduce_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class PolyReduce : public SopNode {
public:
    PolyReduce(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~PolyReduce() override;

    // Fails with "Not enough sources specified.", "Too much geometry." or the
    // message of a rejected group, point or edge pattern; warns when the rest
    // geometry has another point count.
    void cook() override;
    // Frees the reduction scratch and the selection scratch, then trims the
    // memory tracker.
    void releaseCookBuffers() override;

private:
    TrackedPtr<geo::cleanup::PolyReduceScratch> scratch_;
};

}  // namespace zv
