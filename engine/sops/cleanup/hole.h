#pragma once

// The hole operator: polygons of its group lying inside another, nearly
// coplanar polygon become holes of it, bridged into one polygon; with
// "break" on, bridged polygons are split back into outlines and holes.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/cleanup/hole_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class Hole : public SopNode {
public:
    Hole(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Hole() override;

    // Fails with "Not enough sources specified.", "Too many elements." or the
    // message of a rejected group pattern. Holes that cannot be bridged are
    // dropped with the warning "Dropped N holes with non-finite positions."
    void cook() override;
    // Frees the hole scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    TrackedPtr<geo::cleanup::HoleScratch> scratch_;
};

}  // namespace zv
