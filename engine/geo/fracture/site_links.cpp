/*
 * Turns the edges of primitives into neighbour lists, entering each link at both of its ends.
 * linkExistingEdges appends without looking for earlier entries, so an edge shared by two
 * primitives is listed twice until tidyNeighbourLists sorts the lists and drops the repeats. The
 * lists must already hold one entry per point.
 */
#include "geo/fracture/site_links.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>

namespace zv::geo::fracture {

void linkExistingEdges(const Detail& siteGeo, const double* sites, NeighbourLists& lists) {
    const int64_t primitives = siteGeo.primitiveCount();
    for (int64_t p = 0; p < primitives; ++p) {
        const PrimitiveInfo info = siteGeo.primitiveInfo(p);
        const int32_t m = info.vertexCount;
        if (m < 2) {
            continue;
        }
        // A closed primitive of 4 vertices has 4 edges, the last going from vertex 3 back to 0
        // through the modulo; an open one has 3.
        const int32_t edges = info.closed ? m : m - 1;
        for (int32_t e = 0; e < edges; ++e) {
            const int64_t a = siteGeo.vertexPoint.get(info.start + e, 0);
            const int64_t b = siteGeo.vertexPoint.get(info.start + (e + 1) % m, 0);
            double d2 = 0;
            for (int k = 0; k < 3; ++k) {
                const double d = sites[3 * a + k] - sites[3 * b + k];
                d2 += d * d;
            }
            // Two different points at one position have no bisecting plane between them, so they
            // are not linked.
            if (a != b && d2 > 0) {
                lists[static_cast<size_t>(a)].push_back(static_cast<int32_t>(b));
                lists[static_cast<size_t>(b)].push_back(static_cast<int32_t>(a));
            }
        }
    }
}

void tidyNeighbourLists(NeighbourLists& lists) {
    // Each index belongs to one range only, so the lists are changed without locks.
    tbb::parallel_for(tbb::blocked_range<size_t>(0, lists.size(), 64),
                      [&](const tbb::blocked_range<size_t>& r) {
                          for (size_t i = r.begin(); i != r.end(); ++i) {
                              auto& list = lists[i];
                              std::sort(list.begin(), list.end());
                              list.erase(std::unique(list.begin(), list.end()), list.end());
                          }
                      });
}

}  // namespace zv::geo::fracture
