#pragma once

// The normal step of transformDetail: which normals a transform makes
// stale, and their recomputation from the transformed shape.

#include "core/detail.h"
#include "geo/transform/geo_transform.h"

namespace zv::xform_detail {

struct NormalPlan {
    // Point "N" of the whole geometry recomputed, each vertex equally.
    bool recomputePointN = false;
    // Point "N" of the affected points recomputed, by vertex angle.
    bool affectedPointN = false;
    // Vertex "N" of the whole geometry set from recomputed point normals.
    bool recomputeVertexN = false;
    // Vertex "N" of the vertices of affected points recomputed.
    bool affectedVertexN = false;
};

// Fills scratch.affectedPoints and writes the normals the plan asks for.
void refreshNormals(geo::Detail& detail, const NormalPlan& plan, XformScratch& scratch);

}  // namespace zv::xform_detail
