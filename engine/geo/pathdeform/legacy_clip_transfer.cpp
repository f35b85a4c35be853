/*
 * Fills the attributes and groups of a clipped geometry from its input, pairing each output
 * element with its source elements through small functors.
 */
#include "core/interpolation.h"
#include "geo/clip/clip_sources.h"
#include "geo/groups/carry_edge_groups.h"
#include "geo/pathdeform/legacy_clip.h"
#include "geo/pathdeform/legacy_clip_sources.h"

namespace zv::geo::pathdeform {

void LegacyClip::transfer(Detail& out, const Detail& in) const {
    const LegacyPointSource points{*this, keptPoints_, true};
    const LegacyVertexSource vertices{*this, true};
    const LegacyPrimitiveSource primitives{*this};
    interpolateAttributes(out, in, AttributeOwner::Point, out.pointCount(), points);
    interpolateAttributes(out, in, AttributeOwner::Vertex, out.vertexCount(), vertices);
    interpolateAttributes(out, in, AttributeOwner::Primitive, out.primitiveCount(), primitives);
    interpolateAttributes(out, in, AttributeOwner::Detail, 1, clip::ClipDetailSource{});
    // values is false here, so a cut point gets an empty source and joins no group; the attribute
    // pass above uses the same functor to blend the edge's ends.
    interpolateGroups(out, in, AttributeOwner::Point, out.pointCount(),
                      LegacyPointSource{*this, keptPoints_, false});
    interpolateGroups(out, in, AttributeOwner::Vertex, out.vertexCount(), LegacyVertexSource{*this, false});
    interpolateGroups(out, in, AttributeOwner::Primitive, out.primitiveCount(), primitives);
    // Edge groups go through pointMap and not through the sources; the predicate accepts any pair.
    carryEdgeGroups(out, in, pointMap, [](int64_t, int64_t) { return true; });
}

}  // namespace zv::geo::pathdeform
