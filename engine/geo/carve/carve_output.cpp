/*
 * Assembles the output geometry of a carve from the plan held in the scratch. It first picks and
 * renumbers the surviving input points, then flattens kept primitives and cut pieces into one
 * vertex list, and only after that resizes the output and fills its attributes, groups, topology
 * and new positions. The steps hand data on through the scratch: the kept flags give the point
 * list and its inverse map, which the vertex numbering, the attribute sources and the edge groups
 * then read. Later steps rely on the lists and counts of earlier ones, so their order matters.
 */
#include "geo/carve/carve_output.h"

#include <cstddef>
#include <span>

#include "core/container_list.h"
#include "core/cook_stop_work.h"
#include "core/interpolation.h"
#include "core/valid_name.h"
#include "geo/carve/carve_sources.h"
#include "geo/groups/carry_edge_groups.h"

namespace zv::geo::carve {
namespace {

void markPrimitivePoints(const Detail& in, int64_t p, TrackedVector<uint8_t>& flags, uint8_t value,
                         const CookStop& stop) {
    const PrimitiveInfo info = in.primitiveInfo(p);
    forEachIndexLooking(info.vertexCount, stop, [&](int64_t i) {
        flags[static_cast<std::size_t>(in.vertexPoint.get(info.start + i, 0))] = value;
    });
}

void keepPoints(const Detail& in, bool keepFreePoints, CarveScratch& s, const CookStop& stop) {
    const auto n = static_cast<std::size_t>(in.pointCount());
    assignLooking(s.pointKept, n, keepFreePoints ? 1 : 0, stop);
    // Flags start at 1 and are cleared for each point that a vertex uses, which leaves 1 on the
    // unused points alone. The records below set their own points again, so a point used only by
    // dropped primitives is not kept.
    if (keepFreePoints) {
        forEachIndexLooking(in.vertexCount(), stop, [&](int64_t v) {
            s.pointKept[static_cast<std::size_t>(in.vertexPoint.get(v, 0))] = 0;
        });
    }
    StopCounter counter(stop, kStopStretch);
    for (const CurveRecord& r : s.curves) {
        // Kept records still have vertexCount 0 here, so the extra 1 lets them count as work too.
        counter.add(r.vertexCount + 1);
        if (r.cut == 0) {
            markPrimitivePoints(in, r.sourcePrimitive, s.pointKept, 1, stop);
            continue;
        }
        forEachIndexLooking(r.vertexCount, stop, [&](int64_t j) {
            // In a cut record firstVertex is still a position in the plan's own vertex lists;
            // numberVertices changes that later.
            const int32_t q = s.curveVertexPoints[static_cast<std::size_t>(r.firstVertex + j)];
            if (q >= 0) {
                s.pointKept[static_cast<std::size_t>(q)] = 1;
            }
        });
    }
    // A dropped point keeps -1. Flags 1, 0, 1 give keptPoints 0, 2 and pointMap 0, -1, 1, so the
    // two lists are inverse to each other and input order is preserved.
    assignLooking(s.pointMap, n, -1, stop);
    s.keptPoints.clear();
    s.keptPoints.reserve(n);
    forEachIndexLooking(static_cast<int64_t>(n), stop, [&](int64_t i) {
        if (s.pointKept[static_cast<std::size_t>(i)]) {
            s.pointMap[static_cast<std::size_t>(i)] = static_cast<int32_t>(s.keptPoints.size());
            s.keptPoints.push_back(static_cast<int32_t>(i));
        }
    });
}

// Must run once per plan and after keepPoints. It overwrites firstVertex of each record with its
// place in the output vertex list, so a second run would read cut pieces from the wrong plan
// entries.
void numberVertices(const Detail& in, CarveScratch& s, const CookStop& stop) {
    const auto kept = static_cast<int32_t>(s.keptPoints.size());
    s.primSources.clear();
    s.vertexSources.clear();
    s.vertexPoints.clear();
    std::size_t total = 0;
    forEachIndexLooking(static_cast<int64_t>(s.curves.size()), stop, [&](int64_t g) {
        const CurveRecord& r = s.curves[static_cast<std::size_t>(g)];
        // The plan leaves vertexCount at 0 for kept primitives, so their size comes from the
        // input.
        total += static_cast<std::size_t>(r.cut != 0 ? r.vertexCount
                                                     : in.primitiveInfo(r.sourcePrimitive).vertexCount);
    });
    s.primSources.reserve(s.curves.size());
    s.vertexSources.reserve(total);
    s.vertexPoints.reserve(total);
    StopCounter counter(stop, kStopStretch);
    for (CurveRecord& r : s.curves) {
        counter.add(r.vertexCount + 1);
        s.primSources.push_back(r.sourcePrimitive);
        const auto first = static_cast<int32_t>(s.vertexPoints.size());
        if (r.cut != 0) {
            forEachIndexLooking(r.vertexCount, stop, [&](int64_t j) {
                const auto k = static_cast<std::size_t>(r.firstVertex + j);
                const int32_t q = s.curveVertexPoints[k];
                s.vertexSources.push_back(s.curveVertexSources[k]);
                // New points are numbered after the kept ones. With 5 kept points, q = -1 gives ~q
                // = 0 and output point 5, and q = -3 gives output point 7.
                s.vertexPoints.push_back(q >= 0 ? s.pointMap[static_cast<std::size_t>(q)] : kept + ~q);
            });
            r.firstVertex = first;
            continue;
        }
        const PrimitiveInfo info = in.primitiveInfo(r.sourcePrimitive);
        r.firstVertex = first;
        r.vertexCount = info.vertexCount;
        forEachIndexLooking(info.vertexCount, stop, [&](int64_t i) {
            const int64_t v = info.start + i;
            s.vertexSources.push_back(singleSource(v));
            // The map cannot yield -1 here, because keepPoints marked the points of every kept
            // primitive.
            s.vertexPoints.push_back(s.pointMap[static_cast<std::size_t>(in.vertexPoint.get(v, 0))]);
        });
    }
}

void retireEdgeGroups(Detail& out) {
    // Counting down keeps the remaining indices valid while groups leave the live list.
    for (std::size_t i = out.edgeGroups.live.size(); i-- > 0;) {
        moveItem(out.edgeGroups.live, i, out.edgeGroups.retired);
    }
}

// Point and vertex groups come out unordered; only elements taken whole
// from one member stay members.
template <class SourceOf>
void carryElementGroups(Detail& out, const Detail& in, AttributeOwner owner, int64_t n, SourceOf sourceOf) {
    const auto o = static_cast<std::size_t>(owner);
    const StringsTable* names = in.strings();
    if (!names) {
        return;
    }
    TrackedString name;
    for (const TrackedPtr<ElementGroup>& item : in.groupTables[o].live) {
        const ElementGroup& from = *item;
        name.clear();
        if (!names->get(from.nameId, name)) {
            continue;
        }
        GroupTable& table = out.groupTables[o];
        table.remove(name);
        // A name still in the table after the removal is skipped, so create is not asked for a
        // duplicate.
        if (!isValidName(name) || table.find(name)) {
            continue;
        }
        ElementGroup* to = table.create(name, owner, n, false, from.internal);
        if (to) {
            interp_detail::fillUnordered(*to, from, n, sourceOf);
        }
    }
}

// Output points past the kept ones are new points on a curve; they get an empty source and so join
// no point group.
struct KeptPointSource {
    const CarveScratch& s;

