/*
 * Moves selected points to their nodes on a regular grid and groups those that share a node. The
 * scratch carries the work: one pass fills gridPositions, gridPoints and the snapped flags, a sort
 * of gridPoints brings equal nodes together, and neighbours in that order are joined. Output is
 * written only after all queries are read, so both may be the same attribute. The clusters are
 * built last, from the joins.
 */
#include "geo/cleanup/grid_snap.h"

#include <algorithm>
#include <cmath>

#include "core/cook_stop_work.h"
#include "geo/cleanup/fuse_clusters.h"

namespace zv::geo::cleanup {

namespace {

float roundGrid(float u, int32_t rounding) {
    switch (rounding) {
        case kRoundDown:
            return std::floor(u);
        case kRoundUp:
            return std::ceil(u);
        default:
            // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
            return std::floor(u + 0.5f);
    }
}

// The tolerance decides after rounding: with spacing 1, offset 0 and tolerance 0.5, kRoundDown
// takes 0.9 to 0, which is too far, so the point stays unlisted. s.snapped must already have an
// entry for p.
void gridSnapPoint(FuseScratch& s, const GridSettings& grid, const Attribute& positions, int32_t p) {
    std::array<double, 3> x{};
    std::array<double, 3> snapped{};
    double sum = 0.0;
    for (size_t k = 0; k < 3; ++k) {
        x[k] = static_cast<int64_t>(k) < positions.tupleSize
                   ? positions.getAsDouble(p, static_cast<int64_t>(k))
                   : 0.0;
        // Equal rounded steps give the same float node, so the exact comparisons after the sort
        // can find shared nodes.
        const auto spacing = static_cast<float>(grid.spacing[k]);
        const auto offset = static_cast<float>(grid.offset[k]);
        const float u = (static_cast<float>(x[k]) - offset) / spacing;
        snapped[k] = static_cast<double>(roundGrid(u, grid.rounding) * spacing + offset);
        sum += (x[k] - snapped[k]) * (x[k] - snapped[k]);
    }
    // A NaN distance (non-finite coordinates) never snaps, so every snapped
    // position can be ordered.
    if (!(std::sqrt(sum) <= grid.tolerance)) {
        return;
    }
    for (size_t k = 0; k < 3; ++k) {
        s.gridPositions[3 * static_cast<size_t>(p) + k] = snapped[k];
    }
    s.gridPoints.push_back(p);
    s.snapped[static_cast<size_t>(p)] = 1;
}

}  // namespace

bool GridSettings::valid() const {
    return std::all_of(spacing.begin(), spacing.end(), [](double h) { return std::isfinite(h) && h > 0; });
}

void gridSnapPoints(FuseScratch& s, const GridSettings& grid, const Attribute& queryPositions,
                    Attribute* outputPositions, int32_t n, const CookStop& stop) {
    s.gridPositions.assign(3 * static_cast<size_t>(n), 0.0);
    s.gridPoints.clear();
    // Invalid spacing leaves the list empty, so nothing is divided by it and no points are joined.
    if (grid.valid()) {
        for (int32_t p = 0; p < n; ++p) {
            checkStretch(stop, p);
            if (s.querySelection.contains(p)) {
                gridSnapPoint(s, grid, queryPositions, p);
            }
        }
    }
    auto at = [&](int32_t p, size_t k) {
        return s.gridPositions[3 * static_cast<size_t>(p) + k];
    };
    stop.check();
    // The index breaks ties, which makes the order total and repeatable.
    std::sort(s.gridPoints.begin(), s.gridPoints.end(), [&](int32_t a, int32_t b) {
        for (size_t k = 0; k < 3; ++k) {
            if (at(a, k) != at(b, k)) {
                return at(a, k) < at(b, k);
            }
        }
        return a < b;
    });
    stop.check();
    resetUnion(s, n);
    // Points on one node form a run, so joining neighbours links all of it: nodes A A A B need two
    // joins and leave B alone.
    for (size_t i = 1; i < s.gridPoints.size(); ++i) {
        const int32_t a = s.gridPoints[i - 1];
        const int32_t b = s.gridPoints[i];
        if (at(a, 0) == at(b, 0) && at(a, 1) == at(b, 1) && at(a, 2) == at(b, 2)) {
            joinPoints(s, a, b);
        }
    }
    stop.check();
    if (outputPositions) {
        const int64_t components = std::min<int64_t>(outputPositions->tupleSize, 3);
        const auto snapped = static_cast<int64_t>(s.gridPoints.size());
        for (int64_t i = 0; i < snapped; ++i) {
            checkStretch(stop, i);
            const int32_t p = s.gridPoints[static_cast<size_t>(i)];
            for (int64_t k = 0; k < components; ++k) {
                outputPositions->setFromDouble(p, k, at(p, static_cast<size_t>(k)));
            }
        }
    }
    stop.check();
    buildFuseClusters(s, n);
}

}  // namespace zv::geo::cleanup
