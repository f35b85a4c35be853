/*
 * Computes normals over the whole geometry but copies them only to points that share a primitive
 * with a snapped point, so the other normals keep their values. The snapped points are marked
 * first, then the marks spread across primitives, then N is overwritten. The marks reuse s.used
 * and s.degenerate, so consolidatePoints must be done with them.
 */
#include "geo/cleanup/fuse_normals.h"

#include <algorithm>

#include "geo/normals/normals.h"

namespace zv::geo::cleanup {

namespace {

// Null also for an N that is a string or not three wide, which is then left alone.
Attribute* normalOf(const Detail& out, AttributeOwner owner) {
    Attribute* a = out.findAttribute(owner, "N");
    return a && a->storage != Storage::String && a->tupleSize == 3 ? a : nullptr;
}

}  // namespace

void recomputeSnappedNormals(Detail& out, FuseScratch& s, const UnfilledVector<int32_t>* remap) {
    Attribute* pointN = normalOf(out, AttributeOwner::Point);
    Attribute* vertexN = normalOf(out, AttributeOwner::Vertex);
    if (!pointN && !vertexN) {
        return;
    }
    const auto n = static_cast<size_t>(out.pointCount());
    TrackedVector<uint8_t>& affected = s.used;
    TrackedVector<uint8_t>& around = s.degenerate;
    affected.assign(n, 0);
    bool any = false;
    for (size_t p = 0; p < s.snapped.size(); ++p) {
        if (!s.snapped[p]) {
            continue;
        }
        // s.snapped is indexed by old points: with remap 0, -1, 1 a snapped old point 2 marks new
        // point 1, and a dropped point marks nothing.
        const int32_t q = remap ? (*remap)[p] : static_cast<int32_t>(p);
        if (q >= 0) {
            affected[static_cast<size_t>(q)] = 1;
            any = true;
        }
    }
    if (!any) {
        return;
    }
    around.assign(n, 0);
    for (int64_t prim = 0; prim < out.primitiveCount(); ++prim) {
        const PrimitiveInfo info = out.primitiveInfo(prim);
        const int64_t end = info.start + info.vertexCount;
        // With triangles 0 1 2 and 2 3 4 and only point 0 snapped, points 0, 1 and 2 are marked in
        // around, 3 and 4 are not.
        bool touches = false;
        for (int64_t v = info.start; v < end && !touches; ++v) {
            touches = affected[static_cast<size_t>(out.vertexPoint.get(v, 0))] != 0;
        }
        for (int64_t v = info.start; touches && v < end; ++v) {
            around[static_cast<size_t>(out.vertexPoint.get(v, 0))] = 1;
        }
    }
    if (pointN) {
        normals::computePointNormals(out, normals::kWeightAngle, s.normals, s.normalScratch);
        for (size_t p = 0; p < n; ++p) {
            for (int64_t k = 0; around[p] && k < 3; ++k) {
                pointN->setFromDouble(static_cast<int64_t>(p), k, s.normals[3 * p + static_cast<size_t>(k)]);
            }
        }
    }
    if (vertexN) {
        normals::computeVertexNormals(out, normals::kWeightAngle, 60.0, s.normals, s.normalScratch);
        for (int64_t v = 0; v < out.vertexCount(); ++v) {
            // The test goes by point, so a vertex of an untouched primitive is rewritten too when
            // its point is marked.
            if (around[static_cast<size_t>(out.vertexPoint.get(v, 0))]) {
                for (int64_t k = 0; k < 3; ++k) {
                    vertexN->setFromDouble(v, k,
                                           s.normals[3 * static_cast<size_t>(v) + static_cast<size_t>(k)]);
                }
            }
        }
    }
}

}  // namespace zv::geo::cleanup
