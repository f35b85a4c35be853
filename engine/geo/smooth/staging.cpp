/*
 * Moves attribute values into the flat arrays of a Scratch and carries solved values and normals
 * back. An unknown is a point for point attributes and a cluster of equal vertices for vertex
 * attributes, and the arrays hold its components side by side. On the vertex path
 * buildPointVertexLists comes before clusterVertices, which sets count and elementPoint;
 * copyWeights needs both of these, and readPointValues needs count. The writers with an active
 * test hand over a null row for an inactive unknown, so that its old value stays.
 */
#include "geo/smooth/staging.h"

#include <cmath>
#include <cstdint>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "core/cook_stop_work.h"
#include "geo/smooth/page_loops.h"

namespace zv::geo::smooth {

namespace {

// Runs body for each index on several threads in no fixed order, so a body may write only to slots
// that belong to its own index.
template <class F>
void forRange(int64_t n, F&& body) {
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, n, 1024), [&](const tbb::blocked_range<int64_t>& r) {
        for (int64_t i = r.begin(); i != r.end(); ++i) {
            body(i);
        }
    });
}

bool sameValues(const Scratch& s, int64_t t, int64_t a, int64_t b) {
    for (int64_t c = 0; c < t; ++c) {
        if (!(s.vertexValues[a * t + c] == s.vertexValues[b * t + c])) {
            return false;
        }
    }
    return true;
}

}  // namespace

void readPositions(const Detail& d, Scratch& s) {
    s.positions.resize(3 * d.pointCount());
    readRows(*d.P(), d.pointCount(), 3, s.positions.data(), 3);
}

void readPointWeights(const Attribute& w, int64_t pointCount, Scratch& s) {
    s.pointWeights.assign(pointCount, 0.0);
    readRows(w, pointCount, 1, s.pointWeights.data(), 1);
    forRange(pointCount, [&](int64_t i) {
        const double v = s.pointWeights[i];
        // A comparison with NaN is false, so NaN takes the 0 branch; a test for v < 0 would let it
        // through.
        s.pointWeights[i] = v > 0 ? v : 0.0;
    });
}

void copyWeights(Scratch& s) {
    s.weights.resize(s.count);
    for (int i = 0; i < s.count; ++i) {
        // Clusters that split one point all receive that point's weight.
        s.weights[i] = s.pointWeights[s.elementPoint[i]];
    }
}

void readPointValues(const Attribute& a, Scratch& s) {
    const int64_t t = a.tupleSize;
    s.pointValues.resize(static_cast<size_t>(s.count) * t);
    readRows(a, s.count, t, s.pointValues.data(), t);
}

void writePointValues(Attribute& a, const Scratch& s) {
    const int64_t t = a.tupleSize;
    writeRows(a, s.count, t,
              [&](int64_t i) -> const double* { return s.active[i] ? s.solution.data() + i * t : nullptr; });
}

void buildPointVertexLists(const Detail& d, Scratch& s) {
    const int64_t points = d.pointCount();
    const int64_t vertices = d.vertexCount();
    // Counts go one slot past their point, so that the running sum leaves the start of p at p and
    // its end at p + 1. Three points with 2, 0 and 3 vertices give 0 2 0 3, then 0 2 2 5.
    s.pointVertexStart.assign(points + 1, 0);
    for (int64_t v = 0; v < vertices; ++v) {
        ++s.pointVertexStart[d.vertexPoint.get(v, 0) + 1];
    }
    for (int64_t p = 0; p < points; ++p) {
        s.pointVertexStart[p + 1] += s.pointVertexStart[p];
    }
    s.pointVertices.resize(vertices);
    s.rowFill.assign(points, 0);
    // Walking the vertices in ascending order keeps each point's list ascending, which makes the
    // first vertex of a cluster its lowest. rowFill counts how many are already placed for each
    // point.
    for (int64_t v = 0; v < vertices; ++v) {
        const int64_t p = d.vertexPoint.get(v, 0);
        s.pointVertices[s.pointVertexStart[p] + s.rowFill[p]++] = static_cast<int>(v);
    }
    s.rowFill = {};
}

