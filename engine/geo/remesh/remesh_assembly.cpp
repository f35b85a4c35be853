/*
 * Builds the output geometry from the primitives left alone and the remesher's triangles. Source
 * points and remesher points are first merged into one output numbering, on which all later steps
 * depend. Points the remesher placed on source edges are then collected as splits and inserted
 * into the kept primitives bordering them, so both sides use the same points. Kept primitives and
 * their vertices come first in the output, the triangles after them. The plan is held in a Layout
 * and in Scratch, and output is replaced only when the plan is complete.
 */
#include "geo/remesh/remesh_assembly.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "core/index_at.h"
#include "geo/normals/normals.h"
#include "geo/remesh/remesh_edge_groups.h"
#include "geo/remesh/remesh_kernels.h"
#include "geo/remesh/remesh_layout.h"
#include "geo/remesh/remesh_transfer.h"

namespace zv::geo::remesh {

namespace {

// The smaller index goes into the upper half, so both directions give the same key: 7 to 3 and 3
// to 7 both become 3 in the upper 32 bits and 7 in the lower. The indices must not be negative and
// must fit 32 bits.
uint64_t edgeKey(int64_t a, int64_t b) {
    return (static_cast<uint64_t>(std::min(a, b)) << 32) | static_cast<uint64_t>(std::max(a, b));
}

// A point is kept when a primitive that is not remeshed uses it, or when no primitive uses it at
// all, so loose points survive. A point used by remeshed primitives alone stays unmarked.
void markKeptPoints(const Detail& source, const Scratch& s, Layout& layout) {
    const int64_t points = source.pointCount();
    layout.keptPoints.assign(at(points), 0);
    TrackedVector<uint8_t> used(at(points), 0);
    for (int64_t p = 0; p < source.primitiveCount(); ++p) {
        const PrimitiveInfo info = source.primitiveInfo(p);
        for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
            const auto point = at(source.vertexPoint.get(v, 0));
            used[point] = 1;
            if (!s.selectedPrims[at(p)]) {
                layout.keptPoints[point] = 1;
            }
        }
    }
    for (size_t p = 0; p < used.size(); ++p) {
        layout.keptPoints[p] = layout.keptPoints[p] || !used[p];
    }
}

// Assigns output numbers in three stretches: input points in their old order, then the detached
// copies, then the points the remesher added. Each number is the position in s.outputPointSource,
// where r >= 0 names a remesher point and ~p a source point.
void numberPoints(Scratch& s, Layout& layout) {
    const auto inputPoints = static_cast<int32_t>(s.sourcePoint.size());
    const TrackedVector<Remesher::Point>& points = s.remesher.points;
    s.outputPointOfSourcePoint.assign(s.sourcePoint.size(), -1);
    s.outputPointOfRemesherPoint.assign(points.size(), -1);
    TrackedVector<int32_t> remesherPointOfInputPoint(s.sourcePoint.size(), -1);
    for (size_t r = 0; r < points.size(); ++r) {
        // A workIndex inside the input range ties the remesher point to that input point; larger
        // ones belong to points added later.
        if (points[r].workIndex >= 0 && points[r].workIndex < inputPoints) {
            remesherPointOfInputPoint[at(points[r].workIndex)] = static_cast<int32_t>(r);
        }
    }
    TrackedVector<int32_t>& sources = s.outputPointSource;
    sources.clear();
    sources.reserve(s.sourcePoint.size() + points.size());
    auto next = [&] {
        return static_cast<int32_t>(sources.size());
    };
    for (int32_t p = 0; p < inputPoints; ++p) {
        const int32_t r = remesherPointOfInputPoint[at(p)];
        // An input point disappears when nothing kept needs it and the remesher has no point for
        // it either. Its output number stays -1.
        if (!layout.keptPoints[at(p)] && r < 0) {
            continue;
        }
        s.outputPointOfSourcePoint[at(p)] = next();
        if (r >= 0) {
            // Both maps must read next() before the push, so that they name the slot about to be
            // filled.
            s.outputPointOfRemesherPoint[at(r)] = next();
            sources.push_back(r);
        } else {
            // The complement keeps source points negative, point 0 included: 0 is stored as -1 and
            // 5 as -6, and applying ~ again gives the index back.
            sources.push_back(~p);
        }
    }
    layout.detachedCopy.clear();
    // When the remeshed part is detached, each point shared with kept primitives gets a second
    // output point. The kept primitives use this copy and the triangles keep the first one.
    if (!s.sharedPoints.empty()) {
        layout.detachedCopy.assign(s.sourcePoint.size(), -1);
        for (int32_t p = 0; p < inputPoints; ++p) {
            if (s.sharedPoints[at(p)]) {
                layout.detachedCopy[at(p)] = next();
                sources.push_back(~p);
            }
        }
    }
    std::unordered_map<uint64_t, int32_t> onEdges;
    onEdges.max_load_factor(1);
    for (size_t r = 0; r < points.size(); ++r) {
        const Remesher::Point& q = points[r];
        if (q.workIndex >= 0 && q.workIndex < inputPoints) {
            continue;
        }
        // An unmoved point that stems from an input point, such as the copy made for a second fan,
        // is welded back onto that point's output number if it has one.
        if (!q.moved && q.sourcePoint >= 0 && q.sourcePoint < inputPoints) {
            const int32_t same = remesherPointOfInputPoint[at(q.sourcePoint)];
            if (same >= 0 && s.outputPointOfRemesherPoint[at(same)] >= 0) {
                s.outputPointOfRemesherPoint[r] = s.outputPointOfRemesherPoint[at(same)];
                continue;
            }
        }
        // Points on the same segment at a bit-identical parameter get the same key and so share
        // one output point, which joins the two sides of an edge again.
        if (q.segmentStart >= 0) {
            const uint64_t key = static_cast<uint64_t>(q.segmentStart) * 0x9E3779B97F4A7C15ULL ^
                                 (static_cast<uint64_t>(static_cast<uint32_t>(q.segmentEnd)) << 32) ^
                                 std::bit_cast<uint32_t>(q.segmentT);
            // The number stored here is the one assigned below, since nothing is pushed in between
            // when the key is new.
            const auto [it, inserted] = onEdges.try_emplace(key, next());
            if (!inserted) {
                s.outputPointOfRemesherPoint[r] = it->second;
                continue;
            }
        }
        s.outputPointOfRemesherPoint[r] = next();
        sources.push_back(static_cast<int32_t>(r));
    }
}

// Lists the output points that lie inside source edges, sorted by edge and then along it. The list
// stays empty when the parts are detached or no primitive is kept, as there is nothing to stitch
// then.
TrackedVector<EdgeSplit> listEdgeSplits(const Scratch& s, const Layout& layout) {
    TrackedVector<EdgeSplit> splits;
    const auto inputPoints = static_cast<int32_t>(s.sourcePoint.size());
    const TrackedVector<Remesher::Point>& points = s.remesher.points;
    const bool kept = std::find(s.selectedPrims.begin(), s.selectedPrims.end(), 0) != s.selectedPrims.end();
    if (!layout.detachedCopy.empty() || !kept || points.empty()) {
        return splits;
    }
    for (size_t r = 0; r < points.size(); ++r) {
        const Remesher::Point& q = points[r];
        if (q.segmentStart < 0 || q.segmentStart >= inputPoints || q.segmentEnd < 0 ||
            q.segmentEnd >= inputPoints) {
            continue;
        }
        const int64_t a = s.sourcePoint[at(q.segmentStart)];
        const int64_t b = s.sourcePoint[at(q.segmentEnd)];
        // The parameter is stored as measured from the lower-numbered end. For a segment from 9 to
        // 4 at 0.25 it becomes 0.75, counted from 4.
        splits.push_back(
            {edgeKey(a, b), a <= b ? q.segmentT : 1.0f - q.segmentT, s.outputPointOfRemesherPoint[r]});
    }
    std::sort(splits.begin(), splits.end(), [](const EdgeSplit& x, const EdgeSplit& y) {
        if (x.key != y.key) {
            return x.key < y.key;
        }
        return x.t != y.t ? x.t < y.t : x.outputPoint < y.outputPoint;
    });
    // Welded remesher points produce the same entry more than once. One must remain, or a kept
    // primitive would get the same point twice in a row.
    const auto last = std::unique(splits.begin(), splits.end(), [](const EdgeSplit& x, const EdgeSplit& y) {
        return x.key == y.key && x.outputPoint == y.outputPoint;
    });
    splits.erase(last, splits.end());
    return splits;
}

// Appends the splits of edge p to q in the direction the primitive runs. They are stored from the
// lower end, so a primitive running 7 to 3 over splits at 0.25 and 0.5 takes them backwards, as
// 0.5 and then 0.75. The binary searches need the order made by listEdgeSplits.
void insertSplits(const TrackedVector<EdgeSplit>& splits, int32_t vertex, int32_t nextVertex, int64_t p,
                  int64_t q, Layout& layout) {
    const uint64_t key = edgeKey(p, q);
    const auto lo = std::lower_bound(splits.begin(), splits.end(), key,
                                     [](const EdgeSplit& e, uint64_t k) { return e.key < k; });
    const auto hi =
        std::upper_bound(lo, splits.end(), key, [](uint64_t k, const EdgeSplit& e) { return k < e.key; });
    if (p < q) {
        for (auto it = lo; it != hi; ++it) {
            layout.keptVertices.push_back({vertex, nextVertex, it->t, it->outputPoint});
        }
    } else {
        for (auto it = hi; it != lo;) {
            --it;
            layout.keptVertices.push_back({vertex, nextVertex, 1.0f - it->t, it->outputPoint});
        }
    }
}

void listKeptPrimitives(const Detail& source, const Scratch& s, const TrackedVector<EdgeSplit>& splits,
                        Layout& layout) {
    layout.keptPrims.clear();
    layout.keptVertices.clear();
    for (int64_t prim = 0; prim < source.primitiveCount(); ++prim) {
        if (s.selectedPrims[at(prim)]) {
            continue;
        }
        const PrimitiveInfo info = source.primitiveInfo(prim);
        const auto first = static_cast<int32_t>(layout.keptVertices.size());
        // Splits are inserted only into primitives of kind 0, the same kind that can be selected
        // for remeshing; others keep their vertices as they are.
        const bool stitch = !splits.empty() && source.primitiveKind(prim) == 0;
        for (int32_t k = 0; k < info.vertexCount; ++k) {
            const int64_t v = info.start + k;
            const int64_t p = source.vertexPoint.get(v, 0);
            const bool copied = !layout.detachedCopy.empty() && layout.detachedCopy[at(p)] >= 0;
            const int32_t out = copied ? layout.detachedCopy[at(p)] : s.outputPointOfSourcePoint[at(p)];
            // A next vertex of -1 marks a vertex taken over unchanged, unlike an inserted one,
            // which lies at t between two source vertices.
            layout.keptVertices.push_back({static_cast<int32_t>(v), -1, 0, out});
            const bool wraps = k + 1 == info.vertexCount;
            // An open primitive has no edge from its last vertex back to the first, so nothing is
            // inserted there.
            if (!stitch || (wraps && !info.closed)) {
                continue;
            }
            const int64_t w = wraps ? info.start : v + 1;
            insertSplits(splits, static_cast<int32_t>(v), static_cast<int32_t>(w), p,
                         source.vertexPoint.get(w, 0), layout);
        }
        // The count includes inserted vertices: a quad with two splits on its edges is recorded
        // with six.
        layout.keptPrims.push_back(
            {static_cast<int32_t>(prim), first, static_cast<int32_t>(layout.keptVertices.size()) - first});
    }
}

void writeKeptTopology(Detail& output, const Detail& source, const Layout& layout) {
    for (size_t k = 0; k < layout.keptPrims.size(); ++k) {
        const KeptPrimitive& kp = layout.keptPrims[k];
        const auto p = static_cast<int64_t>(k);
        output.setPrimitive(p, kp.firstVertex, kp.vertexCount,
                            source.primitiveInfo(kp.sourcePrimitive).closed);
        output.copyCurveInfo(p, source, kp.sourcePrimitive);
    }
    for (size_t v = 0; v < layout.keptVertices.size(); ++v) {
        output.setVertexPoint(static_cast<int64_t>(v), layout.keptVertices[v].outputPoint);
    }
}

// A numeric "N" of at least three components, or null.
Attribute* normalAttribute(Detail& d, AttributeOwner owner) {
    Attribute* n = d.findAttribute(owner, "N");
    return n && n->storage != Storage::String && n->tupleSize >= 3 ? n : nullptr;
}

// Both passes use the same s.normals buffer, so the point normals must be written out before the
// vertex normals are computed. An attribute that is absent is not created.
void recomputeNormals(Detail& output, Scratch& s) {
    Attribute* pointN = normalAttribute(output, AttributeOwner::Point);
    Attribute* vertexN = normalAttribute(output, AttributeOwner::Vertex);
    if (pointN) {
        normals::computePointNormals(output, normals::kWeightAngle, s.normals, s.normalScratch);
        writeNormals(*pointN, s);
    }
    if (vertexN) {
        normals::computeVertexNormals(output, normals::kWeightAngle, 60.0, s.normals, s.normalScratch);
        writeNormals(*vertexN, s);
    }
}

Attribute* replaceFloatAttribute(Detail& output, AttributeOwner owner, const TrackedString& name) {
    // Removing the old attribute first means a carried one of the same name with another type or
    // size can't remain in its place.
    output.attributes(owner).remove(name);
    const double zero = 0;
    return output.addAttribute(owner, name, Storage::Float, 1, 0, &zero);
}

}  // namespace

