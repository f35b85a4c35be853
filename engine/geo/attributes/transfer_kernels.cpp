/*
 * Turns distances into falloff weights and into the blend factor of the distance threshold.
 * blendFactor maps the band past the threshold distance onto 0..1 and passes it to kernel, and
 * maxDistance2 gives the squared distance where that band ends. No state is kept between calls.
 */
#include "geo/attributes/transfer_kernels.h"

#include <cmath>
#include <limits>

#include "core/math/single.h"

namespace zv::geo::attributes {

double kernel(int32_t id, double x) {
    if (x < 0) {
        x = 0;
    }
    if (id == kKernelUniform) {
        return 1;
    }
    // The negated test also catches NaN, which would pass x >= 1 unnoticed.
    if (!(x < 1)) {
        return 0;
    }
    const double a = x * x;
    switch (id) {
        case kKernelWyvill:
            return 1 - 2.4444444444444446 * a + 1.8888888888888888 * a * a - 0.4444444444444444 * a * a * a;
        case kKernelBlinn:
            // Subtracting exp(-9), the Gaussian's value at x = 1, and dividing by 1 - exp(-9)
            // makes the curve end at 0 and start at 1.
            return (std::exp(-9 * a) - 0.00012340980408667956) / 0.9998765901959134;
        case kKernelLinks:
            // Both pieces give 2/3 at x = 1/3, so the curve has no jump there.
            return x < 1.0 / 3.0 ? 1 - 3 * a : 1.5 * (1 - x) * (1 - x);
        case kKernelRenderMan:
            return (1 - a) * (1 - a) * (1 - a);
        case kKernelHart:
            return 1 - x * x * x * (6 * a - 15 * x + 10);
        case kKernelExpBump:
            return std::exp(1 - 1 / (1 - a));
        default:
            return (1 - a) * (1 - a);
    }
}

float blendFactor(const BlendSettings& settings, double d2) {
    if (!settings.threshold || d2 <= settings.distance * settings.distance || settings.width <= 0) {
        return 1.0f;
    }
    if (settings.kernel == kKernelUniform) {
        return math::nearestFloat(settings.uniformBias);
    }
    // With distance 2, width 4 and d2 16 this is x = (4 - 2) / 4 = 0.5, for which the Elendt
    // kernel gives 0.75 * 0.75 = 0.5625.
    return math::nearestFloat(kernel(settings.kernel, (std::sqrt(d2) - settings.distance) / settings.width));
}

double maxDistance2(const BlendSettings& settings) {
    if (!settings.threshold) {
        return std::numeric_limits<double>::infinity();
    }
    const double reach = settings.width + settings.distance;
    return reach * reach;
}

}  // namespace zv::geo::attributes
