#pragma once

// The UDIM tiles of a bake and, per tile, the low faces in it with a tree
// over their uv layout.

#include <cstdint>

#include "core/memory_tracker.h"
#include "geo/bake/bake_scene.h"
#include "geo/bvh/face_bvh.h"

namespace zv::geo::bake {

// The tiles in ascending order with the low faces of each, ascending; the
// faces are bucketed in one pass. Without low faces, the one tile 1001.
struct TileBuckets {
    TrackedVector<int32_t> tiles;
    TrackedVector<TrackedVector<int32_t>> faces;
};

TileBuckets bucketTiles(const BakeScene& scene);

// One tile's faces laid out in uv: face id i of the tree stands for
// faces[i], its corners at (u, 0, v). The tree points into this record, so
// it is filled in place and neither copied nor moved.
struct TileLayout {
    TileLayout() = default;
    TileLayout(const TileLayout&) = delete;
    TileLayout& operator=(const TileLayout&) = delete;

    int32_t tile = kFirstTile;
    TrackedVector<int32_t> faces;
    FaceBvh::Points points;
    FaceBvh::Ints starts;
    FaceBvh uvBvh;
    // The smallest u and v of the tile's corners, truncated toward zero; 0
    // without faces or for a value that is not finite.
    float originU = 0.0f;
    float originV = 0.0f;
};

// Lays out the faces of one tile, taking over the face list.
void layoutTile(const BakeScene& scene, int32_t tile, TrackedVector<int32_t>&& faces, TileLayout& out);

}  // namespace zv::geo::bake
