#include "wrangle/runtime/point_tree.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_reduce.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <variant>

#include "core/cook_stop_work.h"
#include "core/detail.h"
#include "core/element_selection.h"
#include "geo/attributes/median_order.h"
#include "geo/spatial/point_tree.h"
#include "wrangle/runtime/input_cache.h"

namespace zv::wrangle::rt {

namespace {

// Ranges up to this many slots build on one thread.
constexpr int32_t kSerialSlotCount = 8192;

int64_t valueCount(const geo::Attribute& attribute) {
    return std::visit([](const auto& store) { return store.size(); }, attribute.values);
}

void fillTree(const geo::Detail& detail, std::string_view attribute, std::string_view pattern,
              std::string_view radiusAttribute, PointTree& tree, const CookStop& stop) {
    stop.check();
    const geo::Attribute* position = detail.findAttribute(geo::AttributeOwner::Point, attribute);
    if (!position || position->storage == geo::Storage::String || position->tupleSize < 3) {
        return;
    }
    std::optional<geo::ElementGroup> selection;
    if (!pattern.empty()) {
        selection.emplace(nullptr, std::string_view{}, geo::AttributeOwner::Point, 0, false, false);
        if (!geo::parseElementPattern(detail, geo::AttributeOwner::Point, pattern, *selection, nullptr,
                                      nullptr)) {
            return;
        }
    }
    const geo::Attribute* radius =
        radiusAttribute.empty() ? nullptr : detail.findAttribute(geo::AttributeOwner::Point, radiusAttribute);
    if (radius && (radius->storage == geo::Storage::String || radius->tupleSize < 1)) {
        radius = nullptr;
    }
    int64_t n = std::min(detail.pointCount(), valueCount(*position));
    if (radius) {
        n = std::min(n, valueCount(*radius));
    }
    if (selection) {
        tree.pointIds.reserve(static_cast<size_t>(std::min(selection->memberCount(), n)));
        selection->bits.forEachSetBit(0, n,
                                      [&](int64_t p) { tree.pointIds.push_back(static_cast<int32_t>(p)); });
    } else {
        tree.pointIds.resize(static_cast<size_t>(n));
    }
    const int32_t slots = tree.size();
    tree.coords.resize(static_cast<size_t>(slots) * 3);
    tree.radii.resize(static_cast<size_t>(slots));
    tree.order.resize(static_cast<size_t>(slots));
    tree.splitAxis.assign(static_cast<size_t>(slots), 0);
    // The largest radius is the same in any grouping.
    tree.maxRadius = tbb::parallel_reduce(
        tbb::blocked_range<int32_t>(0, slots, kSerialSlotCount), 0.0f,
        [&](const tbb::blocked_range<int32_t>& range, float largest) {
            for (int32_t s = range.begin(); s < range.end(); ++s) {
                const auto slot = static_cast<size_t>(s);
                if (!selection) {
                    tree.pointIds[slot] = s;
                }
                const int64_t p = tree.pointIds[slot];
                for (int k = 0; k < 3; ++k) {
                    tree.coords[slot * 3 + static_cast<size_t>(k)] =
                        static_cast<float>(position->getAsDouble(p, k));
                }
                const float r = radius ? static_cast<float>(radius->getAsDouble(p, 0)) : 0.0f;
                tree.radii[slot] = r;
                largest = r > largest ? r : largest;
                tree.order[slot] = s;
            }
            return largest;
        },
        [](float a, float b) { return b > a ? b : a; });
    tree.build(0, slots, stop);
}

// The hits nearest first. Hits are distinct under hitBefore, so any sort
// gives the order std::sort gives: a range larger than a stretch is
// partitioned around the median of three of its hits after a look at the
// stop, smaller ranges (and any left after too many partitions) go to
// std::sort.
void sortHits(PointHit* first, PointHit* last, const CookStop& stop) {
    int partitions = 2 * std::bit_width(static_cast<uint64_t>(last - first));
    while (last - first > kStopStretch && partitions-- > 0) {
        stop.check();
        const PointHit a = *first;
        const PointHit b = first[(last - first) / 2];
        const PointHit c = last[-1];
        const PointHit pivot = hitBefore(a, b) ? (hitBefore(b, c) ? b : (hitBefore(a, c) ? c : a))
                                               : (hitBefore(a, c) ? a : (hitBefore(b, c) ? c : b));
        // Of three distinct hits one lies before the median and one after
        // it, so both parts are smaller than the range.
        PointHit* cut = std::partition(first, last, [&](const PointHit& h) { return hitBefore(h, pivot); });
        if (cut - first < last - cut) {
            sortHits(first, cut, stop);
            first = cut;
        } else {
            sortHits(cut, last, stop);
            last = cut;
        }
    }
    std::sort(first, last, hitBefore);
}

}  // namespace

Bounds PointTree::bounds(int32_t lo, int32_t hi) const {
    const auto scan = [&](const tbb::blocked_range<int32_t>& range, Bounds b) {
        for (int32_t i = range.begin(); i < range.end(); ++i) {
            const float* c = coords.data() + static_cast<size_t>(order[static_cast<size_t>(i)]) * 3;
            for (int k = 0; k < 3; ++k) {
                if (c[k] < b.low[k]) {
                    b.low[k] = c[k];
                }
                if (c[k] > b.high[k]) {
                    b.high[k] = c[k];
                }
            }
        }
        return b;
    };
    if (hi - lo <= kSerialSlotCount) {
        return scan(tbb::blocked_range<int32_t>(lo, hi), Bounds{});
    }
    // Smallest and largest are the same in any grouping: the same bounds at any thread count.
    return tbb::parallel_reduce(tbb::blocked_range<int32_t>(lo, hi, kSerialSlotCount), Bounds{}, scan,
                                [](Bounds a, const Bounds& b) {
                                    for (int k = 0; k < 3; ++k) {
                                        a.low[k] = b.low[k] < a.low[k] ? b.low[k] : a.low[k];
                                        a.high[k] = b.high[k] > a.high[k] ? b.high[k] : a.high[k];
                                    }
                                    return a;
                                });
}

struct PointTree::Splitter {
    static constexpr int32_t kLeafSlots = 1;
    static constexpr int32_t kSerialSlots = kSerialSlotCount;

