/*
 * Builds the connectivity the measures walk: the primitive of each vertex, the vertices of each
 * point and the undirected edges of the valid polygons. The three public passes must run in that
 * order, since each reads the tables of the one before. A half-edge is named by its start vertex
 * and runs to the next vertex of its polygon. Parallel passes write in any order, but sorting and
 * lowest-index choices make the finished tables independent of the threads.
 */
#include "geo/measure/measure_topology.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace zv::geo::measure {

void mapVerticesToPrimitives(Context& c) {
    // Vertices that no primitive uses keep -1, and the later passes skip them.
    refill(c.m.vertexPrim, c.V, -1);
    forRange(c.R, 256, [&](int64_t first, int64_t last) {
        for (int64_t r = first; r < last; ++r) {
            const PrimitiveInfo i = c.info(r);
            for (int64_t h = i.start; h < i.start + i.vertexCount; ++h) {
                c.m.vertexPrim[static_cast<size_t>(h)] = static_cast<int32_t>(r);
            }
        }
    });
}

void buildPointVertices(Context& c) {
    MeasureScratch& m = c.m;
    // Counts go one slot to the right of their point, so that adding the offsets later turns the
    // same table into starts, with entry 0 staying zero.
    refill<int64_t>(m.pointVertexStart, c.P + 1, 0);
    forRange(c.V, 4096, [&](int64_t first, int64_t last) {
        for (int64_t h = first; h < last; ++h) {
            if (m.vertexPrim[static_cast<size_t>(h)] >= 0) {
                // Vertices of one point can fall into different ranges, so the increment is
                // atomic. Relaxed order is enough, as the counts are read after the loop has
                // ended.
                std::atomic_ref<int64_t>(m.pointVertexStart[static_cast<size_t>(c.point(h)) + 1])
                    .fetch_add(1, std::memory_order_relaxed);
            }
        }
    });
    const auto count = [&](int64_t p) {
        return m.pointVertexStart[static_cast<size_t>(p) + 1];
    };
    const TrackedVector<int64_t> offsets = blockOffsets(c.P, count);
    m.pointVertexCursor.resize(static_cast<size_t>(c.P));
    // Counts 2, 0, 3 have offsets 0, 2, 2 and become the starts 0, 2, 2, 5. The cursor is a
    // separate copy of each start because the fill below advances it.
    forEachOffset(c.P, offsets, count, [&](int64_t p, int64_t offset) {
        m.pointVertexCursor[static_cast<size_t>(p)] = offset;
        m.pointVertexStart[static_cast<size_t>(p) + 1] += offset;
    });
    m.pointVertices.resize(static_cast<size_t>(m.pointVertexStart.back()));
    forRange(c.V, 4096, [&](int64_t first, int64_t last) {
        for (int64_t h = first; h < last; ++h) {
            if (m.vertexPrim[static_cast<size_t>(h)] >= 0) {
                // fetch_add returns the old cursor, so each vertex gets a slot of its own within
                // its point's span.
                const int64_t slot =
                    std::atomic_ref<int64_t>(m.pointVertexCursor[static_cast<size_t>(c.point(h))])
                        .fetch_add(1, std::memory_order_relaxed);
                m.pointVertices[static_cast<size_t>(slot)] = static_cast<int32_t>(h);
            }
        }
    });
    forRange(c.P, 1024, [&](int64_t first, int64_t last) {
        for (int64_t p = first; p < last; ++p) {
            const auto begin = m.pointVertices.begin() + m.pointVertexStart[static_cast<size_t>(p)];
            const auto end = m.pointVertices.begin() + m.pointVertexStart[static_cast<size_t>(p) + 1];
            // The slots were handed out in thread order; sorting by primitive and then by vertex
            // makes the lists the same on every run.
            std::sort(begin, end, [&](int32_t a, int32_t b) {
                const int32_t pa = m.vertexPrim[static_cast<size_t>(a)];
                const int32_t pb = m.vertexPrim[static_cast<size_t>(b)];
                return pa != pb ? pa < pb : a < b;
            });
        }
    });
}

