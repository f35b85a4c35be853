/*
 * Names parts of a finished bevel by filling groups of polygons, edges and points on the output.
 * It reads the scratch's output polygons, offset points and corners, so those must be final and
 * numbered like the elements of the output. Each group is removed and made anew before it is
 * filled, so when two fields of one owner share a name, the later one remains.
 */
#include "geo/bevel/bevel_groups.h"

namespace zv::geo::bevel {

namespace {

EdgeGroup* replaceEdgeGroup(Detail& out, const std::string& name) {
    out.edgeGroups.remove(name);
    return out.edgeGroups.create(name, false);
}

ElementGroup* replacePointGroup(Detail& out, const std::string& name) {
    out.groupTables[static_cast<size_t>(AttributeOwner::Point)].remove(name);
    return out.addGroup(AttributeOwner::Point, name, false, false);
}

// Walks the outline of each corner patch, the modulo closing it from the last vertex to the first.
// An edge between two patches is therefore added from both sides.
void addPatchEdges(EdgeGroup& group, const BevelScratch& s) {
    for (const OutputPolygon& p : s.outputPolygons) {
        if (p.kind != kCornerPatch) {
            continue;
        }
        for (int32_t k = 0; k < p.vertexCount; ++k) {
            group.add(s.vertexPoint[static_cast<size_t>(p.firstVertex + k)],
                      s.vertexPoint[static_cast<size_t>(p.firstVertex + (k + 1) % p.vertexCount)]);
        }
    }
}

void addOffsetEdges(EdgeGroup& group, const BevelScratch& s) {
    const auto out = [&](int32_t o) {
        return s.offsetPointOutput[static_cast<size_t>(o)];
    };
    // The bevel's border along h runs from the offset point leaving h's start to the one entering
    // the next half-edge at h's end. Calling this for h and its twin gives both borders of the
    // bevelled edge.
    const auto sideEdge = [&](int32_t h) {
        group.add(out(s.halfEdgeOutOffsetPoint[static_cast<size_t>(h)]),
                  out(s.halfEdgeInOffsetPoint[static_cast<size_t>(s.nextHalfEdge[static_cast<size_t>(h)])]));
    };
    for (const int32_t h : s.loopEdges) {
        sideEdge(h);
        sideEdge(s.twinHalfEdge[static_cast<size_t>(h)]);
    }
}

}  // namespace

void addPolygonKindGroup(Detail& out, const BevelScratch& s, const std::string& name, uint8_t kind) {
    if (name.empty()) {
        return;
    }
    out.groupTables[static_cast<size_t>(AttributeOwner::Primitive)].remove(name);
    ElementGroup* group = out.addGroup(AttributeOwner::Primitive, name, false, false);
    if (!group) {
        return;
    }
    // The index in outputPolygons is used as the primitive number, so primitives must be created
    // in that order.
    for (size_t i = 0; i < s.outputPolygons.size(); ++i) {
        if (s.outputPolygons[i].kind == kind) {
            group->add(static_cast<int64_t>(i));
        }
    }
}

void addOutputGroups(Detail& out, const BevelScratch& s, const OutputGroupNames& names, bool pointBevel) {
    addPolygonKindGroup(out, s, names.pointFilletPolygons, kCornerPatch);
    if (!pointBevel) {
        addPolygonKindGroup(out, s, names.edgeFilletPolygons, kEdgeFillet);
    }
    if (!names.pointFilletEdges.empty()) {
        if (EdgeGroup* group = replaceEdgeGroup(out, names.pointFilletEdges)) {
            addPatchEdges(*group, s);
        }
    }
    if (!names.offsetEdges.empty()) {
        if (EdgeGroup* group = replaceEdgeGroup(out, names.offsetEdges)) {
            addOffsetEdges(*group, s);
        }
    }
    if (!names.offsetPoints.empty()) {
        if (ElementGroup* group = replacePointGroup(out, names.offsetPoints)) {
            for (const int32_t p : s.offsetPointOutput) {
                group->add(p);
            }
        }
    }
    if (!names.mergedPoints.empty()) {
        if (ElementGroup* group = replacePointGroup(out, names.mergedPoints)) {
            for (const BevelCorner& c : s.corners) {
                // A negative mergedPoint means the corner has none.
                if (c.mergedPoint >= 0) {
                    group->add(c.mergedPoint);
                }
            }
        }
    }
}

}  // namespace zv::geo::bevel
