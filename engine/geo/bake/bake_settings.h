#pragma once

// The settings of a bake, read once from the node into plain records.

#include <array>
#include <cstdint>

namespace zv::geo::bake {

// The most samples one tile image may hold (16384 x 16384).
inline constexpr int64_t kMaxSamples = 268435456;

struct Resolution {
    int32_t width = 1;
    int32_t height = 1;
    // Samples per texel along each axis, 1 to 10.
    int32_t samples = 1;
    // samples x width and samples x height.
    int32_t sampledWidth = 1;
    int32_t sampledHeight = 1;
};

// The resolution of width x height texels (each below 1 taken as 1) at
// `samples` (below 1: 1, above 10: 10) samples per texel axis; false when
// the supersampled image would exceed kMaxSamples. Sizes are computed in 64
// bits, so no product wraps.
bool supersample(int64_t width, int64_t height, int64_t samples, Resolution& out);

// The most pixel values a bake holds at once.
inline constexpr int64_t kMaxBakeValues = 2147483647;

// Whether the supersampled buffers of one tile's maps (3 values a sample)
// and, when the planes are kept, the finished planes of every tile stay
// within kMaxBakeValues.
bool bakeFits(int64_t maps, int64_t tiles, const Resolution& r, bool keepPlanes);

// What the texel kernel reads besides the scene; cone angles in radians.
struct KernelSettings {
    int32_t tracingMode = 1;
    int32_t occlusionRays = 0;
    float occlusionDistance = 0.0f;
    float occlusionBias = 0.0f;
    float occlusionCone = 0.0f;
    int32_t thicknessRays = 0;
    float thicknessMin = 0.0f;
    float thicknessMax = 0.0f;
    float thicknessCone = 0.0f;
    int32_t curvatureRays = 0;
    float curvatureDistance = 0.0f;
    float curvatureBias = 0.0f;
    float curvatureCone = 0.0f;
    float curvatureScale = 0.0f;
    float flatBias = 0.0f;
    bool flipX = false;
    // False flips the tangent-space y.
    bool keepY = true;
    std::array<float, 2> heightRange{};
    bool uvFill = false;
};

// What finishing a map reads.
struct FinishSettings {
    bool normalizedThickness = false;
    // 0 fill average, 1 flood fill, 2 diffuse fill.
    int32_t blendMethod = 0;
    bool fillBackground = false;
    std::array<float, 3> background{};
};

// Degrees to the radians the kernel's cones take.
inline constexpr float kDegreesToRadians = 0.017453292f;

}  // namespace zv::geo::bake
