/*
 * Turns group patterns into flags on the half-edges or points to bevel. The half-edge mesh with
 * its twins, normals and point lists has to be in the scratch beforehand, since every selection
 * path reads it. The flags are reset, one path is run for the group class, flat edges are then
 * dropped on request, and last the slide edge pattern is parsed. A selected edge has a twin and
 * carries the flag on both half-edges, which later steps rely on.
 */
#include "geo/bevel/bevel_selection.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/edge_selection.h"
#include "core/element_selection.h"
#include "core/group_type_selection.h"
#include "geo/bevel/bevel_mesh.h"

namespace zv::geo::bevel {

namespace {

// Edges without a twin are never bevelled. The flag test keeps an edge that is reached from both
// of its polygons from being listed twice; the lower half-edge stands for it in the list.
void selectEdge(BevelScratch& s, int32_t h) {
    const int32_t t = s.twinHalfEdge[static_cast<size_t>(h)];
    if (t < 0 || s.edgeSelected[static_cast<size_t>(h)]) {
        return;
    }
    s.edgeSelected[static_cast<size_t>(h)] = 1;
    s.edgeSelected[static_cast<size_t>(t)] = 1;
    s.selectedEdgeList.push_back(std::min(h, t));
}

// Every edge of every primitive in the order the blank pattern's edge list
// would hold them, without building that list: a mesh half-edge stands for
// its own edge, any other edge is looked up.
void selectAllEdges(const Detail& in, BevelScratch& s) {
    for (int64_t prim = 0; prim < in.primitiveCount(); ++prim) {
        forEachPrimitiveEdge(in, prim, [&](int64_t v, int64_t w) {
            if (s.halfEdgePrim[static_cast<size_t>(v)] >= 0) {
                selectEdge(s, static_cast<int32_t>(v));
                return true;
            }
            // This primitive is outside the mesh, but a mesh polygon may run between the same two
            // points, so the edge is searched for by its points.
            const std::optional<int32_t> found =
                firstHalfEdge(s, in.vertexPoint.get(v, 0), in.vertexPoint.get(w, 0));
            if (found) {
                selectEdge(s, *found);
            }
            return true;
        });
    }
}

bool selectEdges(const Detail& in, std::string_view group, BevelScratch& s, PatternScratch* patterns,
                 TrackedString* error) {
    if (group.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos) {
        selectAllEdges(in, s);
        return true;
    }
    if (!parseEdgePattern(in, group, s.edgeSelection, error, patterns)) {
        return false;
    }
    const int64_t points = in.pointCount();
    for (const EdgeGroup::Edge& e : s.edgeSelection.edges()) {
        // Edges naming points outside the detail are skipped before the lookup indexes per-point
        // tables with them.
        if (e.a < 0 || e.b < 0 || e.a >= points || e.b >= points) {
            continue;
        }
        const std::optional<int32_t> found = firstHalfEdge(s, e.a, e.b);
        if (!found) {
            continue;
        }
        const int32_t h = *found;
        const int32_t t = s.twinHalfEdge[static_cast<size_t>(h)];
        if (t < 0) {
            continue;
        }
        s.edgeSelected[static_cast<size_t>(h)] = 1;
        s.edgeSelected[static_cast<size_t>(t)] = 1;
        s.selectedEdgeList.push_back(std::min(h, t));
    }
    return true;
}

// Distinct planes among the polygons around point p, up to 3.
int planeCount(const BevelScratch& s, int64_t p, double cosine) {
    // Each normal is compared with the first normal found for every known plane. Counting stops at
    // 3 because the caller only tells apart fewer than 2, exactly 2 and more: a cube's corner
    // gives 3, a point along its edge 2, a point inside a face 1.
    math::Vec3d known[3];
    int count = 0;
    for (int32_t i = s.pointHalfEdgeStart[static_cast<size_t>(p)];
         i < s.pointHalfEdgeStart[static_cast<size_t>(p) + 1]; ++i) {
        const int32_t h = s.pointHalfEdges[static_cast<size_t>(i)];
        const math::Vec3d& n = s.polygonNormals[static_cast<size_t>(s.halfEdgePrim[static_cast<size_t>(h)])];
        const bool onKnown = std::any_of(known, known + count,
                                         [&](const math::Vec3d& k) { return math::dot(k, n) >= cosine; });
        if (!onKnown && count < 3) {
            known[count++] = n;
        }
    }
    return count;
}

bool selectPoints(const Detail& in, const SelectionParms& parms, double cosine, BevelScratch& s,
                  PatternScratch* patterns, TrackedString* error) {
    // The same group object serves point and primitive bevels, so its owner, size and contents are
    // set anew before use.
    ElementGroup& group = s.elementSelection;
    group.owner = AttributeOwner::Point;
    group.setOrdered(false);
    group.resize(in.pointCount());
    group.clear();
    if (parms.group.empty()) {
        group.setRange(0, in.pointCount(), true);
    } else if (!parseElementPattern(in, AttributeOwner::Point, parms.group, group, error, patterns)) {
        return false;
    }
    const bool exclude = parms.ignoreFlatPoints || parms.ignoreInlinePoints;
    for (int64_t p = 0; p < in.pointCount(); ++p) {
        const auto pi = static_cast<size_t>(p);
        // A point that no mesh half-edge leaves has no polygon fan to bevel.
        if (!group.contains(p) || s.pointHalfEdgeStart[pi] >= s.pointHalfEdgeStart[pi + 1]) {
            continue;
        }
        if (exclude) {
            const int planes = planeCount(s, p, cosine);
            // Fewer than 2 planes is a flat point and exactly 2 a point in line with a crease.
            // Ignoring inline points alone therefore still keeps the flat ones.
            if ((parms.ignoreFlatPoints && planes < 2) || (parms.ignoreInlinePoints && planes == 2)) {
                continue;
            }
        }
        s.pointSelected[pi] = 1;
    }
    return true;
}

bool selectPrimitiveBorders(const Detail& in, const SelectionParms& parms, BevelScratch& s,
                            PatternScratch* patterns, TrackedString* error) {
    ElementGroup& group = s.elementSelection;
    group.owner = AttributeOwner::Primitive;
    group.setOrdered(false);
    group.resize(in.primitiveCount());
    group.clear();
    if (parms.group.empty()) {
        group.setRange(0, in.primitiveCount(), true);
    } else if (!parseElementPattern(in, AttributeOwner::Primitive, parms.group, group, error, patterns)) {
        return false;
    }
    for (size_t h = 0; h < s.halfEdgePrim.size(); ++h) {
        const int32_t prim = s.halfEdgePrim[h];
        if (prim < 0 || !group.contains(prim)) {
            continue;
        }
        const int32_t t = s.twinHalfEdge[h];
        // With ignoreSharedEdges, an edge between two primitives of the group is left out: of two
        // adjacent selected quads, only the outer edges that have a twin are taken.
        if (t >= 0 && (!parms.ignoreSharedEdges || !group.contains(s.halfEdgePrim[static_cast<size_t>(t)]))) {
            s.edgeSelected[h] = 1;
            s.edgeSelected[static_cast<size_t>(t)] = 1;
        }
    }
    return true;
}

// Both half-edges of an edge compare the same two normals, so they are cleared together although
// each is visited on its own. The twin is used as an index unchecked, which holds because only
// edges with a twin are ever flagged.
void dropFlatEdges(BevelScratch& s, double cosine) {
    for (size_t h = 0; h < s.edgeSelected.size(); ++h) {
        if (!s.edgeSelected[h]) {
            continue;
        }
        const auto t = static_cast<size_t>(s.twinHalfEdge[h]);
        const math::Vec3d& a = s.polygonNormals[static_cast<size_t>(s.halfEdgePrim[h])];
        const math::Vec3d& b = s.polygonNormals[static_cast<size_t>(s.halfEdgePrim[t])];
        if (math::dot(a, b) >= cosine) {
            s.edgeSelected[h] = 0;
        }
    }
}

}  // namespace

// Type 3 takes the class from the pattern, with a blank one meaning edges. Other values are
// clamped to 0..2, so 7 acts as 2 and -1 as 0. A guessed owner other than points counts as
// primitives.
BevelClass resolveGroupClass(const Detail& in, int32_t groupType, std::string_view pattern) {
    if (groupType != 3) {
        return static_cast<BevelClass>(std::clamp(groupType, 0, 2));
    }
    if (pattern.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos) {
        return BevelClass::Edges;
    }
    bool edges = false;
    const AttributeOwner owner = guessGroupClass(in, pattern, AttributeOwner::Primitive, edges, nullptr);
    if (edges) {
        return BevelClass::Edges;
    }
    return owner == AttributeOwner::Point ? BevelClass::Points : BevelClass::Prims;
}

// Normals whose dot product reaches the result count as flat, so a larger angle gives a lower
// threshold: 60 degrees gives 0.5. Negative and NaN angles give 1, leaving only matching
// directions flat, and angles above 180 act as 180.
double flatCosine(float flatAngle) {
    if (!(flatAngle >= 0)) {
        return 1.0;
    }
    constexpr double kDegree = 0.017453292519943295;
    return std::cos(std::min(double{flatAngle}, 180.0) * kDegree);
}

bool selectBevelElements(const Detail& in, const SelectionParms& parms, BevelScratch& s,
                         PatternScratch* patterns, TrackedString* error) {
    // Both flag arrays are reset whatever the class, so the one this class does not use stays all
    // zero and nothing survives from the last cook.
    s.edgeSelected.assign(static_cast<size_t>(in.vertexCount()), 0);
    s.pointSelected.assign(static_cast<size_t>(in.pointCount()), 0);
    s.selectedEdgeList.clear();
    const double cosine = flatCosine(parms.flatAngle);
    bool ok = true;
    switch (parms.groupClass) {
        case BevelClass::Edges:
            ok = selectEdges(in, parms.group, s, patterns, error);
            break;
        case BevelClass::Points:
            ok = selectPoints(in, parms, cosine, s, patterns, error);
            break;
        case BevelClass::Prims:
            ok = selectPrimitiveBorders(in, parms, s, patterns, error);
            break;
    }
    if (!ok) {
        return false;
    }
    if (parms.ignoreFlatEdges && parms.groupClass != BevelClass::Points) {
        dropFlatEdges(s, cosine);
    }
    // Cleared even when no pattern is parsed, so that the slide edges of an earlier cook do not
    // linger. Sliding::Always skips the pattern altogether.
    s.slideEdgeGroup.clear();
    s.slideEdgeGroup.newDataId();
    if (parms.sliding != Sliding::Always && !parms.slideEdges.empty()) {
        return parseEdgePattern(in, parms.slideEdges, s.slideEdgeGroup, error, patterns);
    }
    return true;
}

}  // namespace zv::geo::bevel
