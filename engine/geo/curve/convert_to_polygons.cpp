/*
 * Carries out a conversion plan by building a new detail and moving it into the destination.
 * Topology comes first, because it sets the element counts that the attribute and group passes
 * fill. Interpolation then covers all points, after which the new points get their planned
 * positions in place of the blended ones. Edge groups come last and are renumbered through the
 * plan's point map.
 */
#include "geo/curve/convert_to_polygons.h"

#include <string_view>

#include "core/interpolation.h"
#include "geo/curve/convert_plan.h"

namespace zv::geo::curve {

namespace {

// Element i from element i of the source.
struct SameElement {
    ElementSource operator()(int64_t i) const {
        ElementSource s;
        s.indices[0] = i;
        s.weights[0] = 1.0f;
        s.count = 1;
        return s;
    }
};

void writeTopology(Detail& out, const ConversionPlan& plan) {
    // The counts are set before the loops so that the indexed writes below land on existing
    // elements.
    out.setPointCount(static_cast<int64_t>(plan.pointSources.size()));
    out.setVertexAndPrimitiveCounts(static_cast<int64_t>(plan.vertexPoints.size()),
                                    static_cast<int64_t>(plan.primitives.size()));
    for (std::size_t v = 0; v < plan.vertexPoints.size(); ++v) {
        out.setVertexPoint(static_cast<int64_t>(v), plan.vertexPoints[v]);
    }
    for (std::size_t p = 0; p < plan.primitives.size(); ++p) {
        const PlannedPrimitive& r = plan.primitives[p];
        out.setPrimitive(static_cast<int64_t>(p), r.firstVertex, r.vertexCount, r.closed);
    }
}

void carryAttributesAndGroups(Detail& out, const Detail& src, const ConversionPlan& plan) {
    interpolateAttributes(out, src, AttributeOwner::Point, plan.pointSources);
    interpolateAttributes(out, src, AttributeOwner::Vertex, plan.vertexSources);
    // Primitives need no source list because the plan holds one result primitive per source
    // primitive, in the same order.
    interpolateAttributes(out, src, AttributeOwner::Primitive, src.primitiveCount(), SameElement{});
    interpolateAttributes(out, src, AttributeOwner::Detail, 1, SameElement{});
    interpolateGroups(out, src, AttributeOwner::Point, plan.pointSources);
    interpolateGroups(out, src, AttributeOwner::Vertex, plan.vertexSources);
    interpolateGroups(out, src, AttributeOwner::Primitive, src.primitiveCount(), SameElement{});
}

// "P" of the new points from their curve positions, and a weight of 1 in a
// numeric "Pw".
void writeNewPoints(Detail& out, const ConversionPlan& plan) {
    // Has to run after carryAttributesAndGroups, which would otherwise overwrite these values with
    // blends of the source points.
    Attribute* P = out.P();
    Attribute* pw = out.findAttribute(AttributeOwner::Point, "Pw");
    if (pw && pw->storage == Storage::String) {
        pw = nullptr;
    }
    for (std::size_t i = 0; i < plan.newPositions.size(); ++i) {
        // Retained points come first, so with a retainedCount of 3 the first planned position goes
        // to point 3.
        const int64_t q = plan.retainedCount + static_cast<int64_t>(i);
        const math::Vec3d& position = plan.newPositions[i];
        for (int c = 0; c < 3; ++c) {
            P->setFromDouble(q, c, static_cast<float>(position[c]));
        }
        if (pw) {
            pw->setFromDouble(q, 0, 1.0);
        }
    }
}

// Accepts ASCII letters, digits and underscores with no leading digit: "edge_1" passes, "1edge"
// and an empty name do not.
bool isValidGroupName(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) {
        return false;
    }
    for (const char ch : name) {
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
              ch == '_')) {
            return false;
        }
    }
    return true;
}

// Edges between two retained points, renumbered; the others are dropped.
void carryEdgeGroups(Detail& out, const Detail& src, const ConversionPlan& plan) {
    const StringsTable* names = src.strings();
    if (!names) {
        return;
    }
    // Out-of-range point numbers are treated like dropped points, so a stale edge cannot index
    // past the map.
    const auto mapped = [&](int64_t q) -> int64_t {
        return q >= 0 && q < static_cast<int64_t>(plan.pointMap.size())
                   ? plan.pointMap[static_cast<std::size_t>(q)]
                   : -1;
    };
    TrackedString name;
    for (const TrackedPtr<EdgeGroup>& from : src.edgeGroups.live) {
        name.clear();
        // When a name occurs twice, the first group wins and later ones are skipped.
        if (!names->get(from->nameId(), name) || !isValidGroupName(name) || out.edgeGroups.find(name)) {
            continue;
        }
        // Created before its edges are examined, so a group whose edges are all dropped survives
        // as an empty one.
        EdgeGroup* to = out.edgeGroups.create(name, from->internal());
        from->forEachEdge([&](int64_t a, int64_t b) {
            const int64_t ma = mapped(a);
            const int64_t mb = mapped(b);
            if (ma >= 0 && mb >= 0) {
                to->add(ma, mb);
            }
        });
    }
}

}  // namespace

void convertToPolygons(Detail& dst, const Detail& src, const ParameterSource& source, bool closeFlag) {
    ConversionPlan plan;
    planConversion(src, source, closeFlag, plan);
    // Building into a separate detail lets dst and src be the same object, since src is read to
    // the end before dst changes. It also leaves dst untouched if planning throws.
    Detail out(src.strings());
    writeTopology(out, plan);
    carryAttributesAndGroups(out, src, plan);
    writeNewPoints(out, plan);
    carryEdgeGroups(out, src, plan);
    dst = std::move(out);
}

}  // namespace zv::geo::curve
