#pragma once

// Bounding-volume hierarchy over a soup of triangles and quads, answering
// first-hit, any-hit and nearest-face queries. The tree keeps pointers to
// the caller's point and face start lists, which must outlive it unchanged.

#include <cstdint>

#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/spatial/box_tree.h"

namespace zv::geo {

// Nodes of a tree over n faces: 1 for n <= 4, else 1 + count(n/2) + count(n - n/2).
inline int bvhNodeCount(int n) {
    return spatial::nodeCount(n);
}

class FaceBvh {
public:
    struct Node {
        float boxMin[3];
        float boxMax[3];
        int link;   // interior: right child; leaf: first face-list position
        int count;  // 0 interior; 1 to 4 faces in a leaf
    };

    using Points = TrackedVector<math::Vec3<float>>;
    using Ints = TrackedVector<int>;

    void clear();
    // Indexes the faces named by faceIds (any subset, any order). Face f owns
    // points starts[f] to starts[f + 1] - 1; four points make a bilinear quad,
    // otherwise the first three make a triangle. Looks at the thread's
    // current stop; throws CookError kCookInterrupted when it is requested.
    void build(const Points& points, const Ints& starts, const Ints& faceIds);

    // The segment origin + s * delta, s in [0, 1], against one face: true on a
    // hit, with its t and face coordinates written.
    bool hitFace(int face, const math::Vec3<double>& origin, const math::Vec3<double>& delta, double& t,
                 double& u, double& v) const;
    // Squared distance from p to one face, with the face coordinates of the
    // closest point written.
    static double closest(const Points& points, const Ints& starts, int face, const math::Vec3<double>& p,
                          double& u, double& v);

    // The first face the segment hits, or -1 (t, u, v then unchanged).
    int intersect(const math::Vec3<double>& origin, const math::Vec3<double>& delta, double& t, double& u,
                  double& v) const;
    bool occluded(const math::Vec3<double>& origin, const math::Vec3<double>& delta) const;
    // The face nearest to p within maxDistance (inclusive), or -1 (u, v then unchanged).
    int nearest(const math::Vec3<double>& p, double maxDistance, double& u, double& v) const;

    const TrackedVector<Node>& nodes() const { return nodes_; }
    const Ints& faces() const { return faces_; }

private:
    struct Builder;

    const Points* points_ = nullptr;
    const Ints* starts_ = nullptr;
    // A face with its centroid, in face-list order while building.
    struct Item {
        float centroid[3];
        int face;
    };

    Ints faces_;
    TrackedVector<Node> nodes_;
    TrackedVector<Item> items_;
};

}  // namespace zv::geo
