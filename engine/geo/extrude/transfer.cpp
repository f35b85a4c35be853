/*
 * Fills the attribute values and group memberships of an extruded output by looking up, for each
 * output element, the one input element it comes from. One source mapping, built from the cook
 * scratch and the counts, serves points, vertices and primitives. Values go to the whole output,
 * while groups stop at the end of the kept and front range, which works because elements are
 * numbered kept first, then front, then ring or side.
 */
#include "geo/extrude/transfer.h"

#include <variant>

#include "core/element_source.h"
#include "core/interpolation.h"
#include "core/page_attribute.h"
#include "geo/extrude/side_wiring.h"

namespace zv::geo::extrude {

namespace {

// Output point i takes the position of input point keptPoints[i], so the scratch list needs at
// least kept entries. The input positions must be stored as floats, or std::get throws.
void copyKeptPositions(Detail& output, const Detail& input, const CookScratch& s, int64_t kept) {
    const auto& from = std::get<PageAttribute<float>>(input.P()->values);
    auto& to = output.positions();
    parallelForPages(kept, [&](int64_t first, int64_t last) {
        to.writePageRange(first, last, [&](int64_t b, int64_t e, float* values) {
            for (int64_t i = b; i < e; ++i) {
                const int32_t p = s.keptPoints[static_cast<size_t>(i)];
                // The values pointer starts at the page, not at point b, so the index is masked
                // down to its place in the page.
                float* out = values + 3 * (i & kPageMask);
                out[0] = from.get(p, 0);
                out[1] = from.get(p, 1);
                out[2] = from.get(p, 2);
            }
        });
    });
}

}  // namespace

void transferAttributesAndGroups(Detail& output, const Detail& input, const CookScratch& s,
                                 const FaceExtrudeCounts& counts) {
    const ElementSources sources(s, counts, drawTransferStamp());
    const int64_t points = counts.points();
    const int64_t vertices = counts.vertices();
    const int64_t prims = counts.primitives();
    // "P" of the front and ring points is placed after; kept points copy theirs.
    const auto pointSource = [&](int64_t i) {
        return singleSource(sources.sourcePointOf(i));
    };
    interp_detail::interpolateEach(output, input, AttributeOwner::Point, points, pointSource, false);
    copyKeptPositions(output, input, s, counts.keptPoints);
    interpolateAttributes(output, input, AttributeOwner::Vertex, vertices,
                          [&](int64_t i) { return singleSource(sources.sourceVertexOf(i)); });
    interpolateAttributes(output, input, AttributeOwner::Primitive, prims,
                          [&](int64_t i) { return singleSource(sources.sourcePrimitiveOf(i)); });
    interpolateAttributes(output, input, AttributeOwner::Detail, 1, [](int64_t) { return singleSource(0); });

    // A source with no element behind it, so ring points, side vertices and side quads take no
    // membership from the input.
    const ElementSource none{{-1, -1, -1, -1}, {}, 0, -1};
    // With 8 kept, 4 front and 4 ring points, points 0 to 11 look up their source's groups and 12
    // to 15 get none.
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
