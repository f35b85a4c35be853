#pragma once

// The ray operator: moves the selected points of input 0 onto the closed
// polygons of input 1, along rays or to the nearest surface point, and
// records hit normals, distances, a hit group, hit primitive numbers and
// parametric coordinates.

#include <cstdint>

#include "core/element_group.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/ray/ray_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class Ray : public SopNode {
public:
    using Scratch = geo::ray::Scratch;

    Ray(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Ray() override;

    // Fails with "Not enough sources specified.", a rejected group pattern's
    // message, "Too many primitives." or "Too many vertices.".
    void cook() override;
    // Frees the scratch, then the pattern scratch.
    void releaseCookBuffers() override;

    // The scratch of the last cook; null before the first and after a release.
    const Scratch* scratch() const { return scratch_.get(); }

private:
    TrackedPtr<Scratch> scratch_;
    geo::ElementGroup pointSelection_;
};

}  // namespace zv
