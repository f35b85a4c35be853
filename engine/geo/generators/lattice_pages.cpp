/*
 * Moves stored points in place, page by page in parallel, so that a change of centre needs no
 * rebuild.
 */
#include "geo/generators/lattice_pages.h"

#include <cmath>

#include "geo/transform/geo_transform_pages.h"

namespace zv::geo::generators {

void translatePoints(PageAttribute<float>& store, int64_t count, const math::Vec3<float>& delta) {
    parallelForPages(count, [&](int64_t first, int64_t last) {
        modifyPageRange(store, first, last, [&](int64_t b, int64_t e, float* values) {
            for (int64_t i = b; i < e; ++i) {
                float* p = values + (i & kPageMask) * 3;
                // Adds to the stored floats, so rounding can leave a result slightly different
                // from positions built at the new centre.
                p[0] += delta.x;
                p[1] += delta.y;
                p[2] += delta.z;
            }
        });
    });
}

bool movePointsToCentre(PageAttribute<float>& store, int64_t count, const float (&from)[3],
                        const float (&to)[3]) {
    // Tested before finiteness: an unchanged infinite centre counts as done, while a NaN is never
    // equal and reaches the refusal below.
    if (from[0] == to[0] && from[1] == to[1] && from[2] == to[2]) {
        return true;
    }
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(from[i]) || !std::isfinite(to[i])) {
            return false;
        }
    }
    translatePoints(store, count, math::Vec3<float>{to[0] - from[0], to[1] - from[1], to[2] - from[2]});
    return true;
}

}  // namespace zv::geo::generators
