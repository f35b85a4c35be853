#pragma once

// The polygon bevel operator: cuts the named edges, the borders of named
// polygons or named points out of a polygon mesh, offsets the surface around
// them and fills the opening with fillets.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/bevel/bevel_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class PolyBevel : public SopNode {
public:
    PolyBevel(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~PolyBevel() override;

    // Fails with "Not enough sources specified." (output emptied), "Too many
    // elements to bevel." (output untouched) or the text of a rejected
    // "group" pattern. A round fillet follows the "profileramp" ramp or the
    // first open primitive of input 1 when "profilesource" asks for one.
    void cook() override;
    // Frees the bevel scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    TrackedPtr<geo::bevel::BevelScratch> scratch_;
};

}  // namespace zv
