#include "geo/extrude/transfer.h"

#include "core/element_source.h"
#include "core/interpolation.h"
#include "geo/extrude/side_wiring.h"

namespace zv::geo::extrude {

void transferAttributesAndGroups(Detail& output, const Detail& input, const CookScratch& s,
                                 const FaceExtrudeCounts& counts) {
    const ElementSources sources(s, counts, drawTransferStamp());
    const int64_t points = counts.points();
    const int64_t vertices = counts.vertices();
    const int64_t prims = counts.primitives();
    interpolateAttributes(output, input, AttributeOwner::Point, points,
                          [&](int64_t i) { return singleSource(sources.sourcePointOf(i)); });
    interpolateAttributes(output, input, AttributeOwner::Vertex, vertices,
                          [&](int64_t i) { return singleSource(sources.sourceVertexOf(i)); });
    interpolateAttributes(output, input, AttributeOwner::Primitive, prims,
                          [&](int64_t i) { return singleSource(sources.sourcePrimitiveOf(i)); });
    interpolateAttributes(output, input, AttributeOwner::Detail, 1, [](int64_t) { return singleSource(0); });

    const ElementSource none{{-1, -1, -1, -1}, {}, 0, -1};
    const int64_t frontEnd = counts.keptPoints + counts.frontPoints;
    interpolateGroups(output, input, AttributeOwner::Point, points, [&](int64_t i) {
        return i < frontEnd ? singleSource(sources.sourcePointOf(i)) : none;
    });
    const int64_t kv = counts.keptAndFrontVertices();
    interpolateGroups(output, input, AttributeOwner::Vertex, vertices,
                      [&](int64_t i) { return i < kv ? singleSource(sources.sourceVertexOf(i)) : none; });
    const int64_t kp = counts.keptAndFrontPrims();
    interpolateGroups(output, input, AttributeOwner::Primitive, prims,
                      [&](int64_t i) { return i < kp ? singleSource(sources.sourcePrimitiveOf(i)) : none; });
}

}  // namespace zv::geo::extrude
