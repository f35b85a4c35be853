/*
 * Reduces a blended control point to the source vertices that weigh most, while its position is
 * taken unreduced from the blend. Sources and positions are appended together, so the returned
 * index serves both lists.
 */
#include "geo/carve/new_point.h"

#include <cmath>

#include "core/cook_stop_work.h"

namespace zv::geo::carve {
namespace {

bool heavier(double a, double b) {
    const double ma = std::fabs(a);
    const double mb = std::fabs(b);
    return !std::isnan(ma) && (std::isnan(mb) || ma > mb);
}

}  // namespace

int32_t addNewPoint(NewPoints& points, const curve::BlendedCV& cv, int64_t vertexBase, const CookStop& stop) {
    // A count below 0 is read as 0 and gives a point without sources.
    const int32_t n = std::min(std::max(cv.count, 0), curve::kBlendSlots);
    std::array<int32_t, curve::kBlendSlots> order{};
    double sum = 0.0;
    for (int32_t j = 0; j < n; ++j) {
        order[j] = j;
        sum += cv.weights[j];
        for (int32_t i = j; i > 0 && heavier(cv.weights[order[i]], cv.weights[order[i - 1]]); --i) {
            std::swap(order[i], order[i - 1]);
        }
    }
    ElementSource source;
    for (int64_t& index : source.indices) {
        index = -1;
    }
    double kept = 0.0;
    for (int32_t j = 0; j < n && source.count < ElementSource::kMaxSources; ++j) {
        const int32_t slot = order[j];
        source.indices[source.count] = vertexBase + cv.sources[slot];
        source.weights[source.count] = static_cast<float>(cv.weights[slot]);
        kept += cv.weights[slot];
        ++source.count;
    }
    // Up to four slots are all kept, so their weights need no scaling. Weights 0.4, 0.3, 0.2, 0.05
    // and 0.05 keep 0.95 of a sum of 1, which turns 0.4 into about 0.421.
    if (n >= 5 && kept != 0.0) {
        for (int32_t j = 0; j < source.count; ++j) {
            source.weights[j] = static_cast<float>(static_cast<double>(source.weights[j]) * sum / kept);
        }
    }
    pushBackLooking(points.sources, source, stop);
    pushBackLooking(points.positions, cv.position, stop);
    return static_cast<int32_t>(points.sources.size() - 1);
}

}  // namespace zv::geo::carve
