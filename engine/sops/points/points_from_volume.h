#pragma once

// Fills the inside of the input's closed polygon surface (or its outside,
// inverted) with points on a lattice, from a narrow-band distance field it
// builds itself; optionally adds points scattered over the surface, a
// "pscale" attribute and an output group.

#include <cstdint>
#include <string_view>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/volume/sdf.h"
#include "nodes/sop_node.h"

namespace zv {

class PointsFromVolume : public SopNode {
public:
    PointsFromVolume(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~PointsFromVolume() override;

    // Fails before the output is touched on a missing input, a separation
    // not above 0, a missing group name, an oversized grid, too many points
    // or an inversion without a volume; a failure of the surface scatter or
    // of the merge after it leaves the output empty.
    void cook() override;
    // Frees the field with its buffers, then the pattern scratch.
    void releaseCookBuffers() override;

    bool hasScratch() const { return scratch_ != nullptr; }

private:
    TrackedPtr<geo::volume::Sdf> scratch_;
};

// Float parameter component of node, read back as the shortest decimal of at
// most nine significant digits that rounds to the same float when the value
// is a float; 0 for a missing or non-float parameter or component.
double evalFloatParm(const SopNode& node, std::string_view name, int component);

}  // namespace zv
