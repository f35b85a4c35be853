/*
 * Turns the input's closed polygons into index-linked half-edges, numbered like the vertices they
 * start from, and answers which half-edge joins two points. buildBevelMesh runs five passes that
 * hand their results on through the scratch: positions feed the polygon normals, the links made
 * alongside them tell the edge lists where a half-edge ends, and the runs in those lists decide
 * the twins. Vertices outside mesh polygons keep -1 as their polygon, which is how later passes
 * skip them. firstHalfEdge searches the finished edge lists, so the build has to come first.
 */
#include "geo/bevel/bevel_mesh.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <variant>

#include "core/page_attribute.h"

namespace zv::geo::bevel {

namespace {

// Walks P page by page, so the choice between a constant and a stored page is made once per page
// rather than once per point. P has to be a float attribute, and its first three components are
// taken.
void readPositions(const Detail& in, BevelScratch& s) {
    const int64_t count = in.pointCount();
    s.positions.resize(static_cast<size_t>(count));
    const auto& P = std::get<PageAttribute<float>>(in.P()->values);
    const auto t = static_cast<int32_t>(P.tupleSize());
    for (int64_t b = 0; b < count;) {
        // The end is the start of the next page or the point count, whichever comes first, so a
        // partly filled last page is not read beyond its points.
        const int64_t e = std::min(count, (b & ~kPageMask) + kPageSize);
        const PageSlot& slot = P.slot(b >> kPageShift);
        if (isConstantSlot(slot)) {
            const math::Vec3d c{PageAttribute<float>::constantComponent(slot, 0, t),
                                PageAttribute<float>::constantComponent(slot, 1, t),
                                PageAttribute<float>::constantComponent(slot, 2, t)};
            std::fill(s.positions.begin() + b, s.positions.begin() + e, c);
        } else {
            const float* values = PageAttribute<float>::pageValues(slot);
            for (int64_t p = b; p < e; ++p) {
                const float* v = values + (p & kPageMask) * t;
                s.positions[static_cast<size_t>(p)] = {v[0], v[1], v[2]};
            }
        }
        b = e;
    }
}

// A primitive that fails this test keeps the -1 links and the zero normal that linkPolygons filled
// in.
bool isMeshPolygon(const Detail& in, int64_t prim, const PrimitiveInfo& info) {
    return info.closed && info.vertexCount >= 3 && in.primitiveKind(prim) == 0;
}

void linkPolygon(const Detail& in, int64_t prim, BevelScratch& s) {
    const PrimitiveInfo info = in.primitiveInfo(prim);
    if (!isMeshPolygon(in, prim, info)) {
        return;
    }
    const auto first = static_cast<int32_t>(info.start);
    math::Vec3d sum{};
    for (int32_t k = 0; k < info.vertexCount; ++k) {
        const int32_t v = first + k;
        // The last vertex links back to the first: with a start of 8 and 3 vertices the next links
        // run 8 to 9, 9 to 10 and 10 to 8.
        const int32_t w = k == info.vertexCount - 1 ? first : v + 1;
        s.halfEdgePrim[static_cast<size_t>(v)] = static_cast<int32_t>(prim);
        s.nextHalfEdge[static_cast<size_t>(v)] = w;
        s.prevHalfEdge[static_cast<size_t>(w)] = v;
        const math::Vec3d& a = s.positions[static_cast<size_t>(in.vertexPoint.get(v, 0))];
        const math::Vec3d& b = s.positions[static_cast<size_t>(in.vertexPoint.get(w, 0))];
        // Adds Newell's terms for the edge from a to b. For the unit square (0,0), (1,0), (1,1),
        // (0,1) only the top edge contributes to z, with (1 - 0) * (1 + 1) = 2, and the negative
        // factor below turns the sum into (0, 0, -1).
        sum += {(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)};
    }
    const double l2 = math::lengthSquared(sum);
    // A polygon without area keeps its zero normal instead of dividing by zero, so users of the
    // normals must cope with zero length.
    if (l2 > 0) {
        s.polygonNormals[static_cast<size_t>(prim)] = sum * (-1.0 / std::sqrt(l2));
    }
}

void linkPolygons(const Detail& in, BevelScratch& s) {
    const auto vertices = static_cast<size_t>(in.vertexCount());
    s.halfEdgePrim.assign(vertices, -1);
    s.nextHalfEdge.assign(vertices, -1);
    s.prevHalfEdge.assign(vertices, -1);
    s.polygonNormals.assign(static_cast<size_t>(in.primitiveCount()), math::Vec3d{});
    // Each polygon writes only its own half-edges and normal.
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, in.primitiveCount(), 4096),
                      [&](const tbb::blocked_range<int64_t>& r) {
                          for (int64_t prim = r.begin(); prim < r.end(); ++prim) {
                              linkPolygon(in, prim, s);
                          }
                      });
}

