#pragma once

// All geometry of one bake as flat arrays: the low faces whose uv layout
// receives the maps, the high triangle soup that is sampled, the pieces
// both belong to and one tree per piece.

#include <array>
#include <cstdint>
#include <limits>

#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/bvh/face_bvh.h"

namespace zv::geo::bake {

// The tile of uvs outside any tile range.
inline constexpr int32_t kFirstTile = 1001;

struct BakeScene {
    using Vectors = TrackedVector<math::Vec3<float>>;

    // Low face f owns corners faceEnds[f] to faceEnds[f + 1] - 1, 3 or 4 of
    // them in the polygon's vertex order.
    TrackedVector<int32_t> faceEnds{0};
    Vectors cornerP;
    // The vertex normal times the signed trace distance.
    Vectors cornerRay;
    // (u, v, 0).
    Vectors cornerUv;
    Vectors cornerTangent;
    TrackedVector<int32_t> facePiece;
    TrackedVector<int32_t> facePrim;
    // The smallest tile of the face's corners.
    TrackedVector<int32_t> faceTile;
    TrackedVector<int32_t> cornerTile;

    // High triangle t owns corners triEnds[t] to triEnds[t + 1] - 1.
    TrackedVector<int32_t> triEnds{0};
    Vectors triCornerP;
    Vectors triCornerN;
    Vectors triCornerCd;
    // One list per custom attribute name, one value per high corner.
    TrackedVector<Vectors> triCornerAttribs;
    TrackedVector<int32_t> triPiece;
    // Minimum x, y, z, then maximum x, y, z of the high points.
    std::array<double, 6> highBounds{
        std::numeric_limits<double>::infinity(),  std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::infinity(),  -std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    bool hasCd = false;
    // The soup triangles of high primitive p: primTris[primTriEnds[p]] to
    // primTris[primTriEnds[p + 1] - 1], the first one first.
    TrackedVector<int32_t> primTriEnds{0};
    TrackedVector<int32_t> primTris;

    // Shared by low faces and high triangles, numbered by first appearance.
    TrackedVector<TrackedString> pieceNames;
    // Per piece, the index of its tree in bvhs, or -1 without high triangles.
    TrackedVector<int32_t> pieceBvh;
    TrackedVector<TrackedPtr<FaceBvh>> bvhs;
    TrackedVector<TrackedString> customNames;
};

// The index of name in names, appended first when absent.
int32_t findOrAppendName(TrackedVector<TrackedString>& names, const TrackedString& name);

}  // namespace zv::geo::bake