    PointTree& tree;
    const CookStop& stop;

    void split(int32_t lo, int32_t mid, int32_t hi) {
        // A range one thread builds alone takes about a millisecond.
        if (hi - lo > kSerialSlots) {
            stop.check();
        }
        const Bounds b = tree.bounds(lo, hi);
        const float extent[3] = {b.high[0] - b.low[0], b.high[1] - b.low[1], b.high[2] - b.low[2]};
        int axis = extent[1] > extent[0] ? 1 : 0;
        if (extent[2] > extent[axis]) {
            axis = 2;
        }
        tree.splitAxis[static_cast<size_t>(mid)] = static_cast<uint8_t>(axis);
        geo::attributes::orderAroundMedian(
            tree.order.data() + lo, tree.order.data() + mid, tree.order.data() + hi,
            [&](int32_t s) { return tree.coords[static_cast<size_t>(s) * 3 + axis]; });
    }
};

// A slot's distance is its distance to the position less its radius times
// weight; the far side of a split is searched while the bound reaches it
// with the slack to spare. With kLooks the stop is looked at between
// stretches of hits kept and of hits replaced.
template <bool kLooks>
struct PointTree::Search {
    static constexpr int32_t kLeafSlots = 1;

    const PointTree& tree;
    const float* position;
    int32_t maxPoints;
    PointHits& results;
    float radius;
    float slack;
    float weight;
    const CookStop& stop;
    uint64_t visited = 0;
    int64_t replaced = 0;

