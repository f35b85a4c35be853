/*
 * Sizes the detail, stores the triples in parallel and then renews the position data id.
 */
#include "geo/volume/point_positions.h"

#include "core/page_attribute.h"

namespace zv::geo::volume {

void writePointPositions(int64_t count, const Sdf& sdf, Detail& d) {
    d.setPointCount(count);
    if (count <= 0) {
        return;
    }
    PageAttribute<float>& P = d.positions();
    const float* triples = sdf.points.data();
    parallelForPages(count, [&](int64_t first, int64_t last) {
        // Rounding last up includes a partly filled final page.
        P.storeVec3Pages(triples, count, first >> kPageShift, (last + kPageMask) >> kPageShift);
    });
    P.renewDataId();
}

}  // namespace zv::geo::volume
