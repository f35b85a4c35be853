/*
 * Turns the records of the mesh Boolean into output geometry in three steps that must run in
 * order. Primitives of A that took no part are first appended to the same records, so later steps
 * see one list of points, corners and polygons. The reused output is then stripped and sized to
 * those records, and finally its columns are filled from them. A negative part index marks an
 * appended polygon throughout.
 */
#include "geo/boolean/boolean_assembly.h"

#include <cstdint>
#include <string_view>

#include "core/container_list.h"
#include "core/cook_stop_work.h"
#include "core/page_attribute.h"
#include "core/page_slot.h"

namespace zv::geo::boolean {
namespace {

using meshbool::Result;

// A null groupA lets every primitive take part, leaving only the kind, closedness and vertex count
// to decide.
bool passesThrough(const Detail& a, const ElementGroup* groupA, int64_t prim, const PrimitiveInfo& info) {
    if (a.hasCurveData() && a.primitiveKind(prim) != 0) {
        return true;
    }
    if (groupA && !groupA->contains(prim)) {
        return true;
    }
    return !info.closed || info.vertexCount < 3;
}

bool hasName(const StringsTable* names, int32_t id, TrackedString& text) {
    // Cleared first so that a failed lookup can't leave the name of the item before.
    text.clear();
    return names && names->get(id, text);
}

// Keeps, in their order, the live items whose name keep(name) accepts.
template <class T, class Keep>
void retireUnless(OwnedList<T>& live, OwnedList<T>& retired, const StringsTable* names, Keep&& keep) {
    TrackedString name;
    // Runs backwards so that taking out item i doesn't move the items still to be visited. An
    // empty list ends at the first test. Items without a readable name are retired too.
    for (size_t i = live.size(); i-- > 0;) {
        if (!hasName(names, live[i]->nameId, name) || !keep(std::string_view(name))) {
            moveItem(live, i, retired);
        }
    }
}

// Pages may be filled in parallel, so valueOf should depend on i alone and change nothing shared.
template <class T>
void writeColumn(PageAttribute<T>& column, int64_t n, auto&& valueOf) {
    parallelForPages(n, [&](int64_t first, int64_t last) {
        column.writePageRange(first, last, [&](int64_t b, int64_t e, T* values) {
            for (int64_t i = b; i < e; ++i) {
                values[i & kPageMask] = valueOf(i);
            }
        });
    });
}

}  // namespace

void passThroughPrimitives(const Detail& a, const ElementGroup* groupA, BooleanScratch& s,
                           const CookStop& stop) {
    Result& r = s.result;
    // Every point starts unmapped, so even a point that the Boolean also used gets a separate copy
    // here.
    s.aPointMap.assign(static_cast<size_t>(a.pointCount()), -1);
    // std::get throws if P isn't stored as float.
    const auto& positions = std::get<PageAttribute<float>>(a.P()->values);
    for (int64_t prim = 0; prim < a.primitiveCount(); ++prim) {
        checkStretch(stop, prim);
        const PrimitiveInfo info = a.primitiveInfo(prim);
        if (!passesThrough(a, groupA, prim, info)) {
            continue;
        }
        // firstCorner is taken before the corners are pushed, so the polygon's corners must follow
        // at once and without gaps. The -1 is the part index that keeps this polygon out of the
        // rule-based primitive groups.
        r.polygons.push_back({static_cast<int>(r.corners.size()), info.vertexCount, static_cast<int>(prim), 0,
                              -1, static_cast<uint8_t>(info.closed ? 1 : 0), 0});
        for (int32_t j = 0; j < info.vertexCount; ++j) {
            checkStretch(stop, j);
            const int64_t v = info.start + j;
            const int64_t point = a.vertexPoint.get(v, 0);
            int32_t& mapped = s.aPointMap[static_cast<size_t>(point)];
            // The first corner to use a point appends it; later ones reuse the number. With 10
            // points already recorded, the first new point becomes 10 and the next distinct one
            // 11.
            if (mapped < 0) {
                mapped = static_cast<int32_t>(r.points.size());
                Result::Point p{};
                for (int k = 0; k < 3; ++k) {
                    p.position[k] = positions.get(point, k);
                }
                // A single source of weight 1 on side 0, which is A, makes the point an exact
                // copy. It also lets A's edge groups follow it to the output.
                p.sources[0].index[0] = static_cast<int>(point);
                p.sources[0].weight[0] = 1;
                p.sources[0].count = 1;
                r.points.push_back(p);
            }
            Result::Corner corner{mapped, 0, 0, {}};
            corner.sources.index[0] = static_cast<int>(v);
            corner.sources.weight[0] = 1;
            corner.sources.count = 1;
            r.corners.push_back(corner);
        }
    }
}

// Must come before the edge groups are transferred, since it empties that table, and before the
// topology is written, since it sets the counts.
void pruneOutput(Detail& out, const Detail& a, const Detail& b, const Result& r) {
    const StringsTable* names = out.strings();
    constexpr AttributeOwner kOwners[] = {AttributeOwner::Point, AttributeOwner::Vertex,
                                          AttributeOwner::Primitive, AttributeOwner::Detail};
    for (AttributeOwner owner : kOwners) {
        AttributeSet& set = out.attributes(owner);
        retireUnless(set.live, set.retired, names, [&](std::string_view name) {
            // P is kept without asking the inputs because writeTopology writes into it.
            return (owner == AttributeOwner::Point && name == "P") || a.attributes(owner).find(name) ||
                   b.attributes(owner).find(name);
        });
    }
    for (size_t o = 0; o < 3; ++o) {
        GroupTable& table = out.groupTables[o];
        retireUnless(table.live, table.retired, names, [&](std::string_view name) {
            return a.groupTables[o].find(name) || b.groupTables[o].find(name);
        });
    }
    // Edge groups hold pairs of point numbers, which mean nothing once the points are replaced.
    // They are rebuilt from the inputs rather than kept by name.
    EdgeGroupTable& edges = out.edgeGroups;
    while (!edges.live.empty()) {
        moveItem(edges.live, edges.live.size() - 1, edges.retired);
    }
    // Curve data of the previous contents goes here; writeTopology brings back what the
    // passed-through primitives need.
    out.clearCurves();
    out.setPointCount(static_cast<int64_t>(r.points.size()));
    out.setVertexAndPrimitiveCounts(static_cast<int64_t>(r.corners.size()),
                                    static_cast<int64_t>(r.polygons.size()));
}

void writeTopology(Detail& out, const Detail& a, const Result& r, const CookStop& stop) {
    PageAttribute<float>& positions = out.positions();
    parallelForPages(static_cast<int64_t>(r.points.size()), [&](int64_t first, int64_t last) {
        positions.writePageRange(first, last, [&](int64_t b, int64_t e, float* values) {
            for (int64_t i = b; i < e; ++i) {
                const float* p = r.points[static_cast<size_t>(i)].position;
                // Three floats per point, counted from the start of the page.
                float* to = values + 3 * (i & kPageMask);
                to[0] = p[0];
                to[1] = p[1];
                to[2] = p[2];
            }
        });
    });
    // Corners become vertices and polygons become primitives under the same index, so a record's
    // index can serve directly as an output element number.
    writeColumn(out.vertexPoint, static_cast<int64_t>(r.corners.size()),
                [&](int64_t i) { return static_cast<long long>(r.corners[static_cast<size_t>(i)].point); });
    const int64_t prims = static_cast<int64_t>(r.polygons.size());
    auto polygon = [&](int64_t i) -> const Result::Polygon& {
        return r.polygons[static_cast<size_t>(i)];
    };
    writeColumn(out.primStart, prims,
                [&](int64_t i) { return static_cast<long long>(polygon(i).firstCorner); });
    writeColumn(out.primVertexCount, prims,
                [&](int64_t i) { return static_cast<long long>(polygon(i).cornerCount); });
    writeColumn(out.primClosed, prims, [&](int64_t i) { return static_cast<long long>(polygon(i).closed); });
    // Runs after the columns are filled, one primitive at a time. sourcePrim is a number in a,
    // which holds because only primitives of A are passed through.
    for (int64_t i = 0; i < prims; ++i) {
        checkStretch(stop, i);
        if (polygon(i).partIndex < 0) {
            out.copyCurveInfo(i, a, polygon(i).sourcePrim);
        }
    }
}

}  // namespace zv::geo::boolean