namespace {

// One record per representative half-edge, in half-edge order.
void numberEdges(Context& c) {
    MeasureScratch& m = c.m;
    const auto isRepresentative = [&](int64_t h) {
        // Relies on halfEdgeEdge still holding half-edge indices, as it does until the last loop
        // of buildEdgeTable. Half-edges without an edge hold -1 and never match.
        return m.halfEdgeEdge[static_cast<size_t>(h)] == h;
    };
    // The predicate counts as 0 or 1, so the offsets number the representatives and the last
    // offset is the number of edges.
    const TrackedVector<int64_t> offsets = blockOffsets(c.V, isRepresentative);
    m.edges.resize(static_cast<size_t>(offsets.back()));
    m.edgeIndexOf.resize(static_cast<size_t>(c.V));
    forEachOffset(c.V, offsets, isRepresentative, [&](int64_t h, int64_t record) {
        if (!isRepresentative(h)) {
            return;
        }
        m.edgeIndexOf[static_cast<size_t>(h)] = static_cast<int32_t>(record);
        const int32_t r = m.vertexPrim[static_cast<size_t>(h)];
        const PrimitiveInfo i = c.info(r);
        const int32_t twin = m.halfEdgeTwin[static_cast<size_t>(h)];
        m.edges[static_cast<size_t>(record)] = {r,
                                                twin >= 0 ? m.vertexPrim[static_cast<size_t>(twin)] : -1,
                                                c.point(h),
                                                c.point(nextVertex(h, i.start, i.vertexCount)),
                                                m.halfEdgeValence[static_cast<size_t>(h)],
                                                static_cast<int32_t>(h)};
    });
}

}  // namespace

void buildEdgeTable(Context& c) {
    MeasureScratch& m = c.m;
    // Valence and twin are written and read at representatives only.
    refill(m.halfEdgeEdge, c.V, -1);
    m.halfEdgeValence.resize(static_cast<size_t>(c.V));
    m.halfEdgeTwin.resize(static_cast<size_t>(c.V));
    // Each edge is handled at its endpoint with the smaller index, so a single range sees all its
    // half-edges and writes their entries without atomics.
    forRange(c.P, 256, [&](int64_t first, int64_t last) {
        TrackedVector<std::pair<int32_t, int32_t>> pairs;
        for (int64_t b = first; b < last; ++b) {
            pairs.clear();
            for (int64_t k = m.pointVertexStart[static_cast<size_t>(b)];
                 k < m.pointVertexStart[static_cast<size_t>(b) + 1]; ++k) {
                const int64_t h = m.pointVertices[static_cast<size_t>(k)];
                const int64_t r = m.vertexPrim[static_cast<size_t>(h)];
                const PrimitiveInfo i = c.info(r);
                if (!c.validPolygon(r, i)) {
                    continue;
                }
                const int64_t next = nextVertex(h, i.start, i.vertexCount);
                const int64_t prev = prevVertex(h, i.start, i.vertexCount);
                // The half-edge leaving b is h and the one arriving is prev, so polygons that run
                // along the edge in either direction are both found. The strict comparison also
                // drops sides whose two ends are the same point.
                if (c.point(next) > b) {
                    pairs.emplace_back(c.point(next), static_cast<int32_t>(h));
                }
                if (c.point(prev) > b) {
                    pairs.emplace_back(c.point(prev), static_cast<int32_t>(prev));
                }
            }
            // Sorting by the other endpoint puts the half-edges of one edge side by side, and then
            // by index puts the lowest first.
            std::sort(pairs.begin(), pairs.end());
            for (size_t run = 0; run < pairs.size();) {
                size_t end = run + 1;
                while (end < pairs.size() && pairs[end].first == pairs[run].first) {
                    ++end;
                }
                // The lowest half-edge represents the edge and the second lowest is its twin. At
                // point 2, the pairs (5, 7), (5, 12), (9, 8) give edge 2-5 with representative 7,
                // twin 12 and valence 2, and edge 2-9 with representative 8 and no twin. On an
                // edge with more than two half-edges, the others show up just in the valence and
                // in halfEdgeEdge.
                const int32_t rep = pairs[run].second;
                m.halfEdgeValence[static_cast<size_t>(rep)] = static_cast<int32_t>(end - run);
                m.halfEdgeTwin[static_cast<size_t>(rep)] = end - run > 1 ? pairs[run + 1].second : -1;
                for (size_t k = run; k < end; ++k) {
                    m.halfEdgeEdge[static_cast<size_t>(pairs[k].second)] = rep;
                }
                run = end;
            }
        }
    });
    numberEdges(c);
    // From here on halfEdgeEdge holds edge record numbers in place of representatives, so
    // numberEdges has to come first.
    forRange(c.V, 4096, [&](int64_t first, int64_t last) {
        for (int64_t h = first; h < last; ++h) {
            int32_t& e = m.halfEdgeEdge[static_cast<size_t>(h)];
            // Half-edges that belong to no edge keep -1; edgeIndexOf is set at representatives
            // alone, which is what e holds here.
            if (e >= 0) {
                e = m.edgeIndexOf[static_cast<size_t>(e)];
            }
        }
    });
}

}  // namespace zv::geo::measure
