/*
 * Builds a geometry from selected or reordered elements of another, as laid down in a plan. The
 * output starts as a copy of the input, which brings its attributes and groups along; then the
 * element counts are set and the values are rewritten through maps from output index to input
 * index. Vertex links and primitive records come from the plan, and edge groups are rebuilt with
 * renumbered points. Output and input may be the same object, in which case the work reads from a
 * copy.
 */
#include "core/build_subset.h"

#include <cstdint>
#include <string_view>

#include "core/cook_stop_work.h"
#include "core/interpolation.h"
#include "core/subset_copy.h"

namespace zv::geo {

namespace {

// Small function objects turn an output index into the input index, so that one template serves
// all three owners.
struct PointSources {
    const SubsetPlan& plan;
    int64_t operator()(int64_t i) const { return plan.pointSources[static_cast<std::size_t>(i)]; }
};

struct VertexSources {
    const SubsetPlan& plan;
    int64_t operator()(int64_t i) const { return plan.vertexSources[static_cast<std::size_t>(i)]; }
};

struct PrimitiveSources {
    const SubsetPlan& plan;
    int64_t operator()(int64_t i) const { return plan.primitives[static_cast<std::size_t>(i)].source; }
};

// The mapped element as the one source, of weight one.
template <class Map>
struct SingleSource {
    Map map;
    ElementSource operator()(int64_t i) const {
        ElementSource s;
        const int64_t v = map(i);
        // A negative index means that the element has no source; the result then stays as
        // constructed, without an index or weight being set.
        if (v >= 0) {
            s.indices[0] = v;
            s.weights[0] = 1.0f;
            s.count = 1;
        }
        return s;
    }
};

// Values of the output attributes of owner that match an input attribute by
// name, storage and tuple size, through map.
template <class Map>
void copyAttributes(Detail& output, const Detail& input, AttributeOwner owner, int64_t n, const Map& map) {
    const StringsTable* names = input.strings();
    AttributeSet& set = output.attributes(owner);
    if (!names || !set.strings) {
        return;
    }
    TrackedString name;
    for (const TrackedPtr<Attribute>& item : input.attributes(owner).live) {
        const Attribute& from = *item;
        name.clear();
        if (!names->get(from.nameId, name)) {
            continue;
        }
        // Ids are looked up again by name, because the output set may use another strings table
        // than the input. A name unknown there, or an attribute of another storage or tuple size,
        // is skipped.
        const int32_t id = set.strings->find(name);
        Attribute* to = id == StringsTable::INVALID_HANDLE ? nullptr : set.findById(id);
        if (!to || to->storage != from.storage || to->tupleSize != from.tupleSize) {
            continue;
        }
        if (from.storage == Storage::String && to->strings) {
            for (int32_t s : from.stringIds) {
                // An id takes a reference just once, when it is new to the destination's set. The
                // input's whole set is taken over, whether or not a mapped element uses each
                // string.
                if (to->stringIds.insert(s).second) {
                    to->strings->addRef(s);
                }
            }
        }
        copyAttributeValues(*to, from, n, map);
    }
}

template <class Map>
void carryOwner(Detail& output, const Detail& input, AttributeOwner owner, int64_t n, const Map& map) {
    copyAttributes(output, input, owner, n, map);
    interpolateGroups(output, input, owner, n, SingleSource<Map>{map});
}

void writeVertexPoints(Detail& output, const Detail& input, const SubsetPlan& plan) {
    writeChanged(output.vertexPoint, input.vertexPoint,
                 [&](int64_t i) -> long long { return plan.vertexPoints[static_cast<std::size_t>(i)]; });
}

// Start, count and closed flag live in three separate arrays, each written from the same plan
// record.
void writePolygons(Detail& output, const Detail& input, const SubsetPlan& plan) {
    auto record = [&](int64_t i) -> const SubsetPrimitive& {
        return plan.primitives[static_cast<std::size_t>(i)];
    };
    writeChanged(output.primStart, input.primStart,
                 [&](int64_t i) -> long long { return record(i).firstVertex; });
    writeChanged(output.primVertexCount, input.primVertexCount,
                 [&](int64_t i) -> long long { return record(i).vertexCount; });
    writeChanged(output.primClosed, input.primClosed,
                 [&](int64_t i) -> long long { return record(i).closed ? 1 : 0; });
}

// Primitives one by one; curves keep their kind and order and take the
// plan's knots or their own, appended in output order.
void writeCurves(Detail& output, const Detail& input, const SubsetPlan& plan) {
    for (std::size_t b = 0; b < plan.primitives.size(); ++b) {
        const SubsetPrimitive& r = plan.primitives[b];
        const auto p = static_cast<int64_t>(b);
        // The plan's knots count only with a source that is itself a curve, since kind and order
        // are read from that source.
        if (r.knotStart >= 0 && r.source >= 0 && input.primitiveKind(r.source) != 0) {
            output.setCurvePrimitive(p, input.primitiveKind(r.source), r.firstVertex, r.vertexCount, r.closed,
                                     input.primitiveOrder(r.source), plan.knots.data() + r.knotStart,
                                     r.knotCount);
            continue;
        }
        // The plain primitive is written first and the source's curve data is then added to it. A
        // primitive without a source stays plain.
        output.setPrimitive(p, r.firstVertex, r.vertexCount, r.closed);
        if (r.source >= 0) {
            output.copyCurveInfo(p, input, r.source);
        }
    }
}

// Accepts ASCII letters, digits and underscores without a leading digit: e1 passes, 1e and a-b do
// not.
bool isEdgeGroupName(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) {
        return false;
    }
    for (char ch : name) {
        const bool ok =
            (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Each validly named input edge group, the first of a name only, with its
// edges renumbered through pointMap(point) (-1: dropped); edges to dropped
// points, or whose ends meet, are left out.
template <class PointMap>
void carryEdgeGroups(Detail& output, const Detail& input, const PointMap& pointMap) {
    const StringsTable* names = input.strings();
    if (!names) {
        return;
    }
    TrackedString name;
    // A step is a table insertion; the cook's stop is the current one.
    StopCounter steps(CookStop::current(), kRecordsPerLook);
    for (const TrackedPtr<EdgeGroup>& from : input.edgeGroups.live) {
        name.clear();
        // The search in the output finds groups made earlier in this loop. It relies on the caller
        // having emptied the output's live list, or the groups copied from the input would all
        // count as present.
        if (!names->get(from->nameId(), name) || !isEdgeGroupName(name) || output.edgeGroups.find(name)) {
            continue;
        }
        EdgeGroup* to = output.edgeGroups.create(name, from->internal());
        from->forEachEdge([&](int64_t a, int64_t b) {
            // Counted for every edge visited, so that a long run of dropped edges also advances
            // the stop counter.
            steps.add(1);
            const int64_t ma = pointMap(a);
            const int64_t mb = pointMap(b);
            // Two different points may map to the same one, which would leave an edge from a point
            // to itself.
            if (ma >= 0 && mb >= 0 && ma != mb) {
                to->add(ma, mb);
            }
        });
    }
}

// The point map of an edge group; edge groups do not check their points
// against the point count.
struct EdgePointMap {
    const int32_t* map;
    int64_t count;
    int64_t operator()(int64_t point) const {
        // The range test comes before the table is read. With count 4, point 5 gives -1; a null
        // map leaves points in range unchanged.
        return point < 0 || point >= count ? -1 : map ? map[point] : point;
    }
};

void retireEdgeGroups(EdgeGroupTable& table) {
    // Room for all groups is reserved before the first one moves. The loop leaves emptied pointers
    // in live, which clear then removes.
    table.retired.reserve(table.retired.size() + table.live.size());
    for (TrackedPtr<EdgeGroup>& g : table.live) {
        table.retired.push_back(std::move(g));
    }
    table.live.clear();
}

// Reshaping in place reads from a copy that shares every page: runs
// reshape(copy) and returns true when output is input.
template <class Reshape>
bool fromCopyWhenInPlace(const Detail& output, const Detail& input, Reshape&& reshape) {
    if (&output != &input) {
        return false;
    }
    Detail source(input.strings());
    source = input;
    // The callback calls the reshaping function again with the copy as input; the two objects then
    // differ, so the recursion ends after one level.
    reshape(source);
    return true;
}

}  // namespace

void buildSubset(Detail& output, const Detail& input, const SubsetPlan& plan) {
    if (fromCopyWhenInPlace(output, input,
                            [&](const Detail& source) { buildSubset(output, source, plan); })) {
        return;
    }

    // The copy gives the output the attributes that copyAttributes later looks up by name. The
    // live edge groups still hold input point numbers, so they are retired at once and rebuilt at
    // the end.
    output = input;
    retireEdgeGroups(output.edgeGroups);

    const auto points = static_cast<int64_t>(plan.pointSources.size());
    // The point count is set before the values are carried, so that the output has its final size
    // when they are written.
    output.setPointCount(points);
    carryOwner(output, input, AttributeOwner::Point, points, PointSources{plan});

    const bool curves = input.hasCurveData();
    if (curves) {
        // Curve data copied from the input belongs to the old primitive numbers, so it goes before
        // the counts change; writeCurves enters it anew.
        output.clearCurves();
    }
    const auto vertices = static_cast<int64_t>(plan.vertexSources.size());
    const auto primitives = static_cast<int64_t>(plan.primitives.size());
    output.setVertexAndPrimitiveCounts(vertices, primitives);
    carryOwner(output, input, AttributeOwner::Vertex, vertices, VertexSources{plan});
    carryOwner(output, input, AttributeOwner::Primitive, primitives, PrimitiveSources{plan});

    writeVertexPoints(output, input, plan);
    if (curves) {
        writeCurves(output, input, plan);
    } else {
        writePolygons(output, input, plan);
    }

    carryEdgeGroups(output, input,
                    EdgePointMap{plan.pointMap.data(), static_cast<int64_t>(plan.pointMap.size())});
}

// sources holds one input vertex index for each vertex: with 2, 0, 1 the new vertex 0 takes the
// point and values of old vertex 2. Primitive records and counts stay as copied, so each primitive
// picks up whatever now lies in its vertex range.
void permuteVertices(Detail& output, const Detail& input, const int32_t* sources) {
    if (fromCopyWhenInPlace(output, input,
                            [&](const Detail& source) { permuteVertices(output, source, sources); })) {
        return;
    }
    output = input;
    retireEdgeGroups(output.edgeGroups);
    const int64_t vertices = input.vertexCount();
    const auto map = [sources](int64_t v) -> int64_t {
        return sources[v];
    };
    carryOwner(output, input, AttributeOwner::Vertex, vertices, map);
    writeChanged(output.vertexPoint, input.vertexPoint,
                 [&](int64_t v) -> long long { return input.vertexPoint.get(sources[v], 0); });
    // Points keep their numbers, so the null map passes them through; edges with an end outside
    // the point count are dropped.
    carryEdgeGroups(output, input, EdgePointMap{nullptr, input.pointCount()});
}

void appendWholePrimitive(SubsetPlan& plan, const Detail& input, int64_t prim, const int32_t* pointMap) {
    const PrimitiveInfo info = input.primitiveInfo(prim);
    SubsetPrimitive record;
    record.source = static_cast<int32_t>(prim);
    // Read before the vertices are appended: with 7 vertices in the plan, a four-sided primitive
    // starts at 7 and fills entries 7 to 10.
    record.firstVertex = static_cast<int32_t>(plan.vertexSources.size());
    record.vertexCount = info.vertexCount;
    record.closed = info.closed;
    plan.primitives.push_back(record);
    for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
        plan.vertexSources.push_back(static_cast<int32_t>(v));
        // Grows in step with vertexSources, as both are indexed by output vertex. pointMap must
        // have an entry for every point the primitive uses.
        plan.vertexPoints.push_back(pointMap[input.vertexPoint.get(v, 0)]);
    }
}

}  // namespace zv::geo