    static bool enter(int32_t) { return true; }
    float delta(int32_t mid) const {
        const int32_t s = tree.order[static_cast<size_t>(mid)];
        const int axis = tree.splitAxis[static_cast<size_t>(mid)];
        return position[axis] - tree.coords[static_cast<size_t>(s) * 3 + static_cast<size_t>(axis)];
    }
    // A NaN coordinate orders after every number, so the numbers lie on the left.
    static bool nearLeft(float delta) { return !(delta > 0); }
    bool reachesFar(float delta) const {
        const float bound = results.size() < static_cast<size_t>(maxPoints)
                                ? radius
                                : std::min(radius, results.front().distance);
        return bound >= std::fabs(delta) - slack;
    }
    void offer(int32_t slot) {
        ++visited;
        const int32_t s = tree.order[static_cast<size_t>(slot)];
        const float* c = tree.coords.data() + static_cast<size_t>(s) * 3;
        const float dx = position[0] - c[0];
        const float dy = position[1] - c[1];
        const float dz = position[2] - c[2];
        const float d =
            std::sqrt(dz * dz + (dy * dy + dx * dx)) - tree.radii[static_cast<size_t>(s)] * weight;
        if (!(d <= radius)) {
            return;
        }
        const PointHit hit{d, tree.pointIds[static_cast<size_t>(s)]};
        if (results.size() < static_cast<size_t>(maxPoints)) {
            results.push_back(hit);
            std::push_heap(results.begin(), results.end(), hitBefore);
            if constexpr (kLooks) {
                checkStretch(stop, static_cast<int64_t>(results.size()));
            }
        } else if (hitBefore(hit, results.front())) {
            std::pop_heap(results.begin(), results.end(), hitBefore);
            results.back() = hit;
            std::push_heap(results.begin(), results.end(), hitBefore);
            if constexpr (kLooks) {
                checkStretch(stop, ++replaced);
            }
        }
    }
};

void PointTree::build(int32_t lo, int32_t hi, const CookStop& stop) {
    Splitter splitter{*this, stop};
    geo::spatial::buildPointTree(splitter, lo, hi);
}

uint64_t PointTree::query(int32_t lo, int32_t hi, const float* position, int32_t maxPoints,
                          PointHits& results, float radius, float slack, float weight) const {
    const CookStop never;
    Search<false> search{*this, position, maxPoints, results, radius, slack, weight, never};
    geo::spatial::searchPointTree(search, lo, hi);
    return search.visited;
}

uint64_t PointTree::search(const float* position, int32_t maxPoints, float radius, float slack, float weight,
                           PointHits& results, const CookStop& stop) const {
    results.clear();
    // A NaN position is at a NaN distance from every point.
    if (maxPoints <= 0 || size() == 0 || std::isnan(position[0]) || std::isnan(position[1]) ||
        std::isnan(position[2])) {
        return 0;
    }
    results.reserve(static_cast<size_t>(std::min(maxPoints, size())));
    // A search that keeps at most a stretch of hits takes well under a
    // millisecond and looks at nothing.
    if (std::min(maxPoints, size()) <= kStopStretch) {
        const uint64_t visited = query(0, size(), position, maxPoints, results, radius, slack, weight);
        std::sort(results.begin(), results.end(), hitBefore);
        return visited;
    }
    Search<true> search{*this, position, maxPoints, results, radius, slack, weight, stop};
    geo::spatial::searchPointTree(search, 0, size());
    sortHits(results.data(), results.data() + results.size(), stop);
    return search.visited;
}

uint64_t PointTree::bytes() const {
    return coords.capacity() * sizeof(float) + radii.capacity() * sizeof(float) +
           pointIds.capacity() * sizeof(int32_t) + order.capacity() * sizeof(int32_t) + splitAxis.capacity();
}

const PointTree& findPointTree(GeoCache& cache, std::string_view attribute, std::string_view pattern,
                               std::string_view radiusAttribute, bool* built, const CookStop& stop) {
    TrackedString key(attribute);
    key.push_back('\n');
    key.append(pattern);
    key.push_back('\n');
    key.append(radiusAttribute);
    const std::lock_guard<std::mutex> lock(cache.treeMutex);
    const auto found = cache.trees.find(key);
    if (built) {
        *built = found == cache.trees.end();
    }
    if (found != cache.trees.end()) {
        return *found->second;
    }
    TrackedPtr<PointTree> tree = makeTracked<PointTree>();
    // Pattern evaluation and the build may run in parallel: isolated, so that
    // this thread does not pick up a batch that waits for this lock.
    tbb::this_task_arena::isolate(
        [&] { fillTree(*cache.detail, attribute, pattern, radiusAttribute, *tree, stop); });
    const PointTree& made = *tree;
    cache.trees.emplace(std::move(key), std::move(tree));
    return made;
}

}  // namespace zv::wrangle::rt
