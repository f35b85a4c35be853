#include "geo/fracture/cell_neighbours.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geo/fracture/convex_cell.h"
#include "geo/fracture/key_order.h"

namespace zv::geo::fracture {

namespace {

// Four times the largest squared distance from p to a corner of the cell:
// no site farther than this can cut it.
double reach(const ConvexCell& cell, const double* p) {
    double largest = 0;
    for (const CellPoint& q : cell.points()) {
        const double dx = q.x - p[0];
        const double dy = q.y - p[1];
        const double dz = q.z - p[2];
        largest = std::max(largest, dx * dx + dy * dy + dz * dz);
    }
    return 4 * largest;
}

CutPlane bisector(const double* p, const double* q, int32_t neighbour) {
    const double d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    CutPlane plane{{d[0] / length, d[1] / length, d[2] / length}, 0, neighbour};
    for (int k = 0; k < 3; ++k) {
        plane.offset += plane.normal[k] * 0.5 * (p[k] + q[k]);
    }
    return plane;
}

// The sites of the grid cells at Chebyshev distance r from cell g, as
// (squared distance, site) pairs, without site i, sites at p and sites
// farther than farthest: a cell only shrinks, so these would be skipped.
void gatherShell(const SiteGrid& grid, const double* sites, int64_t i, const int32_t g[3], int32_t r,
                 double tooClose, double farthest, TrackedVector<KeyIndex>& candidates) {
    const int32_t* n = grid.counts;
    const double* p = sites + 3 * i;
    for (int32_t z = std::max(0, g[2] - r); z <= std::min(n[2] - 1, g[2] + r); ++z) {
        for (int32_t y = std::max(0, g[1] - r); y <= std::min(n[1] - 1, g[1] + r); ++y) {
            // Inside the shell's faces only the two ends of the x row count.
            const bool onFace = std::abs(z - g[2]) == r || std::abs(y - g[1]) == r;
            const int32_t step = onFace ? 1 : 2 * r;
            for (int32_t x = g[0] - r; x <= g[0] + r; x += step) {
                if (x < 0 || x >= n[0]) {
                    continue;
                }
                const int64_t bucket = int64_t{n[0]} * (int64_t{n[1]} * z + y) + x;
                const int32_t end = grid.cellStarts[static_cast<size_t>(bucket + 1)];
                for (int32_t e = grid.cellStarts[static_cast<size_t>(bucket)]; e < end; ++e) {
                    const int32_t j = grid.siteIndices[static_cast<size_t>(e)];
                    if (j == i) {
                        continue;
                    }
                    const double* q = sites + 3 * static_cast<int64_t>(j);
                    const double dx = q[0] - p[0];
                    const double dy = q[1] - p[1];
                    const double dz = q[2] - p[2];
                    const double d2 = dx * dx + dy * dy + dz * dz;
                    if (!(d2 <= tooClose) && !(d2 > farthest)) {
                        candidates.push_back({d2, j});
                    }
                }
            }
        }
    }
}

}  // namespace

void findCellNeighbours(CookBuffers* buffers, const double paddedBox[6], const SiteGrid& grid, double length,
                        int64_t first, int64_t last) {
    const double* sites = buffers->workSites.data();
    const double eps = grid.eps;
    const double tooClose = length * 1e-24 * length;
    ConvexCell cell;
    TrackedVector<KeyIndex> candidates;
    for (int64_t i = first; i < last; ++i) {
        const double* p = sites + 3 * i;
        cell.initBox(paddedBox);
        int32_t g[3];
        for (int k = 0; k < 3; ++k) {
            g[k] = gridCoordinate(grid, k, p[k]);
        }
        // Only a clip that cuts changes the cell and its reach.
        double cellReach = reach(cell, p);
        for (int32_t r = 0;; ++r) {
            candidates.clear();
            gatherShell(grid, sites, i, g, r, tooClose, cellReach + eps, candidates);
            sortKeyIndex(candidates);
            for (const KeyIndex& c : candidates) {
                if (cell.empty()) {
                    break;
                }
                if (c.key > cellReach + eps) {
                    continue;
                }
                if (cell.clip(bisector(p, sites + 3 * static_cast<int64_t>(c.index), c.index), eps)) {
                    cellReach = reach(cell, p);
                }
            }
            if (cell.empty()) {
                break;
            }
            // For r = 0 without a cell size the product is not a number and
            // the search goes on.
            const double covered = r * grid.smallestCellSize;
            if (covered * covered >= cellReach || r >= grid.largestCount) {
                break;
            }
        }
        TrackedVector<int32_t>& list = buffers->neighbours[static_cast<size_t>(i)];
        for (const CellFace& face : cell.faces()) {
            if (face.neighbour >= 0) {
                list.push_back(face.neighbour);
            }
        }
    }
}

}  // namespace zv::geo::fracture