// Files every mesh half-edge of non-zero length under its edge's lower point,
// each list ordered by the other point and then by half-edge, so that an
// edge's half-edges lie together in the order they are numbered.
void fileEdges(const Detail& in, BevelScratch& s) {
    const auto points = static_cast<size_t>(in.pointCount());
    const int64_t vertices = in.vertexCount();
    s.halfEdgeBroken.assign(static_cast<size_t>(vertices), 0);
    // The extra entry lets the list of point p run from edgeStart[p] to edgeStart[p + 1] with no
    // special case for the last point.
    s.edgeStart.assign(points + 1, 0);
    const auto forEachHalfEdge = [&](auto&& body) {
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, vertices, 8192),
                          [&](const tbb::blocked_range<int64_t>& r) {
                              for (int64_t v = r.begin(); v < r.end(); ++v) {
                                  const auto i = static_cast<size_t>(v);
                                  if (s.halfEdgePrim[i] < 0) {
                                      continue;
                                  }
                                  const int64_t p = in.vertexPoint.get(v, 0);
                                  const int64_t q = in.vertexPoint.get(s.nextHalfEdge[i], 0);
                                  body(i, p, q);
                              }
                          });
    };
    forEachHalfEdge([&](size_t i, int64_t p, int64_t q) {
        if (p == q) {
            // An edge from a point to itself joins no two points, so it is marked here and left
            // out of the lists. The fill below must apply the same test, or it would not match the
            // room counted.
            s.halfEdgeBroken[i] = 1;
        } else {
            // Counts go one place up so that the running sum turns them into starts: counts 2, 0,
            // 3 become 0, 2, 2, 5. Several tasks may count for one point, hence the atomic add;
            // relaxed order is enough because the counts are read only after the loop has joined.
            std::atomic_ref<int32_t>(s.edgeStart[static_cast<size_t>(std::min(p, q)) + 1])
                .fetch_add(1, std::memory_order_relaxed);
        }
    });
    for (size_t p = 0; p < points; ++p) {
        s.edgeStart[p + 1] += s.edgeStart[p];
    }
    s.edgeEntries.resize(static_cast<size_t>(s.edgeStart[points]));
    TrackedVector<int32_t>& cursor = s.pointCursor;
    // The fill advances these copies, while edgeStart must keep the list bounds.
    cursor.assign(s.edgeStart.begin(), s.edgeStart.end() - 1);
    forEachHalfEdge([&](size_t i, int64_t p, int64_t q) {
        if (p != q) {
            // Each half-edge gets a slot of its own, but which one depends on thread timing until
            // the lists are sorted.
            const int32_t slot = std::atomic_ref<int32_t>(cursor[static_cast<size_t>(std::min(p, q))])
                                     .fetch_add(1, std::memory_order_relaxed);
            s.edgeEntries[static_cast<size_t>(slot)] = {static_cast<int32_t>(std::max(p, q)),
                                                        static_cast<int32_t>(i)};
        }
    });
    // The sort makes the result repeatable, and it gives pairHalfEdges its runs and firstHalfEdge
    // its binary search.
    tbb::parallel_for(tbb::blocked_range<size_t>(0, points, 4096), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t p = r.begin(); p < r.end(); ++p) {
            std::sort(s.edgeEntries.begin() + s.edgeStart[p], s.edgeEntries.begin() + s.edgeStart[p + 1],
                      [](const EdgeEntry& a, const EdgeEntry& b) {
                          return a.other != b.other ? a.other < b.other : a.halfEdge < b.halfEdge;
                      });
        }
    });
}

// Exactly two oppositely wound half-edges on an edge are twins; with two of
// the same winding or more than two, the edge's first half-edge is broken.
void pairHalfEdges(const Detail& in, BevelScratch& s) {
    s.twinHalfEdge.assign(static_cast<size_t>(in.vertexCount()), -1);
    const auto points = static_cast<size_t>(in.pointCount());
    tbb::parallel_for(tbb::blocked_range<size_t>(0, points, 4096), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t p = r.begin(); p < r.end(); ++p) {
            const auto end = static_cast<size_t>(s.edgeStart[p + 1]);
            // Each round takes one run of entries with the same other point, that is, one edge. A
            // run of one entry keeps twin -1 and is not marked broken.
            for (auto i = static_cast<size_t>(s.edgeStart[p]); i < end;) {
                size_t j = i + 1;
                while (j < end && s.edgeEntries[j].other == s.edgeEntries[i].other) {
                    ++j;
                }
                const int32_t first = s.edgeEntries[i].halfEdge;
                // Falls back to i at the end of the list so that the read stays in range; the
                // value matters only for a run of two.
                const int32_t second = s.edgeEntries[i + 1 < end ? i + 1 : i].halfEdge;
                // Different start points mean opposite winding. On the edge between 3 and 7,
                // half-edges starting at 3 and at 7 become twins, while two that both start at 3
                // mark the first as broken.
                if (j - i == 2 && in.vertexPoint.get(first, 0) != in.vertexPoint.get(second, 0)) {
                    s.twinHalfEdge[static_cast<size_t>(first)] = second;
                    s.twinHalfEdge[static_cast<size_t>(second)] = first;
                } else if (j - i >= 2) {
                    s.halfEdgeBroken[static_cast<size_t>(first)] = 1;
                }
                i = j;
            }
        }
    });
}

