/*
 * Moves the first count points of a paged position store by one offset, in parallel over page
 * ranges.
 */
#include "geo/lattice_pages.h"

#include "geo/geo_transform_pages.h"

namespace zv::geo {

void translatePoints(PageAttribute<float>& store, int64_t count, const math::Vec3<float>& delta) {
    parallelForPages(count, [&](int64_t first, int64_t last) {
        modifyPageRange(store, first, last, [&](int64_t b, int64_t e, float* values) {
            for (int64_t i = b; i < e; ++i) {
                // The mask turns the global point index into its place in the page.
                float* p = values + (i & kPageMask) * 3;
                p[0] += delta.x;
                p[1] += delta.y;
                p[2] += delta.z;
            }
        });
    });
}

}  // namespace zv::geo
