#include "geo/lattice_pages.h"

#include "geo/geo_transform_pages.h"

namespace zv::geo {

void translatePoints(PageAttribute<float>& store, std::int64_t count, const math::Vec3<float>& delta)
{
    parallelForPages(count, [&](std::int64_t first, std::int64_t last) {
        modifyPageRange(store, first, last, [&](std::int64_t b, std::int64_t e, float* values) {
            for (std::int64_t i = b; i < e; ++i) {
                float* p = values + (i & kPageMask) * 3;
                p[0] += delta.x;
                p[1] += delta.y;
                p[2] += delta.z;
            }
        });
    });
}

}  // namespace zv::geo
