#pragma once

// The surface that points are scattered over: the selected primitives of the
// source by slot, and their vertex positions in "P" or, in texture space, in
// (u, v, 0) of the texture attribute.

#include <cstdint>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/page_attribute.h"
#include "core/unfilled_vector.h"
#include "geo/scatter/prim_eval.h"

namespace zv::geo::scatter {

struct InputSurface {
    const Detail* detail = nullptr;
    const PageAttribute<float>* positions = nullptr;
    const Attribute* uv = nullptr;
    bool uvIsVertex = true;
    const int64_t* primitiveMap = nullptr;
    // When set: the record of every slot and the "P" position of every
    // vertex, read from these instead of the source's pages.
    const PrimRecord* records = nullptr;
    const math::Vec3f* vertexPositions = nullptr;

    int64_t primitiveOf(int64_t slot) const { return primitiveMap ? primitiveMap[slot] : slot; }
    PrimRecord record(int64_t slot) const { return records ? records[slot] : recordOfSource(slot); }
    math::Vec3d position(int64_t vertex) const;
    math::Vec3d pointPosition(int64_t vertex) const {
        if (vertexPositions) {
            const math::Vec3f& at = vertexPositions[vertex];
            return {at.x, at.y, at.z};
        }
        return pointPositionOfSource(vertex);
    }
    // The n positions of the primitive's vertices, in order.
    void gather(const PrimRecord& prim, math::Vec3d* out) const;
    void gatherPoints(const PrimRecord& prim, math::Vec3d* out) const {
        for (int32_t k = 0; k < prim.vertexCount; ++k) {
            out[k] = pointPosition(prim.firstVertex + k);
        }
    }

    // The same read from the source's pages.
    PrimRecord recordOfSource(int64_t slot) const;
    math::Vec3d pointPositionOfSource(int64_t vertex) const;
};

// The point at (u, v) of a triangle with these corners, as the output
// stores it: vertexWeights and positionAt for a triangle, in their order.
inline math::Vec3f trianglePosition(const math::Vec3d* corners, float u, float v) {
    const double du = u;
    const double dv = v;
    const bool fold = du + dv > 1;
    const double a = fold ? 1 - dv : du;
    const double b = fold ? 1 - du : dv;
    math::Vec3d at;
    at += corners[0] * (1 - a - b);
    at += corners[1] * a;
    at += corners[2] * b;
    return {static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z)};
}

// The point at (u, v) of the primitive in "P", as the output stores it.
math::Vec3f outputPosition(const InputSurface& surface, const PrimRecord& prim, float u, float v);

// Fills records (slotCount slots) and vertexPositions (every vertex of the
// source) in parallel and points the surface at them.
void tabulateSurface(InputSurface& surface, int64_t slotCount, UnfilledVector<PrimRecord>& records,
                     UnfilledVector<math::Vec3f>& vertexPositions);

}  // namespace zv::geo::scatter
