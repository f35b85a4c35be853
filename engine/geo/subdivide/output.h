#pragma once

// The subdivided output: the unselected primitives unchanged, then the faces
// of the final level. Every output element takes the attributes and groups
// of one input element; the evaluated point rows, the refined vertex values
// and, on request, recomputed normals overwrite the refined ones.

#include <cstdint>

#include "core/detail.h"
#include "core/element_group.h"
#include "geo/subdivide/fvar.h"
#include "geo/subdivide/level.h"
#include "geo/subdivide/point_data.h"
#include "geo/subdivide/scheme.h"

namespace zv::geo::subdivide {

struct OutputSettings {
    Scheme scheme = Scheme::CatmullClark;
    int64_t depth = 0;
    // Integer point attributes of refined points reset, new points out of
    // point groups, edge groups kept by name, empty.
    bool legacyEdgeOrder = false;
    bool removeHoles = false;
    // Null selects every primitive.
    const ElementGroup* selection = nullptr;
    int64_t selectedCount = 0;
    // Points of the final level below this continue input points.
    int levelZeroPoints = 0;
};

// out is replaced; in is what level was built from.
void writeRefinedMesh(const Detail& in, const Level& level, const PointData& data,
                      const TrackedVector<FVar>& fvars, const OutputSettings& settings, Detail& out);

}  // namespace zv::geo::subdivide
