#include <algorithm>
#include <cmath>
#include <limits>

#include "geo/polyreduce/reducer.h"
#include "geo/polyreduce/reducer_impl.h"

namespace zv::geo::polyreduce {
int64_t targetCount(const Options& options, int64_t polygons, int64_t points) {
    if (options.target == 0 || options.target == 1) {
        const double base = static_cast<double>(options.target == 0 ? polygons : points);
        return static_cast<int64_t>(
            std::floor(std::clamp(options.percentage, 0.0, 100.0) * base / 100 + 1e-9));
    }
    return std::max<int64_t>(0, options.finalCount);
}

void Reducer::Impl::startSweeps() {
    const size_t n = pointData.size();
    const float infinity = std::numeric_limits<float>::infinity();
    cost.assign(n, infinity);
    choices.assign(n, Choice{});
    dirty.assign(n, 1);
    ranked.clear();
    ranked.reserve(static_cast<size_t>(pointCount));
    candidates.clear();
    for (size_t p = 0; p < n; ++p) {
        if ((pointData[p].state & kAlive) && classOf(static_cast<int>(p)) != PointClass::Locked) {
            candidates.push_back(static_cast<int32_t>(p));
        }
    }
}

void Reducer::Impl::freeSweeps() {
    release(cost);
    release(choices);
    release(ranked);
    release(dirty);
    release(candidates);
}

void Reducer::run(const Input& input, const Options& options) {
    impl = makeTracked<Impl>();
    Impl& r = *impl;
    r.input = &input;
    r.options = options;
    r.init();

    const int64_t target = targetCount(options, r.polygonCount, r.pointCount);
    r.startSweeps();
    // 1 counts points (targets 1 and 3), 0 polygons.
    const int64_t counted = ((options.target - 1) & ~2) == 0 ? 1 : 0;
    auto count = [&] {
        return counted ? r.pointCount : r.polygonCount;
    };
    bool reached = count() <= target;
    r.passedTarget = reached && options.reducePassedTarget;

    while (!(reached && !r.passedTarget)) {
        ++r.sweep;
        std::erase_if(r.candidates, [&](int32_t p) { return !r.isAlive(p); });
        if (r.sweep == 1 && options.equalizeLengths > 0) {
            r.sampleCandidates();
        }
        r.updateEqualizeScale();
        r.evaluateDirty();
        r.ranked.clear();
        for (int32_t p : r.candidates) {
            const float c = r.cost[static_cast<size_t>(p)];
            if (!std::isinf(c) && !std::isnan(c)) {
                r.ranked.push_back({p, c});
            }
        }
        if (r.ranked.empty()) {
            break;
        }
        if (r.walkRanked(counted, target, reached) == 0) {
            break;
        }
        if (reached && !r.passedTarget) {
            if (!options.reducePassedTarget) {
                break;
            }
            r.passedTarget = true;
            std::fill(r.dirty.begin(), r.dirty.end(), 1);
        }
    }
    r.resolveNearest();
    r.buildPolygons(polygons, corners);
    r.freeSweeps();
}

}  // namespace zv::geo::polyreduce
