/*
 * Reads the selected primitives and their vertex positions from the source, and evaluates the
 * place of a point on them. record and pointPosition go to the source's pages until
 * tabulateSurface has filled flat tables and set the pointers to them; callers use the same
 * methods before and after. gather follows the texture coordinates when they are set, while
 * gatherPoints stays with "P".
 */
#include "geo/scatter/input_surface.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

namespace zv::geo::scatter {

PrimRecord InputSurface::recordOfSource(int64_t slot) const {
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
    // Texture coordinates come back as a position with z = 0, so the same code measures lengths
    // and areas in texture space. Coordinates that aren't on vertices are read through the
    // vertex's point.
    const int64_t e = uvIsVertex ? vertex : detail->vertexPoint.get(vertex, 0);
    return {uv->getAsDouble(e, 0), uv->getAsDouble(e, 1), 0.0};
}

math::Vec3d InputSurface::pointPositionOfSource(int64_t vertex) const {
    const int64_t p = detail->vertexPoint.get(vertex, 0);
    return {positions->get(p, 0), positions->get(p, 1), positions->get(p, 2)};
}

void InputSurface::gather(const PrimRecord& prim, math::Vec3d* out) const {
    for (int32_t k = 0; k < prim.vertexCount; ++k) {
        out[k] = position(prim.firstVertex + k);
    }
}

math::Vec3f outputPosition(const InputSurface& surface, const PrimRecord& prim, float u, float v) {
    const int32_t n = prim.vertexCount;
    math::Vec3d at;
    if (prim.shape == PrimShape::Triangle) {
        math::Vec3d corners[3];
        surface.gatherPoints(prim, corners);
        return trianglePosition(corners, u, v);
    }
    if (n <= 4) {
        double w[4];
        math::Vec3d p[4];
        vertexWeights(prim.shape, n, w, u, v);
        surface.gatherPoints(prim, p);
        at = positionAt(w, p, n);
    } else {
        VertexBuffer<double> w(n);
        VertexBuffer<math::Vec3d> p(n);
        vertexWeights(prim.shape, n, w.data(), u, v);
        surface.gatherPoints(prim, p.data());
        at = positionAt(w.data(), p.data(), n);
    }
    return {static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z)};
}

void tabulateSurface(InputSurface& surface, int64_t slotCount, UnfilledVector<PrimRecord>& records,
                     UnfilledVector<math::Vec3f>& vertexPositions) {
    // Cleared first because the resizes below may free the storage they point to. They are set
    // again once both tables are full; from then on the tables must outlive the surface's use and
    // not be resized.
    surface.records = nullptr;
    surface.vertexPositions = nullptr;
    records.resize(static_cast<size_t>(slotCount));
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, slotCount, 1024),
                      [&](const tbb::blocked_range<int64_t>& r) {
                          for (int64_t slot = r.begin(); slot < r.end(); ++slot) {
                              records[static_cast<size_t>(slot)] = surface.recordOfSource(slot);
                          }
                      });
    // Covers the vertices of unselected primitives too, since firstVertex counts in the source.
    // "P" holds floats, so the cast back to float loses nothing.
    const int64_t vertices = surface.detail->vertexCount();
    vertexPositions.resize(static_cast<size_t>(vertices));
    parallelForPages(vertices, [&](int64_t first, int64_t last) {
        for (int64_t v = first; v < last; ++v) {
            const math::Vec3d at = surface.pointPositionOfSource(v);
            vertexPositions[static_cast<size_t>(v)] = {static_cast<float>(at.x), static_cast<float>(at.y),
                                                       static_cast<float>(at.z)};
        }
    });
    surface.records = records.data();
    surface.vertexPositions = vertexPositions.data();
}

}  // namespace zv::geo::scatter