// Counts and fills in parallel, then sorts each point's short list, so the
// lists ascend whatever the order of the fill.
void gatherPointHalfEdges(const Detail& in, BevelScratch& s) {
    const auto points = static_cast<size_t>(in.pointCount());
    const auto vertices = static_cast<size_t>(in.vertexCount());
    s.pointHalfEdgeStart.assign(points + 1, 0);
    const auto forEachMeshHalfEdge = [&](auto&& body) {
        tbb::parallel_for(
            tbb::blocked_range<size_t>(0, vertices, 8192), [&](const tbb::blocked_range<size_t>& r) {
                for (size_t v = r.begin(); v < r.end(); ++v) {
                    // Half-edges of zero length are filed here too, unlike in the edge lists.
                    if (s.halfEdgePrim[v] >= 0) {
                        body(v, static_cast<size_t>(in.vertexPoint.get(static_cast<int64_t>(v), 0)));
                    }
                }
            });
    };
    forEachMeshHalfEdge([&](size_t, size_t p) {
        std::atomic_ref<int32_t>(s.pointHalfEdgeStart[p + 1]).fetch_add(1, std::memory_order_relaxed);
    });
    for (size_t p = 0; p < points; ++p) {
        s.pointHalfEdgeStart[p + 1] += s.pointHalfEdgeStart[p];
    }
    s.pointHalfEdges.resize(static_cast<size_t>(s.pointHalfEdgeStart[points]));
    // Borrows the cursor buffer of fileEdges, whose contents are no longer needed by this pass.
    TrackedVector<int32_t>& cursor = s.pointCursor;
    cursor.assign(s.pointHalfEdgeStart.begin(), s.pointHalfEdgeStart.end() - 1);
    forEachMeshHalfEdge([&](size_t v, size_t p) {
        const int32_t slot = std::atomic_ref<int32_t>(cursor[p]).fetch_add(1, std::memory_order_relaxed);
        s.pointHalfEdges[static_cast<size_t>(slot)] = static_cast<int32_t>(v);
    });
    tbb::parallel_for(tbb::blocked_range<size_t>(0, points, 4096), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t p = r.begin(); p < r.end(); ++p) {
            std::sort(s.pointHalfEdges.begin() + s.pointHalfEdgeStart[p],
                      s.pointHalfEdges.begin() + s.pointHalfEdgeStart[p + 1]);
        }
    });
}

}  // namespace

void buildBevelMesh(const Detail& in, BevelScratch& s, const CookStop& stop) {
    readPositions(in, s);
    stop.check();
    linkPolygons(in, s);
    stop.check();
    fileEdges(in, s);
    stop.check();
    pairHalfEdges(in, s);
    stop.check();
    gatherPointHalfEdges(in, s);
}

std::optional<int32_t> firstHalfEdge(const BevelScratch& s, int64_t p, int64_t q) {
    // edgeStart has one entry more than there are points, so with 4 points an index of 4 gives 4 +
    // 1 >= 5 and is refused. An edgeStart that is still empty is refused the same way.
    if (p == q || std::min(p, q) < 0 || static_cast<size_t>(std::max(p, q)) + 1 >= s.edgeStart.size()) {
        return std::nullopt;
    }
    const auto lower = static_cast<size_t>(std::min(p, q));
    const auto other = static_cast<int32_t>(std::max(p, q));
    const auto begin = s.edgeEntries.begin() + s.edgeStart[lower];
    const auto end = s.edgeEntries.begin() + s.edgeStart[lower + 1];
    // Entries with equal other points ascend by half-edge, so the lower bound lands on the lowest
    // number. Edges with a broken half-edge are found as well, since filing does not depend on
    // that mark.
    const auto found = std::lower_bound(begin, end, other,
                                        [](const EdgeEntry& e, int32_t point) { return e.other < point; });
    if (found == end || found->other != other) {
        return std::nullopt;
    }
    return found->halfEdge;
}

}  // namespace zv::geo::bevel
