/*
 * Brings "N" back in line with the shape once positions have moved. The plan picks between
 * rewriting whole attributes and rewriting only the elements around primitives that were partly
 * selected, since those are the ones the transform bent rather than carried along. Normals are
 * computed for the whole geometry into the scratch buffers first, and the affected point set then
 * decides which results are copied into the attributes.
 */
#include "geo/transform/geo_transform_normals.h"

#include <cstddef>

#include "core/attribute.h"

namespace zv::xform_detail {

namespace {

// Every point of a primitive whose points are partly selected.
void findAffectedPoints(const geo::Detail& detail, const geo::ElementGroup& selected,
                        geo::ElementGroup& affected) {
    // A primitive wholly inside or outside the selection contributes nothing. For a triangle on
    // points 0, 1 and 2 with only 0 selected, all three are added, because the face normal they
    // share has changed. An empty selection leaves the set empty.
    for (int64_t p = 0; p < detail.primitiveCount(); ++p) {
        const geo::PrimitiveInfo info = detail.primitiveInfo(p);
        bool in = false;
        bool out = false;
        for (int32_t k = 0; k < info.vertexCount && !(in && out); ++k) {
            if (selected.contains(detail.vertexPoint.get(info.start + k, 0))) {
                in = true;
            } else {
                out = true;
            }
        }
        if (!(in && out)) {
            continue;
        }
        for (int32_t k = 0; k < info.vertexCount; ++k) {
            affected.add(detail.vertexPoint.get(info.start + k, 0));
        }
    }
}

void setNormal(geo::Attribute& n, int64_t element, const double* value) {
    for (int c = 0; c < 3; ++c) {
        n.setFromDouble(element, c, value[c]);
    }
}

}  // namespace

// scratch.selectedPoints must already hold the selection unless recomputePointN is set, and each
// "N" the plan names must exist, as the lookups below are dereferenced directly.
void refreshNormals(geo::Detail& detail, const NormalPlan& plan, XformScratch& scratch) {
    geo::ElementGroup& affected = scratch.affectedPoints;
    if (plan.recomputePointN || plan.affectedPointN || plan.affectedVertexN) {
        affected.setOrdered(false);
        // Resized to the present point count and emptied, so nothing of an earlier call survives.
        affected.bits.reset(detail.pointCount());
        if (plan.recomputePointN) {
            affected.setRange(0, detail.pointCount(), true);
        } else {
            findAffectedPoints(detail, scratch.selectedPoints, affected);
        }
    }

    bool uniformPointNormals = false;
    if (plan.recomputePointN || plan.affectedPointN) {
        geo::normals::computePointNormals(
            detail, plan.recomputePointN ? geo::normals::kWeightUniform : geo::normals::kWeightAngle,
            scratch.pointNormals, scratch.normalScratch);
        // Remembers that the buffer holds uniformly weighted normals, which the vertex step can
        // then reuse without a second pass.
        uniformPointNormals = plan.recomputePointN;
        geo::Attribute& n = *detail.findAttribute(geo::AttributeOwner::Point, "N");
        const double* normals = scratch.pointNormals.data();
        affected.bits.forEachSetBit(0, detail.pointCount(),
                                    [&](int64_t p) { setNormal(n, p, normals + 3 * p); });
    }

    if (plan.recomputeVertexN) {
        // After an affected-only pass the buffer holds angle-weighted normals, so it has to be
        // refilled with uniform ones here.
        if (!uniformPointNormals) {
            geo::normals::computePointNormals(detail, geo::normals::kWeightUniform, scratch.pointNormals,
                                              scratch.normalScratch);
        }
        geo::Attribute& n = *detail.findAttribute(geo::AttributeOwner::Vertex, "N");
        // Every vertex takes the normal of its point, so vertices sharing a point end up with
        // equal normals.
        for (int64_t v = 0; v < detail.vertexCount(); ++v) {
            setNormal(n, v, scratch.pointNormals.data() + 3 * detail.vertexPoint.get(v, 0));
        }
    } else if (plan.affectedVertexN) {
        geo::normals::computeVertexNormals(detail, geo::normals::kWeightAngle, 60.0, scratch.vertexNormals,
                                           scratch.normalScratch);
        geo::Attribute& n = *detail.findAttribute(geo::AttributeOwner::Vertex, "N");
        for (int64_t v = 0; v < detail.vertexCount(); ++v) {
            // Vertices of unaffected points keep the value they have, although a normal was
            // computed for them too.
            if (!affected.contains(detail.vertexPoint.get(v, 0))) {
                continue;
            }
            const float* f = scratch.vertexNormals.data() + 3 * v;
            const double value[3] = {f[0], f[1], f[2]};
            setNormal(n, v, value);
        }
    }
}

}  // namespace zv::xform_detail
