#pragma once

// The interior and exterior primitive groups of the fracture's pieces, with
// normals computed on the interior faces.

#include <cstdint>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"

namespace zv {

struct FractureGroups {
    bool interiorSurfaces = true;
    bool interiorNormals = true;
    double interiorCuspAngle = 15;
    bool outputInterior = true;
    bool outputExterior = true;
    bool merge = true;
    // Full names, prefix included; an invalid name skips its group.
    TrackedString interiorName;
    TrackedString exteriorName;
};

// interiorFlags marks the interior faces (missing entries count as not
// interior). False when the normals could not be computed; message then
// holds the reason and pieces is unchanged.
bool writeFractureGroups(uint32_t nodeId, StringsTable* strings, geo::Detail& pieces,
                         const TrackedVector<uint8_t>& interiorFlags, const FractureGroups& settings,
                         TrackedString& message);

}  // namespace zv