void assembleOutput(const Detail& source, const OutputOptions& options, Scratch& s, Detail& output) {
    const CookStop& stop = options.stop;
    Layout layout;
    stop.check();
    markKeptPoints(source, s, layout);
    numberPoints(s, layout);
    stop.check();
    const TrackedVector<EdgeSplit> splits = listEdgeSplits(s, layout);
    stop.check();
    listKeptPrimitives(source, s, splits, layout);
    stop.check();
    // Equal keys are neighbours in the sorted splits, so comparing with the last one is enough to
    // drop repeats. The result stays sorted, as the binary search in the edge group pass requires.
    for (const EdgeSplit& e : splits) {
        if (layout.splitEdges.empty() || layout.splitEdges.back() != e.key) {
            layout.splitEdges.push_back(e.key);
        }
    }

    // The last step that is given the stop. It comes before output is touched, so an interruption
    // leaves the old output in place.
    findNearestTriangles(source, s, stop);
    const auto triangles = static_cast<int64_t>(s.remesher.triangles.size() / 3);
    // Starts from an empty detail that keeps the output's own strings table.
    output = Detail(output.strings());
    output.setPointCount(static_cast<int64_t>(s.outputPointSource.size()));
    output.setVertexAndPrimitiveCounts(layout.keptVertexCount() + 3 * triangles,
                                       layout.keptPrimCount() + triangles);
    writeKeptTopology(output, source, layout);
    writeTriangles(output, layout.keptPrimCount(), layout.keptVertexCount(), s);
    writePositions(output, source, s);
    transferRemeshedValues(output, source, RemeshSources(s, layout));
    carryEdgeGroups(output, source, layout, s);
    // Comes after the carried groups, because it replaces one of the same name.
    if (!options.hardEdgesGroup.empty()) {
        writeHardEdgeGroup(output, options.hardEdgesGroup, s);
    }
    // The name P is refused, since replacing that attribute would throw away the positions just
    // written.
    if (!options.meshSizeAttribute.empty() && options.meshSizeAttribute != "P") {
        Attribute* size = replaceFloatAttribute(output, AttributeOwner::Point, options.meshSizeAttribute);
        if (size && options.adaptiveSizes) {
            writeMeshSizes(*size, s);
        }
    }
    if (!options.meshQualityAttribute.empty()) {
        Attribute* quality =
            replaceFloatAttribute(output, AttributeOwner::Primitive, options.meshQualityAttribute);
        if (quality) {
            writeMeshQuality(*quality, layout.keptPrimCount(), s);
        }
    }
    // The writers above read the remesher's points and triangles, so its working state is given up
    // only after them.
    s.remesher.releaseWork();
    // Done last, because the new normals overwrite the N values transferred from the source and
    // need the finished positions and topology.
    if (options.recomputeNormals) {
        recomputeNormals(output, s);
    }
}

}  // namespace zv::geo::remesh
