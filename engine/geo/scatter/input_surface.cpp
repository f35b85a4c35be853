#include "geo/scatter/input_surface.h"

namespace zv::geo::scatter {

PrimRecord InputSurface::record(int64_t slot) const {
    PrimRecord r;
    r.prim = primitiveOf(slot);
    const PrimitiveInfo info = detail->primitiveInfo(r.prim);
    r.firstVertex = info.start;
    r.vertexCount = info.vertexCount;
    r.shape = shapeOf(info.closed, info.vertexCount);
    return r;
}

math::Vec3d InputSurface::position(int64_t vertex) const {
    if (!uv) {
        return pointPosition(vertex);
    }
    const int64_t e = uvIsVertex ? vertex : detail->vertexPoint.get(vertex, 0);
    return {uv->getAsDouble(e, 0), uv->getAsDouble(e, 1), 0.0};
}

math::Vec3d InputSurface::pointPosition(int64_t vertex) const {
    const int64_t p = detail->vertexPoint.get(vertex, 0);
    return {positions->get(p, 0), positions->get(p, 1), positions->get(p, 2)};
}

void InputSurface::gather(const PrimRecord& prim, math::Vec3d* out) const {
    for (int32_t k = 0; k < prim.vertexCount; ++k) {
        out[k] = position(prim.firstVertex + k);
    }
}

void InputSurface::gatherPoints(const PrimRecord& prim, math::Vec3d* out) const {
    for (int32_t k = 0; k < prim.vertexCount; ++k) {
        out[k] = pointPosition(prim.firstVertex + k);
    }
}

}  // namespace zv::geo::scatter
