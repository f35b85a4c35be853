#pragma once

// The wire operator: tubes around the edges of the selected polygons and
// polylines, carried through pass-through points by mitered bend rings,
// capped at wire ends and closed by convex hulls at smooth joints; the other
// primitives and their points pass through.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/wire/poly_wire_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class PolyWire : public SopNode {
public:
    PolyWire(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~PolyWire() override;

    // Fails with "Not enough sources specified.", "Too many points.", "Too
    // many elements." or the message of a rejected group pattern; every
    // failure comes before the output changes.
    void cook() override;
    // Frees the wire scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    TrackedPtr<geo::wire::PolyWireScratch> scratch_;
};

}  // namespace zv
