/*
 * Recomputes the normals of an extruded output, point "N" first and vertex "N" after it. The face
 * and the curve entry points differ in how they count and list a cluster's seam edges, and both
 * hand these two callables to writeNormals. From the counts it sizes s.cuspList, which the
 * clusters fill in parallel, and the list then enters s.cuspEdges for the vertex normals to read
 * beside the cusp angle. Count and listing have to agree for every cluster, since the counts fix
 * where each one writes.
 */
#include "geo/extrude/extrude_normals.h"

#include <algorithm>
#include <variant>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "core/page_attribute.h"
#include "core/page_values.h"
#include "core/type_info.h"
#include "core/unfilled_vector.h"
#include "geo/extrude/seam_edges.h"
#include "geo/normals/normals.h"

namespace zv::geo::extrude {

namespace {

// Null is accepted, so a findAttribute result can be passed straight in.
bool isUsableNormal(const Attribute* n) {
    return n && n->storage != Storage::String && n->tupleSize == 3;
}

void writePointNormals(Detail& output, CookScratch& s) {
    Attribute* n = output.findAttribute(AttributeOwner::Point, "N");
    if (!isUsableNormal(n)) {
        return;
    }
    // Computed as floats into the scratch, then converted below to the numeric type the attribute
    // stores.
    normals::computePointNormals(output, normals::kWeightAngle, s.normalValues, s.normalScratch);
    const int64_t points = output.pointCount();
    const float* values = s.normalValues.data();
    std::visit(
        [&](auto& store) {
            using T = typename std::decay_t<decltype(store)>::ValueType;
            parallelForPages(points, [&](int64_t first, int64_t last) {
                store.writePageRange(first, last, [&](int64_t b, int64_t e, T* page) {
                    for (int64_t i = 3 * b; i < 3 * e; ++i) {
                        // The page is indexed from its own first point, b & ~kPageMask. Were
                        // kPageMask 1023, a range starting at b = 1030 would write from page[18],
                        // as 3 * 1030 - 3 * 1024 = 18.
                        page[i - 3 * (b & ~kPageMask)] = fromDouble<T>(static_cast<double>(values[i]));
                    }
                });
            });
        },
        n->values);
}

// Negative angles (and NaN) give 0, larger ones than 180 give 180.
double cuspAngleOf(double degrees) {
    // NaN fails the comparison and so takes the 0 branch; std::min alone would let it through.
    return degrees > 0 ? std::min(degrees, 180.0) : 0.0;
}

// Appends the seam edges of every cluster in cluster order, edgesOf(c) of
// them written by forEachEdge(c, fn); the clusters fill their own stretches
// of the list in parallel.
template <class EdgesOf, class ForEachEdge>
void appendCusps(CookScratch& s, EdgesOf&& edgesOf, ForEachEdge&& forEachEdge) {
    const size_t clusters = s.clusters.size();
    UnfilledVector<int64_t> offsets(clusters + 1);
    // Starts at the present end of the list, so a second call appends. With clusters of 4 and 3
    // edges the front call has offsets 0, 4, 7 and the back call 7, 11, 14.
    offsets[0] = static_cast<int64_t>(s.cuspList.size());
    for (size_t c = 0; c < clusters; ++c) {
        offsets[c + 1] = offsets[c] + edgesOf(s.clusters[c]);
    }
    s.cuspList.resize(static_cast<size_t>(offsets[clusters]));
    EdgeGroup::Edge* list = s.cuspList.data();
    tbb::parallel_for(tbb::blocked_range<size_t>(0, clusters, 1024),
                      [&](const tbb::blocked_range<size_t>& r) {
                          for (size_t c = r.begin(); c < r.end(); ++c) {
                              EdgeGroup::Edge* at = list + offsets[c];
                              // Nothing bounds this write, so a cluster that lists more edges than
                              // edgesOf promised would run into the next one's stretch.
                              forEachEdge(s.clusters[c], [&](int64_t a, int64_t b) { *at++ = {a, b}; });
                          }
                      });
}

// forEachEdge(c, front, fn) calls fn(a, b) for the front or the back seam
// edges of cluster c, edgesOf(c) of them on each side.
template <class EdgesOf, class ForEachEdge>
void writeNormals(Detail& output, const NormalSettings& ns, bool frontPoints, CookScratch& s,
                  EdgesOf&& edgesOf, ForEachEdge&& forEachEdge) {
    if (!ns.refresh) {
        return;
    }
    writePointNormals(output, s);
    if (!ns.addVertexNormals && !isUsableNormal(output.findAttribute(AttributeOwner::Vertex, "N"))) {
        return;
    }
    // The group lives on in the scratch, so edges of an earlier cook must go even when no seam is
    // asked for: it is passed on below either way.
    s.cuspEdges.clear();
    s.cuspEdges.newDataId();
    if (ns.addVertexNormals) {
        s.cuspList.clear();
        for (const bool front : {true, false}) {
            // The front seam also needs front points in the output; the back seam depends on its
            // setting alone.
            if (front ? ns.cuspFront && frontPoints : ns.cuspBack) {
                appendCusps(s, edgesOf, [&](const Cluster& c, auto&& fn) { forEachEdge(c, front, fn); });
            }
        }
        s.cuspEdges.addAll(s.cuspList.data(), static_cast<int64_t>(s.cuspList.size()));
    }
    // Asking for float storage here is what lets the std::get below succeed.
    Attribute* n =
        output.changeAttribute(AttributeOwner::Vertex, "N", Storage::Float, 3, kTypeInfoNormal, nullptr);
    normals::computeVertexNormals(output, normals::kWeightAngleFace, cuspAngleOf(ns.cuspAngle), &s.cuspEdges,
                                  std::get<PageAttribute<float>>(n->values), s.normalScratch);
}

}  // namespace

void writeFaceNormals(Detail& output, const NormalSettings& ns, bool frontPoints, int64_t keptPoints,
                      CookScratch& s) {
    writeNormals(
        output, ns, frontPoints, s,
        [&](const Cluster& c) {
            // A closed loop has as many edges as corners, so loops of 4 and 3 corners give 7.
            int64_t edges = 0;
            for (int32_t l = c.firstLoop; l < c.firstLoop + c.loopCount; ++l) {
                edges += s.boundaryLoops[static_cast<size_t>(l)].count;
            }
            return edges;
        },
        [&](const Cluster& c, bool front, auto&& fn) {
            forEachClusterLoopSeamEdge(s, c, keptPoints, front, fn);
        });
}

void writeCurveNormals(Detail& output, const NormalSettings& ns, bool frontPoints, int64_t sourcePoints,
                       CookScratch& s) {
    // An open run of 5 points has 4 edges; the clamp keeps an empty cluster at 0 instead of -1.
    writeNormals(
        output, ns, frontPoints, s, [](const Cluster& c) { return int64_t{std::max(c.pointCount - 1, 0)}; },
        [&](const Cluster& c, bool front, auto&& fn) {
            forEachClusterCurveSeamEdge(s, c, sourcePoints, front, fn);
        });
}

}  // namespace zv::geo::extrude
