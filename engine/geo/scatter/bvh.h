#pragma once

// A bounding-volume hierarchy over the slots of an input surface, for the
// primitive closest to a position.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/scatter/input_surface.h"
#include "geo/scatter/prim_eval.h"

namespace zv::geo::scatter {

struct BvhItem {
    float centroid[3];
    int32_t slot;
};

// A leaf has count > 0 and covers items [first, first + count); an interior
// node has count 0 and its children at first and first + 1.
struct BvhNode {
    float bmin[3];
    float bmax[3];
    int32_t first;
    int32_t count;
};

struct ClosestResult {
    double distance2;
    ClosestHit hit;
    // The vertices of the primitives tested.
    int64_t tested = 0;
};

class Bvh {
public:
    static unsigned long nodeCount(int n, int depth);

    // Throws CookError kCookInterrupted when the stop is requested.
    void build(long long count, const InputSurface& surface, const CookStop& stop = {});
    // Slot -1 (and sub -1) when the tree is empty.
    ClosestResult closestPrimitive(const math::Vec3d& query, const InputSurface& surface) const;

    TrackedVector<BvhNode> nodes;
    TrackedVector<BvhItem> items;
    TrackedVector<int32_t> order;

private:
    struct Builder;
};

}  // namespace zv::geo::scatter
