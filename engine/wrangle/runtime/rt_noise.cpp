// The noise builtins: Perlin noise for the whole batch through the lane-parallel
// form, sparse, alligator and simplex noise lane by lane.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "core/math/vec4.h"
#include "geo/noise/noise.h"
#include "wrangle/kernels/kernels.h"
#include "wrangle/runtime/rt_lanes.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle::rt {

namespace {

// Fills one to four result components with noise at a position of one to four coordinates.
// Component 0 samples the position itself; each further component samples the same field at a
// shifted position, so that the components differ. Perlin kinds go through the kernel with one
// array per coordinate and fill the whole batch, while the other kinds build a vector for each
// active lane. Both paths take their shifts from the same helper.
constexpr float kComponentStep = 37.17f;
// Each axis gets its own offset: component 1 moves the four coordinates by 37.17, 48.47, 59.77 and
// 71.07.
constexpr float kAxisOffset[4] = {0.0f, 11.3f, 22.6f, 33.9f};

// The values are compared with CallDesc::cls, so they must stay in step with the numbers the
// compiler writes there.
enum NoiseKind { kPerlin = 0, kSparse = 1, kAlligator = 2, kSimplex = 3, kSignedPerlin = 4 };

// Coordinate c of result component k >= 1: (k * 37.17 + axis offset) + coordinate.
float shifted(int k, int c, float coordinate) {
    // The constants are added before the coordinate; another grouping could round differently and
    // change the noise. For k = 2, c = 1 and 0.5 the sum is 74.34 + 11.3 + 0.5 = 86.14.
    return (static_cast<float>(k) * kComponentStep + kAxisOffset[c]) + coordinate;
}

void perlinComponents(Executor& ex, int32_t result, int components, int32_t arg, int argComponents,
                      bool signedRange) {
    // kernelLanes and not the active mask sets the width, so inactive lanes are computed and
    // written too.
    const size_t lanes = static_cast<size_t>(ex.kernelLanes);
    alignas(64) float scratch[4][Executor::kLanes];
    for (int k = 0; k < components; ++k) {
        const float* planes[4] = {nullptr, nullptr, nullptr, nullptr};
        if (k == 0) {
            for (int c = 0; c < argComponents; ++c) {
                // Component 0 needs no shift, so the argument registers are read in place; planes
                // past argComponents stay null.
                planes[c] = reinterpret_cast<const float*>(ex.reg(arg + c));
            }
        } else {
            for (int c = 0; c < 4; ++c) {
                for (size_t lane = 0; lane < lanes; ++lane) {
                    // Missing coordinates count as 0 but are still shifted, so these components
                    // pass four full planes.
                    scratch[c][lane] = shifted(k, c, c < argComponents ? laneFloat(ex, arg + c, lane) : 0.0f);
                }
                planes[c] = scratch[c];
            }
        }
        uint32_t* out = ex.reg(result + k);
        perlinNoise(planes, reinterpret_cast<float*>(out), lanes);
        if (signedRange) {
            for (size_t lane = 0; lane < lanes; ++lane) {
                const float v = std::bit_cast<float>(out[lane]);
                // Equals 2v - 1 and maps 0..1 to -1..1: 0.75 becomes 0.5.
                out[lane] = std::bit_cast<uint32_t>((v - 0.5f) + (v - 0.5f));
            }
        }
    }
}

float scalarNoise(int kind, const math::Vec4f& p) {
    switch (kind) {
        // Sparse and alligator noise take three coordinates, so the fourth has no effect on them;
        // simplex uses all four.
        case kSparse:
            return noise::sparse(p.x, p.y, p.z);
        case kAlligator:
            return noise::alligator(p.x, p.y, p.z);
        default:
            return noise::simplex(p);
    }
}

}  // namespace

void noise(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0);
    const int32_t arg = operandReg(call, 1);
    // Register numbers are offset by component further down without a test for absence, so absent
    // ones must leave here.
    if (result < 0 || arg < 0 || ex.laneCount == 0) {
        return;
    }
    // Four is the size of the plane and scratch arrays, so the clamp keeps the component loops
    // within them.
    const int components = std::clamp(componentCount(baseTypeOf(operandType(call, 0))), 1, 4);
    const int argComponents = std::clamp(componentCount(baseTypeOf(operandType(call, 1))), 1, 4);
    const int kind = call.cls;
    // Any code other than these three is treated as Perlin noise.
    if (kind != kSparse && kind != kAlligator && kind != kSimplex) {
        // Work is counted for the whole batch, matching what the kernel computes; the lane path
        // below counts components * 128 per active lane, 384 for three components.
        ex.work(static_cast<uint64_t>(ex.kernelLanes) * static_cast<uint64_t>(components) * kNoiseSteps);
        perlinComponents(ex, result, components, arg, argComponents, kind == kSignedPerlin);
        return;
    }
    forActiveLanes(ex, [&](int lane) {
        ex.work(static_cast<uint64_t>(components) * kNoiseSteps);
        math::Vec4f p;
        for (int c = 0; c < argComponents; ++c) {
            p[c] = laneFloat(ex, arg + c, lane);
        }
        setLaneWord(ex, result, lane, std::bit_cast<uint32_t>(scalarNoise(kind, p)));
        for (int k = 1; k < components; ++k) {
            math::Vec4f q;
            // All four coordinates are shifted, including those the argument does not have, as in
            // the Perlin path.
            for (int c = 0; c < 4; ++c) {
                q[c] = shifted(k, c, p[c]);
            }
            setLaneWord(ex, result + k, lane, std::bit_cast<uint32_t>(scalarNoise(kind, q)));
        }
    });
}

}  // namespace zv::wrangle::rt
