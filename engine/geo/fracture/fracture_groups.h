#pragma once

// The interior and exterior primitive groups of the fracture's pieces and
// the normals of the interior faces.

#include <cstdint>

#include "core/detail.h"
#include "core/memory_tracker.h"

namespace zv::geo::fracture {

struct FractureGroups {
    bool interiorSurfaces = true;
    bool outputInterior = true;
    bool outputExterior = true;
    bool merge = true;
    // Full names, prefix included; an invalid name skips its group.
    TrackedString interiorName;
    TrackedString exteriorName;
};

// interiorFlags marks the interior faces (missing entries count as not
// interior). Vertex normals on the interior faces of geometry at the cusp
// angle; false when they could not be computed, message then holding the
// reason and geometry unchanged.
bool computeInteriorNormals(Detail& geometry, const TrackedVector<uint8_t>& interiorFlags, double cuspAngle,
                            TrackedString& message);

// The interior and exterior groups that settings ask for.
void writeFractureGroups(Detail& pieces, const TrackedVector<uint8_t>& interiorFlags,
                         const FractureGroups& settings);

}  // namespace zv::geo::fracture
