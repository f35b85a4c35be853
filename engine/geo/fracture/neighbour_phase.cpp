/*
 * Runs the neighbour search for all sites in parallel over one shared grid. A box that is unusable
 * or fewer than two sites ends the phase before anything is built, leaving the buffers untouched.
 */
#include "geo/fracture/neighbour_phase.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "geo/fracture/cell_neighbours.h"
#include "geo/fracture/site_grid.h"

namespace zv::geo::fracture {

void padFractureBox(const double box[6], double length, double padded[6]) {
    // The constant term keeps the padding above zero for tiny lengths; a length of 5 widens each
    // side by about 0.05.
    const double pad = 0.01 * length + 1e-9;
    for (int k = 0; k < 3; ++k) {
        padded[k] = box[k] - pad;
        padded[k + 3] = box[k + 3] + pad;
    }
}

bool neighbourSearchApplies(const double box[6], int64_t siteCount) {
    for (int k = 0; k < 3; ++k) {
        // The negated comparison also rejects not-a-number bounds.
        if (!(box[k + 3] >= box[k])) {
            return false;
        }
    }
    return siteCount >= 2;
}

void runNeighbourPhase(CookBuffers& buffers, const double box[6], double length, const CookStop& stop) {
    const int64_t siteCount = static_cast<int64_t>(buffers.workSites.size() / 3);
    if (!neighbourSearchApplies(box, siteCount)) {
        return;
    }
    double padded[6];
    padFractureBox(box, length, padded);
    SiteGrid grid;
    buildSiteGrid(buffers.workSites.data(), siteCount, length, grid);
    CookBuffers* shared = &buffers;
    // The grid is complete before the loop starts, and each range passes its own span of sites.
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, siteCount, 1),
        [&](const tbb::blocked_range<int64_t>& r) {
            findCellNeighbours(shared, padded, grid, length, r.begin(), r.end(), stop);
        },
        tbb::auto_partitioner());
}

}  // namespace zv::geo::fracture
