#pragma once

// The dissolve operator: removes the edges that its group names (an edge
// pattern, or every edge of the selected primitives), merging the faces on
// both sides; faces cut open at a boundary are removed or turned into
// curves, open polygons are cut at their dissolved segments, and inline
// points, zero-width bridges and unused points can go with them.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/cleanup/dissolve_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class Dissolve : public SopNode {
public:
    Dissolve(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Dissolve() override;

    // Fails with "Not enough sources specified.", "Too many elements." or the
    // message of a rejected group pattern; a group naming nothing usable
    // warns "'<group>' is not a valid group." and passes the input through.
    void cook() override;
    // Frees the dissolve scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    // Fills the selection set; false after the invalid-group warning.
    bool selectEdges(const geo::Detail& in, const TrackedString& group, const CookStop& stop);
    void warnInvalidGroup(const TrackedString& group);
    void recomputeNormals(geo::Detail& out);

    TrackedPtr<geo::cleanup::DissolveScratch> scratch_;
};

}  // namespace zv
