/*
 * Turns the mesh Boolean's records into the output geometry in a fixed order: append A's
 * passed-through primitives, check the size, build the elements, then fill them. The index of a
 * point, corner or polygon record is also its output element number, so the same count and source
 * lookup serve attributes and groups. Values follow the topology because the interpolation writes
 * into elements that must already exist.
 */
#include "geo/boolean/boolean_output.h"

#include <cstdint>
#include <limits>

#include "geo/boolean/boolean_assembly.h"
#include "geo/boolean/boolean_groups.h"
#include "geo/boolean/boolean_sources.h"
#include "geo/boolean/interpolation2.h"

namespace zv::geo::boolean {

namespace {

void transferAttributes(Detail& out, const Detail& a, const Detail& b, const meshbool::Result& r,
                        bool correctNormals, const CookStop& stop) {
    const auto points = [&r](int64_t i) {
        return pointSource(r, i);
    };
    const auto vertices = [&r](int64_t i) {
        return vertexSource(r, i);
    };
    const auto primitives = [&r](int64_t i) {
        return primitiveSource(r, i);
    };
    const auto pointCount = static_cast<int64_t>(r.points.size());
    const auto vertexCount = static_cast<int64_t>(r.corners.size());
    const auto primitiveCount = static_cast<int64_t>(r.polygons.size());
    interpolateAttributes2(out, a, b, AttributeOwner::Point, pointCount, points, correctNormals, stop);
    interpolateAttributes2(out, a, b, AttributeOwner::Vertex, vertexCount, vertices, correctNormals, stop);
    interpolateAttributes2(out, a, b, AttributeOwner::Primitive, primitiveCount, primitives, correctNormals,
                           stop);
    // The detail owner has a single element, sourced from element 0 of both inputs with all weight
    // on A; B's value shows only where A lacks the attribute.
    interpolateAttributes2(
        out, a, b, AttributeOwner::Detail, 1, [](int64_t i) { return detailSource(i); }, false);
    interpolateGroups2(out, a, b, AttributeOwner::Point, pointCount, points);
    interpolateGroups2(out, a, b, AttributeOwner::Vertex, vertexCount, vertices);
    interpolateGroups2(out, a, b, AttributeOwner::Primitive, primitiveCount, primitives);
}

}  // namespace

bool buildOutput(Detail& out, const Detail& a, const Detail& b, const ElementGroup* groupA, BooleanScratch& s,
                 bool correctNormals, const CookStop& stop) {
    passThroughPrimitives(a, groupA, s, stop);
    const meshbool::Result& r = s.result;
    // Counted after the append, so passed-through primitives use up the limit too, and tested
    // before the first write to out.
    if (r.corners.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        return false;
    }
    pruneOutput(out, a, b, r);
    writeTopology(out, a, r, stop);
    transferAttributes(out, a, b, r, correctNormals, stop);
    transferEdgeGroups(out, a, b, s, stop);
    return true;
}

}  // namespace zv::geo::boolean
