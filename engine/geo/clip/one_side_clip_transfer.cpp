/*
 * Fills the attributes and groups of the rebuilt output by handing source functors to the
 * interpolation helpers, one element class at a time. It needs the final point numbers and
 * topology, so it has to run last.
 */
#include "core/interpolation.h"
#include "geo/clip/clip_sources.h"
#include "geo/clip/one_side_clip.h"
#include "geo/clip/one_side_clip_sources.h"
#include "geo/groups/carry_edge_groups.h"

namespace zv::geo::clip {

void OneSideClip::transfer(Detail& out, const Detail& in) const {
    const OneSidePointSource points{*this, keptPoints_, true};
    const OneSideVertexSource vertices{*this, true};
    const OneSidePrimitiveSource primitives{*this};
    interpolateAttributes(out, in, AttributeOwner::Point, out.pointCount(), points);
    interpolateAttributes(out, in, AttributeOwner::Vertex, out.vertexCount(), vertices);
    interpolateAttributes(out, in, AttributeOwner::Primitive, out.primitiveCount(), primitives);
    interpolateAttributes(out, in, AttributeOwner::Detail, 1, ClipDetailSource{});
    // With values set to false, cut points and cut vertices get an empty source, whereas the
    // attributes above blend both edge ends.
    interpolateGroups(out, in, AttributeOwner::Point, out.pointCount(),
                      OneSidePointSource{*this, keptPoints_, false});
    interpolateGroups(out, in, AttributeOwner::Vertex, out.vertexCount(), OneSideVertexSource{*this, false});
    interpolateGroups(out, in, AttributeOwner::Primitive, out.primitiveCount(), primitives);
    // The callback answers true for every pair.
    groups::carryEdgeGroups(out, in, pointMap, [](int64_t, int64_t) { return true; });
}

}  // namespace zv::geo::clip
