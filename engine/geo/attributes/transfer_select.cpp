/*
 * Fills the point, primitive and optional vertex selections of one side of a transfer from a group
 * pattern. All selections are emptied and sized first, then either filled completely or derived
 * from the parsed pattern by walking the vertices of the primitives. patternResult holds only what
 * the pattern itself names, while the other groups also receive the elements connected to it.
 */
#include "geo/attributes/transfer_select.h"

#include "core/bit_array.h"
#include "core/element_selection.h"
#include "geo/attributes/selection_runs.h"

namespace zv::geo::attributes {

namespace {

// Clearing as well as resizing drops the members left from an earlier use, even when the count is
// unchanged.
void reset(ElementGroup& group, int64_t n) {
    group.clear();
    group.resize(n);
}

}  // namespace

bool selectTransferElements(const Detail& d, std::string_view pattern, int64_t groupType,
                            ElementGroup& points, ElementGroup& primitives, ElementGroup* vertices,
                            ElementGroup& patternResult, TrackedString* error, PatternScratch* scratch) {
    reset(points, d.pointCount());
    reset(primitives, d.primitiveCount());
    if (vertices) {
        reset(*vertices, d.vertexCount());
    }
    if (pattern.empty()) {
        points.setRange(0, d.pointCount(), true);
        primitives.setRange(0, d.primitiveCount(), true);
        if (vertices) {
            vertices->setRange(0, d.vertexCount(), true);
        }
        return true;
    }
    const bool byPoints = groupType == 1;
    // The owner must match the type being parsed, as the same group serves both kinds of pattern.
    patternResult.owner = byPoints ? AttributeOwner::Point : AttributeOwner::Primitive;
    // On failure the output groups stay empty, because they have already been reset.
    if (!parseElementPattern(d, patternResult.owner, pattern, patternResult, error, scratch)) {
        return false;
    }
    if (byPoints) {
        points.bits.combine(patternResult.bits, BitArray::Op::Or);
        for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
            const PrimitiveInfo info = d.primitiveInfo(prim);
            for (int32_t i = 0; i < info.vertexCount; ++i) {
                // One selected point is enough to take the primitive, but its other points and
                // vertices are not pulled in. For a quad on points 0 to 3 and the pattern point 1,
                // this selects the quad, point 1 and one vertex.
                if (points.contains(d.vertexPoint.get(info.start + i, 0))) {
                    primitives.add(prim);
                    if (vertices) {
                        vertices->add(info.start + i);
                    }
                }
            }
        }
        return true;
    }
    primitives.bits.combine(patternResult.bits, BitArray::Op::Or);
    // The loop adds only to points and vertices, so the primitive bits being walked do not change.
    // The same quad chosen by a primitive pattern brings in all four points and vertices; points
    // without a selected primitive stay out.
    forEachSelectedRun(primitives.bits, d.primitiveCount(), [&](int64_t begin, int64_t end) {
        for (int64_t prim = begin; prim < end; ++prim) {
            const PrimitiveInfo info = d.primitiveInfo(prim);
            for (int32_t i = 0; i < info.vertexCount; ++i) {
                points.add(d.vertexPoint.get(info.start + i, 0));
                if (vertices) {
                    vertices->add(info.start + i);
                }
            }
        }
    });
    return true;
}

}  // namespace zv::geo::attributes
