#pragma once

// One map of a bake and the kinds of maps a bake computes.

#include <array>
#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::geo::bake {

enum MapKind : int32_t {
    kTangentNormalMap = 0,
    kVertexColorMap = 1,
    kOcclusionMap = 2,
    kThicknessMap = 3,
    kCurvatureMap = 4,
    kWorldNormalMap = 5,
    kHeightMap = 6,
    kAlphaMap = 7,
    kPositionMap = 8,
    kCustomAttributeMap = 9,
};

inline constexpr int kMapKindCount = 10;

// Raster depth codes of a map.
enum MapDepth : int32_t { kDepth8 = 0, kDepth16 = 2, kDepthHalf = 6, kDepthFloat = 7 };

struct BakeMap {
    int32_t kind = kTangentNormalMap;
    // The channel name; for a custom attribute map, the attribute's name.
    TrackedString name;
    // 0 leaves the map uncorrected.
    float gamma = 1.0f;
    // Position among the custom attribute names; -1 for the other kinds.
    int32_t customIndex = -1;
    int32_t depth = kDepth16;
    // A height map kept as unquantised floats.
    bool floatHeight = false;
    // Three floats per sample, row-major, top row first.
    TrackedVector<float> pixels;
};

// The map holds integer samples: it is neither a float height map nor of
// depth 6 or 7.
inline bool integerMap(const BakeMap& map) {
    return !map.floatHeight && map.depth != kDepthHalf && map.depth != kDepthFloat;
}

// Which kinds the maps hold.
struct MapKinds {
    std::array<bool, kMapKindCount> present{};
    bool hasCustom = false;
};

MapKinds kindsOf(const TrackedVector<BakeMap>& maps);

}  // namespace zv::geo::bake
