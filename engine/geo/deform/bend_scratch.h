#pragma once

// What the bend operator keeps between cooks: its selections, the Jacobian
// buffer and the buffers of the normal recomputation.

#include "core/element_group.h"
#include "core/memory_tracker.h"
#include "geo/normals/normals.h"

namespace zv::geo::deform {

struct BendScratch {
    // The points to deform.
    ElementGroup points{nullptr, {}, AttributeOwner::Point, 0, false, true};
    // The vertices of those points, for the attribute transform.
    ElementGroup vertices{nullptr, {}, AttributeOwner::Vertex, 0, false, true};
    // Work group of the normal recomputation.
    ElementGroup normalPoints{nullptr, {}, AttributeOwner::Point, 0, false, true};
    // 9 floats per point.
    TrackedVector<float> jacobians;
    TrackedVector<float> normals;
    normals::NormalScratch normalScratch;
};

}  // namespace zv::geo::deform