    ElementSource operator()(int64_t g) const {
        return g < static_cast<int64_t>(s.keptPoints.size())
                   ? singleSource(s.keptPoints[static_cast<std::size_t>(g)])
                   : ElementSource{};
    }
};

// A blended vertex, say with weights 0.25 and 0.75, has no single origin and gets an empty source.
// Only one source of weight exactly 1 passes its memberships on.
struct WholeVertexSource {
    const CarveScratch& s;

    ElementSource operator()(int64_t g) const {
        const ElementSource& v = s.vertexSources[static_cast<std::size_t>(g)];
        return v.count == 1 && v.weights[0] == 1.0f ? v : ElementSource{};
    }
};

// Needs the numbering of numberVertices, since firstVertex is used here as an output vertex index.
// Cut pieces are written open, even when they come from a closed curve.
void writeTopology(Detail& out, const Detail& in, const CarveScratch& s, const CookStop& stop) {
    for (std::size_t v = 0; v < s.vertexPoints.size(); ++v) {
        checkStretch(stop, static_cast<int64_t>(v));
        out.setVertexPoint(static_cast<int64_t>(v), s.vertexPoints[v]);
    }
    for (std::size_t g = 0; g < s.curves.size(); ++g) {
        checkStretch(stop, static_cast<int64_t>(g));
        const CurveRecord& r = s.curves[g];
        const auto p = static_cast<int64_t>(g);
        if (r.cut == 0) {
            out.setPrimitive(p, r.firstVertex, r.vertexCount, r.closed != 0);
            out.copyCurveInfo(p, in, r.sourcePrimitive);
        } else if (r.kind == 0) {
            out.setPrimitive(p, r.firstVertex, r.vertexCount, false);
        } else {
            out.setCurvePrimitive(p, r.kind, r.firstVertex, r.vertexCount, false, r.order,
                                  s.knots.data() + r.firstKnot, r.knotCount);
        }
    }
}

void placeNewPoints(Detail& out, const CarveScratch& s, const CookStop& stop) {
    PageAttribute<float>& positions = out.positions();
    Attribute* pw = out.findAttribute(AttributeOwner::Point, "Pw");
    // A Pw that cannot hold a number is treated as absent.
    if (pw && (pw->storage == Storage::String || pw->tupleSize < 1)) {
        pw = nullptr;
    }
    const auto kept = static_cast<int64_t>(s.keptPoints.size());
    for (std::size_t k = 0; k < s.newPoints.positions.size(); ++k) {
        checkStretch(stop, static_cast<int64_t>(k));
        const std::array<double, 4>& x = s.newPoints.positions[k];
        // Positions are homogeneous: (2, 4, 6) with weight 2 lands at (1, 2, 3). A zero weight
        // divides by 1 instead, while Pw below still receives the stored 0.
        const double w = x[3] != 0.0 ? x[3] : 1.0;
        const int64_t g = kept + static_cast<int64_t>(k);
        for (int32_t c = 0; c < 3; ++c) {
            const auto value = static_cast<float>(x[static_cast<std::size_t>(c)] / w);
            if (positions.get(g, c) != value) {
                positions.set(g, c, value);
            }
        }
        if (pw) {
            pw->setFromDouble(g, 0, x[3]);
        }
    }
}

}  // namespace

void buildCarveOutput(Detail& out, const Detail& in, bool keepFreePoints, CarveScratch& s,
                      const CookStop& stop) {
    // These two steps change only the scratch, so a stop during them leaves out untouched. A stop
    // later on leaves it partly rebuilt.
    keepPoints(in, keepFreePoints, s, stop);
    numberVertices(in, s, stop);
    retireEdgeGroups(out);
    // The count comes from the sources, while placeNewPoints walks the positions, so the plan must
    // keep both lists equally long.
    const auto pointCount = static_cast<int64_t>(s.keptPoints.size() + s.newPoints.sources.size());
    const auto vertexCount = static_cast<int64_t>(s.vertexPoints.size());
    const auto primCount = static_cast<int64_t>(s.curves.size());
    out.setPointCount(pointCount);
    interpolateAttributes(out, in, AttributeOwner::Point, pointCount, CarvePointSource{in, s});
    out.clearCurves();
    out.setVertexAndPrimitiveCounts(vertexCount, primCount);
    interpolateAttributes(out, in, AttributeOwner::Vertex, vertexCount, CarveVertexSource{s});
    interpolateAttributes(out, in, AttributeOwner::Primitive, primCount, CarvePrimitiveSource{s});
    interpolateGroups(out, in, AttributeOwner::Primitive, primCount, CarvePrimitiveGroupSource{s});
    carryElementGroups(out, in, AttributeOwner::Point, pointCount, KeptPointSource{s});
    carryElementGroups(out, in, AttributeOwner::Vertex, vertexCount, WholeVertexSource{s});
    // Edge groups are rebuilt from the input through pointMap, which is why the copies in out were
    // retired first.
    groups::carryEdgeGroups(out, in, s.pointMap, [](int64_t, int64_t) { return true; });
    stop.check();
    writeTopology(out, in, s, stop);
    stop.check();
    // Comes after the point attributes are interpolated, because it replaces the blended P and Pw
    // of new points with the values computed on the curve.
    placeNewPoints(out, s, stop);
}

}  // namespace zv::geo::carve
