/*
 * Runs the whole reduction as a series of sweeps over the points that may collapse. A sweep drops
 * dead candidates, refreshes the costs, ranks the points of finite cost and walks that ranking,
 * and the counts left by the walk decide whether another sweep follows. The candidate list, costs
 * and ranking live in the Impl and are set up once before the first sweep and released after the
 * polygons are built.
 */
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "geo/polyreduce/reducer.h"
#include "geo/polyreduce/reducer_impl.h"

namespace zv::geo::polyreduce {
namespace {

// Candidates per block of the in-order filters.
constexpr int64_t kFilterBlock = 2048;

// out becomes make(x) for every x of items that keep(x) holds, in the order
// of items: blocks counted, then written at their offsets, both in parallel.
template <class In, class Out, class Keep, class Make>
void filterInOrder(const TrackedVector<In>& items, TrackedVector<Out>& out, const Keep& keep,
                   const Make& make) {
    // With 5000 items there are 3 blocks, the last covering 4096 to 4999. Since out is resized
    // before items is read again, the two must be different vectors.
    const int64_t n = static_cast<int64_t>(items.size());
    const int64_t blocks = (n + kFilterBlock - 1) / kFilterBlock;
    TrackedVector<int64_t> offsets(static_cast<size_t>(blocks) + 1, 0);
    auto eachBlock = [&](auto&& body) {
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, blocks, 1),
                          [&](const tbb::blocked_range<int64_t>& r) {
                              for (int64_t b = r.begin(); b != r.end(); ++b) {
                                  body(b, b * kFilterBlock, std::min(n, (b + 1) * kFilterBlock));
                              }
                          });
    };
    eachBlock([&](int64_t b, int64_t first, int64_t last) {
        int64_t kept = 0;
        for (int64_t i = first; i < last; ++i) {
            kept += keep(items[static_cast<size_t>(i)]) ? 1 : 0;
        }
        // Stored one slot up, so that the running sum turns offsets[b] into the start of block b:
        // counts 3, 0, 5 become 0, 3, 3, 8, and the last value is the total.
        offsets[static_cast<size_t>(b) + 1] = kept;
    });
    for (size_t b = 1; b < offsets.size(); ++b) {
        offsets[b] += offsets[b - 1];
    }
    out.resize(static_cast<size_t>(offsets.back()));
    eachBlock([&](int64_t b, int64_t first, int64_t last) {
        size_t at = static_cast<size_t>(offsets[static_cast<size_t>(b)]);
        for (int64_t i = first; i < last; ++i) {
            const In& x = items[static_cast<size_t>(i)];
            // Must answer as it did in the counting pass, or a block would write into its
            // neighbour's range.
            if (keep(x)) {
                out[at++] = make(x);
            }
        }
    });
}

}  // namespace

int64_t targetCount(const Options& options, int64_t polygons, int64_t points) {
    if (options.target == 0 || options.target == 1) {
        const double base = static_cast<double>(options.target == 0 ? polygons : points);
        // The small term keeps a product that rounding left just under a whole number from losing
        // one; 50 percent of 7 still gives 3.
        return static_cast<int64_t>(
            std::floor(std::clamp(options.percentage, 0.0, 100.0) * base / 100 + 1e-9));
    }
    return std::max<int64_t>(0, options.finalCount);
}

// Costs start infinite and every point dirty, so no point can be ranked before it is evaluated.
// Locked points never become candidates.
void Reducer::Impl::startSweeps() {
    const size_t n = pointData.size();
    const float infinity = std::numeric_limits<float>::infinity();
    const CookStop& stop = options.stop;
    cost.assign(n, infinity);
    stop.check();
    choices.assign(n, Choice{});
    stop.check();
    dirty.assign(n, 1);
    ranked.clear();
    ranked.reserve(static_cast<size_t>(pointCount));
    candidates.clear();
    stop.check();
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
    release(liveCandidates);
}

void Reducer::run(const Input& input, const Options& options) {
    impl = makeTracked<Impl>();
    Impl& r = *impl;
    r.input = &input;
    r.options = options;
    r.init();

    const int64_t target = targetCount(options, r.polygonCount, r.pointCount);
    r.startSweeps();
    options.stop.check();
    // 1 counts points (targets 1 and 3), 0 polygons.
    const int64_t counted = ((options.target - 1) & ~2) == 0 ? 1 : 0;
    auto count = [&] {
        return counted ? r.pointCount : r.polygonCount;
    };
    bool reached = count() <= target;
    r.passedTarget = reached && options.reducePassedTarget;

    while (!(reached && !r.passedTarget)) {
        options.stop.check();
        ++r.sweep;
        filterInOrder(
            r.candidates, r.liveCandidates, [&](int32_t p) { return r.isAlive(p); },
            [](int32_t p) { return p; });
        // The old list becomes the next sweep's output buffer, as the filter can't work in place.
        r.candidates.swap(r.liveCandidates);
        if (r.sweep == 1 && options.equalizeLengths > 0) {
            r.sampleCandidates();
        }
        r.updateEqualizeScale();
        r.evaluateDirty();
        // walkEntry sets an infinite cost when neither target works, which drops the point here.
        // The walk's sort keys also rely on finite costs.
        auto finite = [&](int32_t p) {
            const float c = r.cost[static_cast<size_t>(p)];
            return !std::isinf(c) && !std::isnan(c);
        };
        filterInOrder(r.candidates, r.ranked, finite, [&](int32_t p) {
            return RankedEntry{p, r.cost[static_cast<size_t>(p)]};
        });
        if (r.ranked.empty()) {
            break;
        }
        // A sweep without a collapse ends the run even above the target, which keeps the loop
        // finite.
        if (r.walkRanked(counted, target, reached) == 0) {
            break;
        }
        if (reached && !r.passedTarget) {
            if (!options.reducePassedTarget) {
                break;
            }
            // From here the walk ignores the target, and only an empty ranking or a fruitless
            // sweep ends the loop. Every point is marked dirty again.
            r.passedTarget = true;
            std::fill(r.dirty.begin(), r.dirty.end(), 1);
        }
    }
    r.resolveNearest();
    options.stop.check();
    r.buildPolygons(polygons, corners);
    r.freeSweeps();
}

}  // namespace zv::geo::polyreduce
