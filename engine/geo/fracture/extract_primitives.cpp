/*
 * Builds a subset plan in three passes and hands it to buildSubset. The points in use are marked
 * first, then numbered, and only then are the primitives added, since appendWholePrimitive is
 * given the finished map.
 */
#include "geo/fracture/extract_primitives.h"

#include "core/build_subset.h"
#include "core/subset_plan.h"

namespace zv::geo::fracture {

void extractPrimitives(const Detail& source, const ElementGroup& selection, bool side, Detail& output) {
    SubsetPlan plan;
    const int64_t points = source.pointCount();
    const int64_t primitives = source.primitiveCount();
    // In the map -1 means unused and 0 means used but not yet numbered. If points 1, 3 and 4 of
    // five are used, it ends as {-1, 0, -1, 1, 2} with point sources {1, 3, 4}.
    plan.pointMap.assign(static_cast<size_t>(points), -1);
    for (int64_t p = 0; p < primitives; ++p) {
        if (selection.contains(p) != side) {
            continue;
        }
        const PrimitiveInfo info = source.primitiveInfo(p);
        for (int32_t i = 0; i < info.vertexCount; ++i) {
            plan.pointMap[static_cast<size_t>(source.vertexPoint.get(info.start + i, 0))] = 0;
        }
    }
    int32_t next = 0;
    for (int64_t q = 0; q < points; ++q) {
        int32_t& entry = plan.pointMap[static_cast<size_t>(q)];
        if (entry == 0) {
            entry = next++;
            plan.pointSources.push_back(static_cast<int32_t>(q));
        }
    }
    for (int64_t p = 0; p < primitives; ++p) {
        if (selection.contains(p) == side) {
            appendWholePrimitive(plan, source, p, plan.pointMap.data());
        }
    }
    buildSubset(output, source, plan);
}

}  // namespace zv::geo::fracture
