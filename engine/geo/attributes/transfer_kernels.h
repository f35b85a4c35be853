#pragma once

// The falloff kernels of attribute transfer, the blend factor of its
// distance threshold and the settings that one transfer reads once.

#include <cstdint>

#include "core/cook_stop.h"

namespace zv::geo::attributes {

// Kernel ids, the values of the "kernel" menu.
enum TransferKernel : int32_t {
    kKernelWyvill = 0,
    kKernelElendt = 1,
    kKernelBlinn = 2,
    kKernelLinks = 3,
    kKernelRenderMan = 4,
    kKernelHart = 5,
    kKernelExpBump = 6,
    kKernelUniform = 7,
};

struct BlendSettings {
    bool threshold = false;
    // Threshold distance and blend width, neither negative.
    double distance = 0;
    double width = 0;
    int32_t kernel = kKernelElendt;
    double uniformBias = 0;
};

struct TransferSettings {
    double radius = 0;
    // Samples per destination element, at least 1.
    int64_t samples = 1;
    BlendSettings blend;
    // (width + distance)^2 with the threshold, +infinity without.
    double maxD2 = 0;
    // Looked at along the searches of the stages.
    CookStop stop;
};

// The falloff at normalised distance x: 1 at x <= 0, 0 from x = 1 on (and
// for NaN), except the uniform kernel, which is 1 everywhere. Ids outside
// 0..7 give the Elendt kernel.
double kernel(int32_t id, double x);

// 1 without the threshold, within its distance or without a blend width;
// otherwise the uniform bias for the uniform kernel, else the kernel over
// the band past the threshold distance.
float blendFactor(const BlendSettings& settings, double d2);

// The maximum squared distance of a sample under the settings.
double maxDistance2(const BlendSettings& settings);

}  // namespace zv::geo::attributes
