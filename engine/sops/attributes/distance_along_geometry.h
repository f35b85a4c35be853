#pragma once

// The distance along geometry operator: writes, for every point, how far it
// lies from a set of start points travelling along primitive edges, across
// polygons or by the heat-method geodesic, and optionally a 0..1 mask of
// that distance through a ramp relative to a radius.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/attributes/distance_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class DistanceAlongGeometry : public SopNode {
public:
    DistanceAlongGeometry(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~DistanceAlongGeometry() override;

    // Fails with "Not enough sources specified.", "Too many elements.", a
    // group or start-point pattern's error, or, for the heat metric, with
    // "Unsupported input type. Input must be a mesh.".
    void cook() override;
    // Frees the distance scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    TrackedPtr<geo::attributes::DistanceScratch> scratch_;
};

}  // namespace zv