void clusterVertices(const Detail& d, const Attribute& a, Scratch& s, const CookStop& stop) {
    const int64_t points = d.pointCount();
    const int64_t vertices = d.vertexCount();
    const int64_t t = a.tupleSize;
    s.vertexValues.resize(vertices * t);
    readRows(a, vertices, t, s.vertexValues.data(), t);
    // Clusters of each point, numbered locally: a vertex joins the cluster of
    // the first earlier vertex of its point with equal values.
    s.vertexCluster.assign(vertices, -1);
    s.clusterStart.assign(points + 1, 0);
    // The comparisons are counted: a point on many primitives compares each
    // of its vertices with the ones before.
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, points, 1024),
                      [&](const tbb::blocked_range<int64_t>& r) {
                          // Each chunk of points counts for itself, so the threads share no
                          // counter.
                          StopCounter comparisons(stop, kStepsPerLook);
                          for (int64_t p = r.begin(); p != r.end(); ++p) {
                              int clusters = 0;
                              for (int k = s.pointVertexStart[p]; k < s.pointVertexStart[p + 1]; ++k) {
                                  const int v = s.pointVertices[k];
                                  int j = s.pointVertexStart[p];
                                  // The search stops at the first equal vertex, whose cluster is
                                  // already set because it comes earlier in the list. Values 5, 7,
                                  // 5 give the local clusters 0, 1, 0.
                                  for (; j < k; ++j) {
                                      const int u = s.pointVertices[j];
                                      if (sameValues(s, t, u, v)) {
                                          s.vertexCluster[v] = s.vertexCluster[u];
                                          break;
                                      }
                                  }
                                  comparisons.add(j - s.pointVertexStart[p]);
                                  if (s.vertexCluster[v] < 0) {
                                      s.vertexCluster[v] = clusters++;
                                  }
                              }
                              // Stored one slot ahead for the sum below; each point writes only
                              // its own slot.
                              s.clusterStart[p + 1] = clusters;
                          }
                      });
    // Turns the counts into the first cluster number of each point: 2 and 3 clusters give the
    // starts 0 2 5, so local cluster 1 of the second point becomes 3.
    for (int64_t p = 0; p < points; ++p) {
        s.clusterStart[p + 1] += s.clusterStart[p];
    }
    s.count = s.clusterStart[points];
    s.clusterVertex.assign(s.count, -1);
    s.elementPoint.resize(s.count);
    // The cluster ranges of different points do not overlap, so points can be renumbered in
    // parallel. This must follow the sum, and it may run only once because it shifts vertexCluster
    // in place.
    forRange(points, [&](int64_t p) {
        for (int k = s.pointVertexStart[p]; k < s.pointVertexStart[p + 1]; ++k) {
            const int v = s.pointVertices[k];
            const int cluster = s.vertexCluster[v] + s.clusterStart[p];
            s.vertexCluster[v] = cluster;
            if (s.clusterVertex[cluster] < 0) {
                s.clusterVertex[cluster] = v;
                s.elementPoint[cluster] = static_cast<int>(p);
            }
        }
    });
    s.pointValues.resize(static_cast<size_t>(s.count) * t);
    forRange(s.count, [&](int64_t k) {
        for (int64_t c = 0; c < t; ++c) {
            s.pointValues[k * t + c] = s.vertexValues[s.clusterVertex[k] * t + c];
        }
    });
}

void writeVertexValues(Attribute& a, const Scratch& s) {
    const int64_t t = a.tupleSize;
    writeRows(a, static_cast<int64_t>(s.vertexCluster.size()), t, [&](int64_t v) -> const double* {
        // All vertices of a cluster read the same solution row, so vertices that started out equal
        // stay equal.
        const int k = s.vertexCluster[v];
        return s.active[k] ? s.solution.data() + k * t : nullptr;
    });
}

void writePointNormals(Attribute& n, int64_t pointCount, const Scratch& s) {
    // The flags are looked up by point number, so active must describe point unknowns here.
    writeRows(n, pointCount, 3,
              [&](int64_t i) -> const float* { return s.active[i] ? s.normals.data() + 3 * i : nullptr; });
}

void writeVertexNormals(Attribute& n, int64_t vertexCount, const Scratch& s) {
    // There is no test of active: it is indexed by unknown, not by vertex.
    writeRows(n, vertexCount, 3, [&](int64_t v) -> const float* { return s.normals.data() + 3 * v; });
}

}  // namespace zv::geo::smooth
