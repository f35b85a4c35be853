#pragma once

// Turns the metaballs of the input (points of the group "metaball") into the
// closed polygon surface where their summed field is 1. Metaball points that
// no vertex uses are dropped; the new points get "P", optionally normals from
// the field gradient, and the input's float point attributes blended from
// the balls.

#include <cstdint>

#include "core/element_group.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/metaball/polygonise.h"
#include "nodes/sop_node.h"

namespace zv {

class ConvertMeta : public SopNode {
public:
    ConvertMeta(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);

    void cook() override;
    // Frees the scratch and the selection, then the pattern scratch, then
    // purges the memory tracker.
    void releaseCookBuffers() override;

private:
    TrackedString groupErrorText_;
    TrackedPtr<geo::ElementGroup> selection_;
    TrackedPtr<metaball::ConvertMetaScratch> scratch_;
};

}  // namespace zv
