#pragma once

// The per-cook working store of the ray operator: the collision polygons in
// double precision, a bounding-volume hierarchy over them and the per-point
// hit buffers. Every per-primitive array is indexed by collision index, the
// position of a primitive in prims.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <limits>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "core/unfilled_vector.h"
#include "geo/ray/median_split.h"

namespace zv::geo::ray {

inline constexpr double kInf = std::numeric_limits<double>::infinity();

struct Box {
    math::Vec3d min;
    math::Vec3d max;
};

// A polygon's box grown by a relative margin: the box the hierarchy holds.
inline Box paddedBox(const Box& b) {
    const double pad = std::max({b.max.x - b.min.x, b.max.y - b.min.y, b.max.z - b.min.z}) * 4e-9 + 1e-300;
    return {{b.min.x - pad, b.min.y - pad, b.min.z - pad}, {b.max.x + pad, b.max.y + pad, b.max.z + pad}};
}

struct Scratch {
    // A leaf when left is negative; it then covers leafOrder[first, first + count).
    // Interior children are consecutive: right = left + 1.
    struct Node {
        math::Vec3d min{kInf, kInf, kInf};
        math::Vec3d max{-kInf, -kInf, -kInf};
        int32_t left = -1;
        int32_t right = -1;
        int32_t first = 0;
        int32_t count = 0;
    };

    explicit Scratch(StringsTable* strings);

    // Fills prims with the closed polygons of at least three corners among
    // the collision geometry's primitives, all of them or those of
    // collisionGroup, in increasing order, then sizes and fills cornerStart
    // and sizes corners and cornerVertices as countCorners does; false, with
    // none of these sized, when the corners total 2^31 or more.
    bool listPrims(const Detail& collision, bool all);
    // Position copy stage: "P" of the collision geometry widened to double.
    void copyPositions(const Detail& collision);
    // Totals the vertex counts of prims, fills cornerStart and sizes corners
    // and cornerVertices; false, with nothing sized, when the total reaches
    // 2^31.
    bool countCorners(const Detail& collision);
    // Corner gather stage, after listPrims or countCorners: reads the
    // corners of every polygon for its box and selection key.
    void gatherCorners(const Detail& collision);
    // Builds nodes and leafOrder from the selection keys of gatherCorners
    // and, side by side, fills corners and cornerVertices and per polygon its
    // normal, centroid and planarity flag.
    void build();
    // Sizes the per-point buffers to n points, left unwritten for a search
    // that writes every point.
    void sizeHits(int64_t n);
    // sizeHits, then every point: no hit, zeros, unprocessed.
    void resetHits(int64_t n);

    int32_t collisionCount() const { return static_cast<int32_t>(prims.size()); }

    ElementGroup collisionGroup;
    TrackedVector<int32_t> prims;
    UnfilledVector<math::Vec3d> positions;
    UnfilledVector<math::Vec3d> primNormals;
    UnfilledVector<math::Vec3d> primCentroids;
    UnfilledVector<Box> primBounds;
    UnfilledVector<uint8_t> primPlanar;
    UnfilledVector<Node> nodes;
    UnfilledVector<int32_t> leafOrder;
    // The nodes in use: the build numbers them by the record count alone.
    std::atomic<int32_t> nodeCounter{0};
    UnfilledVector<int32_t> hitPrim;
    UnfilledVector<std::array<float, 2>> hitUV;
    UnfilledVector<float> hitDist;
    UnfilledVector<std::array<float, 3>> hitNormal;
    UnfilledVector<uint8_t> processed;
    const Detail* collisionGeometry = nullptr;
    TrackedVector<int32_t> cornerStart;
    UnfilledVector<math::Vec3d> corners;
    UnfilledVector<int64_t> cornerVertices;

private:
    // Sizes cornerStart to count + 1 entries, a leading 0 and the rest left
    // for the caller, corners and cornerVertices to total; false, with
    // cornerStart empty, when total reaches 2^31.
    bool sizeCorners(int64_t count, int64_t total);
    // The corners and vertices of collision index i, then its shape.
    void gatherShape(int32_t i);
    // The normal, centroid and planarity flag of collision index i from its
    // m corners and its box.
    void primShape(int32_t i, const math::Vec3d* c, int m);
    // Builds nodes and leafOrder.
    void buildTree();
    struct Builder;

    // Per block of the preparation stages, the number of primitives taken
    // and of their corners, then the block's first collision index and
    // corner.
    UnfilledVector<int64_t> blockStarts;
    UnfilledVector<int64_t> blockCorners;
    // The collision geometry of the last corner gather.
    const Detail* cornerSource = nullptr;
    // Per block of the corner gather, the centroid bounds of its keys.
    UnfilledVector<CentroidBounds> blockBounds;
    // The records' selection keys in the build's order, a node's keys in
    // either array: a parallel split moves them to the other.
    UnfilledVector<SplitKey> splitKeys;
    UnfilledVector<SplitKey> splitSpare;
};

}  // namespace zv::geo::ray
