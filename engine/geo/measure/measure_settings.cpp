/*
 * Decides whether a measurement writes one or three values per element, from its measure, its
 * modes and its source.
 */
#include "geo/measure/measure_settings.h"

namespace zv::geo::measure {

int32_t outputComponents(const Settings& s, bool vectorSource) {
    if (s.measure == kCentroid || s.measure == kGradient) {
        return 3;
    }
    if (s.directional()) {
        return 3;
    }
    // Gradient has already returned, leaving the Laplacian and the integrals. Tangent mode gives
    // three for a surface integral but one for a boundary integral.
    if (s.measure >= kLaplacian && vectorSource) {
        const bool three = s.measure == kLaplacian || s.integrationMode == kComponentwise ||
                           (s.measure == kSurfaceIntegral && s.integrationMode == kTangent) ||
                           (s.measure == kBoundaryIntegral && s.integrationMode == kNormal);
        return three ? 3 : 1;
    }
    return 1;
}

}  // namespace zv::geo::measure
