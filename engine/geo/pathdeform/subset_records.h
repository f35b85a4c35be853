// Small readers and writers shared by the path deformer's subset plans.
#pragma once

#include <cstdint>

#include "core/detail.h"
#include "core/subset_plan.h"

namespace zv::geo::pathdeform {

inline int64_t pointOf(const Detail& d, int64_t vertex) {
    return d.vertexPoint.get(vertex, 0);
}

// Appends primitive prim of d to plan whole, its vertices on the points pointMap gives.
inline void appendPrimitive(SubsetPlan& plan, const Detail& d, int64_t prim, const int32_t* pointMap) {
    const PrimitiveInfo info = d.primitiveInfo(prim);
    SubsetPrimitive record;
    record.source = static_cast<int32_t>(prim);
    record.firstVertex = static_cast<int32_t>(plan.vertexSources.size());
    record.vertexCount = info.vertexCount;
    record.closed = info.closed;
    plan.primitives.push_back(record);
    for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
        plan.vertexSources.push_back(static_cast<int32_t>(v));
        plan.vertexPoints.push_back(pointMap[pointOf(d, v)]);
    }
}

}  // namespace zv::geo::pathdeform
