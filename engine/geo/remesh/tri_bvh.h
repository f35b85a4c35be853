#pragma once

// Hierarchy over the remesher's input triangles, answering nearest-triangle
// queries. It keeps pointers to the input's points and triangles.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"

namespace zv::geo::remesh {

class TriBvh {
public:
    struct Node {
        float lo[3];
        float hi[3];
        // Inner node: the right child (the left one follows the node); leaf: first position in ids.
        int32_t index;
        // Leaf: 1 to 4 triangles; inner node: 0.
        int32_t count;
    };

    // Holds the triangles named by ids. Throws CookError kCookInterrupted
    // once the stop is requested.
    void build(const TrackedVector<math::Vec3d>& points, const TrackedVector<int32_t>& triangles,
               const TrackedVector<int32_t>& ids, const CookStop& stop = {});
    // The triangle nearest to p, with the weights u and v of its second and
    // third corner (written only when one is found). With a normal n,
    // triangles whose normal has a dot product below -0.3 with it are
    // skipped. The hint triangle, when >= 0, is tried first; of equally near
    // triangles the first tried wins. -1 when none is found.
    int nearest(const math::Vec3d& p, const TrackedVector<math::Vec3f>& normals, const math::Vec3d* n,
                int hint, double& u, double& v) const;

    const TrackedVector<Node>& nodes() const { return nodes_; }
    const TrackedVector<int32_t>& ids() const { return ids_; }

private:
    struct Builder;

    const TrackedVector<math::Vec3d>* points_ = nullptr;
    const TrackedVector<int32_t>* triangles_ = nullptr;
    TrackedVector<int32_t> ids_;
    TrackedVector<math::Vec3f> centroids_;
    TrackedVector<Node> nodes_;
};

}  // namespace zv::geo::remesh
