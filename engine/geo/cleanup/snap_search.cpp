#include "geo/cleanup/snap_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_sort.h>
#include <tbb/partitioner.h>

namespace zv::geo::cleanup {

namespace {

constexpr int32_t kBlock = 1024;

// Orders cell pairs by key alone.
struct CellKeyLess {
    bool operator()(const std::pair<uint64_t, int32_t>& pair, uint64_t key) const { return pair.first < key; }
    bool operator()(uint64_t key, const std::pair<uint64_t, int32_t>& pair) const { return key < pair.first; }
};

// A cell's pairs [begin, end) of the sorted cell table.
struct CellRange {
    int64_t begin = 0;
    int64_t end = 0;
};

// The bit of key in the occupancy filter.
uint64_t occupancyBit(const CellTable& cells, uint64_t key) {
    return (key * 0x9E3779B97F4A7C15ull) >> cells.occupiedShift;
}

bool mayBeOccupied(const CellTable& cells, uint64_t key) {
    const uint64_t bit = occupancyBit(cells, key);
    return (cells.occupied[bit >> 6] >> (bit & 63) & 1) != 0;
}

// The pairs of key; empty when none.
CellRange findCell(const CellTable& cells, uint64_t key) {
    CellRange r;
    if (!mayBeOccupied(cells, key)) {
        return r;
    }
    if (key == static_cast<uint64_t>(IndexHashMap::kEmpty)) {
        // The map cannot hold its empty key: find this one by bisection.
        const auto range = std::equal_range(cells.pairs.begin(), cells.pairs.end(), key, CellKeyLess{});
        r.begin = range.first - cells.pairs.begin();
        r.end = range.second - cells.pairs.begin();
    } else if (const std::optional<int64_t> found = cells.pairRange.find(static_cast<int64_t>(key))) {
        r.begin = *found & 0xffffffff;
        r.end = *found >> 32;
    }
    return r;
}

// The distinct cell ranges around query point q, x outermost, then y, then z.
int32_t cellsAround(const FuseScratch& s, const SnapSearch& search, int32_t q,
                    std::array<CellRange, 27>& out) {
    std::array<uint64_t, 3> low{};
    std::array<uint64_t, 3> high{};
    const double h = search.cellSize;
    const double r = search.searchRadius;
    for (int k = 0; k < 3; ++k) {
        const double a = search.queryPositions[3 * static_cast<size_t>(q) + static_cast<size_t>(k)];
        const int64_t c = cellCoordinate(a / h);
        const double e = std::fabs(a / h) * 1e-12 + 1e-6;
        const auto cu = static_cast<uint64_t>(c);
        const auto cd = static_cast<double>(c);
        low[static_cast<size_t>(k)] = std::floor((a - r) / h - e) < cd ? cu - 1 : cu;
        high[static_cast<size_t>(k)] = std::floor((a + r) / h + e) > cd ? cu + 1 : cu;
    }
    int32_t count = 0;
    for (uint64_t x = low[0];; ++x) {
        for (uint64_t y = low[1];; ++y) {
            for (uint64_t z = low[2];; ++z) {
                const CellRange range = findCell(s.cells, cellKey(x, y, z));
                const bool seen = std::any_of(out.begin(), out.begin() + count,
                                              [&](const CellRange& o) { return o.begin == range.begin; });
                if (range.end > range.begin && !seen) {
                    out[static_cast<size_t>(count++)] = range;
                }
                if (z == high[2]) {
                    break;
                }
            }
            if (y == high[1]) {
                break;
            }
        }
        if (x == high[0]) {
            break;
        }
    }
    return count;
}

bool matches(const SnapSearch& search, int32_t q, int32_t t) {
    const Attribute& a = *search.queryMatch;
    const Attribute& b = *search.targetMatch;
    if (a.storage == Storage::String) {
        const auto& ia = std::get<PageAttribute<int>>(a.values);
        const auto& ib = std::get<PageAttribute<int>>(b.values);
        const int32_t va = a.tupleSize > 0 ? ia.get(q, 0) : -1;
        const int32_t vb = b.tupleSize > 0 ? ib.get(t, 0) : -1;
        return va == vb;
    }
    const int64_t size = std::min(a.tupleSize, b.tupleSize);
    for (int64_t k = 0; k < size; ++k) {
        if (!(std::fabs(a.getAsDouble(q, k) - b.getAsDouble(t, k)) <= search.matchTolerance)) {
            return false;
        }
    }
    return true;
}

// The distance and match tests of t for q; the ranking distance on success.
bool accepts(const FuseScratch& s, const SnapSearch& search, int32_t q, double rq, int32_t t, double& rank) {
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double diff = search.queryPositions[3 * static_cast<size_t>(q) + static_cast<size_t>(k)] -
                            search.targetPositions[3 * static_cast<size_t>(t) + static_cast<size_t>(k)];
        sum += diff * diff;
    }
    const double d = std::sqrt(sum);
    const double rt = search.targetRadius ? search.targetRadius->getAsDouble(t, 0) : 0.0;
    if (!(rq + search.snapDistance + rt >= d)) {
        return false;
    }
    if (search.queryMatch && search.targetMatch && matches(search, q, t) == search.mismatch) {
        return false;
    }
    rank = rt > 0 ? d / rt : d;
    return true;
}

struct PointSearch {
    int32_t best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
};

void testSnapTarget(const FuseScratch& s, const SnapSearch& search, int32_t q, double rq, int32_t t,
                    PointSearch& state, TrackedVector<int32_t>* list) {
    if (!search.closest && !list && state.best >= 0 && state.best < t) {
        return;
    }
    if (search.closest && search.sameGeometry && t == q) {
        return;
    }
    double rank = 0.0;
    if (!accepts(s, search, q, rq, t, rank)) {
        return;
    }
    if (list) {
        list->push_back(t);
    } else if (search.closest) {
        if (rank < state.bestDistance || (rank == state.bestDistance && t < state.best)) {
            state.best = t;
            state.bestDistance = rank;
        }
    } else {
        state.best = t;
    }
}

double queryRadiusOf(const SnapSearch& search, int32_t q) {
    return search.queryRadius ? search.queryRadius->getAsDouble(q, 0) : 0.0;
}

// Offers q every target near enough to be tested: those of the cells
// around it, or every selected target without cells.
void searchTargets(const FuseScratch& s, const SnapSearch& search, int32_t q, double rq,
                   std::array<CellRange, 27>& ranges, PointSearch& state, TrackedVector<int32_t>* list) {
    if (!search.useCells) {
        for (int32_t t = 0; t < search.targetCount; ++t) {
            if (s.targetSelection.contains(t)) {
                testSnapTarget(s, search, q, rq, t, state, list);
            }
        }
        return;
    }
    const int32_t count = cellsAround(s, search, q, ranges);
    for (int32_t c = 0; c < count; ++c) {
        const CellRange& range = ranges[static_cast<size_t>(c)];
        for (int64_t i = range.begin; i < range.end; ++i) {
            testSnapTarget(s, search, q, rq, s.cells.pairs[static_cast<size_t>(i)].second, state, list);
        }
    }
}

void searchBlock(FuseScratch& s, const SnapSearch& search, int32_t block) {
    const int32_t first = block * kBlock;
    const int32_t end = std::min(first + kBlock, search.queryCount);
    TrackedVector<int32_t>* list = search.listMode ? &s.candidates[static_cast<size_t>(block)] : nullptr;
    if (list) {
        list->clear();
        s.deferredBlocks[static_cast<size_t>(block)] = 0;
    }
    const auto budget = static_cast<size_t>(search.listBudgetPerPoint * (end - first));
    // No distance passes the test against a NaN snap distance: there is
    // nothing to search.
    const bool searched = !std::isnan(search.snapDistance);
    std::array<CellRange, 27> ranges{};
    for (int32_t q = first; q < end; ++q) {
        if (!s.searchSelection.contains(q)) {
            continue;
        }
        const double rq = queryRadiusOf(search, q);
        PointSearch state;
        const size_t before = list ? list->size() : 0;
        if (searched) {
            searchTargets(s, search, q, rq, ranges, state, list);
        }
        if (!list) {
            s.bestTarget[static_cast<size_t>(q)] = state.best;
            continue;
        }
        if (list->size() > budget) {
            // Over budget: the pick walks this block's points itself.
            list->clear();
            std::fill(s.candidateCounts.begin() + first, s.candidateCounts.begin() + end, 0);
            s.deferredBlocks[static_cast<size_t>(block)] = 1;
            return;
        }
        std::sort(list->begin() + static_cast<std::ptrdiff_t>(before), list->end());
        s.candidateCounts[static_cast<size_t>(q)] = static_cast<int32_t>(list->size() - before);
    }
}

bool qualifies(const FuseScratch& s, int32_t c) {
    const int32_t b = s.bestTarget[static_cast<size_t>(c)];
    return b == -1 || b == c;
}

// The first accepted target of q, in ascending order, that qualifies.
int32_t walkTargets(const FuseScratch& s, const SnapSearch& search, int32_t q) {
    const double rq = queryRadiusOf(search, q);
    double rank = 0.0;
    if (!search.useCells) {
        for (int32_t t = 0; t < search.targetCount; ++t) {
            if (s.targetSelection.contains(t) && accepts(s, search, q, rq, t, rank) && qualifies(s, t)) {
                return t;
            }
        }
        return -1;
    }
    std::array<CellRange, 27> ranges{};
    const int32_t count = cellsAround(s, search, q, ranges);
    while (true) {
        int32_t head = -1;
        for (int32_t c = 0; c < count; ++c) {
            const CellRange& r = ranges[static_cast<size_t>(c)];
            if (r.begin < r.end &&
                (head < 0 ||
                 s.cells.pairs[static_cast<size_t>(r.begin)].second <
                     s.cells.pairs[static_cast<size_t>(ranges[static_cast<size_t>(head)].begin)].second)) {
                head = c;
            }
        }
        if (head < 0) {
            return -1;
        }
        const int32_t t =
            s.cells.pairs[static_cast<size_t>(ranges[static_cast<size_t>(head)].begin++)].second;
        if (accepts(s, search, q, rq, t, rank) && qualifies(s, t)) {
            return t;
        }
    }
}

}  // namespace

uint64_t cellKey(uint64_t cx, uint64_t cy, uint64_t cz) {
    return (cx * 0x9E3779B97F4A7C15ull) ^ (cy * 0xC2B2AE3D27D4EB4Full) ^ (cz * 0x165667B19E3779F9ull);
}

int64_t cellCoordinate(double v) {
    const double f = std::floor(v);
    if (std::isnan(f)) {
        return 0;
    }
    if (f >= 9223372036854775807.0) {
        return std::numeric_limits<int64_t>::max();
    }
    if (f <= -9223372036854775808.0) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(f);
}

void prepareCells(FuseScratch& s, const Detail& target, SnapSearch& search) {
    double largestQuery = 0.0;
    double largestTarget = 0.0;
    for (int32_t q = 0; search.queryRadius && q < search.queryCount; ++q) {
        if (s.searchSelection.contains(q)) {
            largestQuery = std::max(largestQuery, search.queryRadius->getAsDouble(q, 0));
        }
    }
    for (int32_t t = 0; search.targetRadius && t < search.targetCount; ++t) {
        if (s.targetSelection.contains(t)) {
            largestTarget = std::max(largestTarget, search.targetRadius->getAsDouble(t, 0));
        }
    }
    search.searchRadius = largestTarget + (largestQuery + search.snapDistance);
    search.useCells = std::isfinite(search.searchRadius);
    search.cellSize = 1.0;
    s.cells.pairs.clear();
    if (!search.useCells) {
        return;
    }
    const math::BBox3<float> box = target.boundingBox();
    float d = 0.0f;
    if (box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z) {
        const float dx = box.max.x - box.min.x;
        const float dy = box.max.y - box.min.y;
        const float dz = box.max.z - box.min.z;
        d = std::sqrt(dx * dx + dy * dy + dz * dz) * 1e-9f;
    }
    search.cellSize = std::max(static_cast<double>(d), 2 * search.searchRadius);
    if (search.cellSize < 1e-12) {
        search.cellSize = 1e-12;
    }
    const double h = search.cellSize;
    for (int32_t t = 0; t < search.targetCount; ++t) {
        if (!s.targetSelection.contains(t)) {
            continue;
        }
        std::array<uint64_t, 3> c{};
        for (int k = 0; k < 3; ++k) {
            c[static_cast<size_t>(k)] = static_cast<uint64_t>(cellCoordinate(
                search.targetPositions[3 * static_cast<size_t>(t) + static_cast<size_t>(k)] / h));
        }
        s.cells.pairs.emplace_back(cellKey(c[0], c[1], c[2]), t);
    }
    // By key, then point: each cell's points ascending.
    tbb::parallel_sort(s.cells.pairs.begin(), s.cells.pairs.end());
    CellTable& cells = s.cells;
    cells.pairRange.clear();
    const size_t pairs = cells.pairs.size();
    // About 16 filter bits per pair: few empty cells share a bit with an
    // occupied one.
    int32_t bits = 6;
    while (bits < 40 && (uint64_t{1} << bits) < 16 * static_cast<uint64_t>(pairs)) {
        ++bits;
    }
    cells.occupiedShift = 64 - bits;
    cells.occupied.assign(size_t{1} << (bits - 6), 0);
    for (size_t i = 0; i < pairs;) {
        const uint64_t key = cells.pairs[i].first;
        size_t end = i + 1;
        while (end < pairs && cells.pairs[end].first == key) {
            ++end;
        }
        cells.pairRange.insert(static_cast<int64_t>(key), static_cast<int64_t>(end << 32 | i));
        const uint64_t bit = occupancyBit(cells, key);
        cells.occupied[bit >> 6] |= uint64_t{1} << (bit & 63);
        i = end;
    }
}

void readAttributeVec3d(const Attribute& a, int32_t count, TrackedVector<double>& out) {
    out.resize(3 * static_cast<size_t>(count));
    const int64_t size = std::min<int64_t>(a.tupleSize, 3);
    tbb::parallel_for(
        tbb::blocked_range<int32_t>(0, count, 1024),
        [&](const tbb::blocked_range<int32_t>& r) {
            for (int32_t i = r.begin(); i < r.end(); ++i) {
                for (int64_t k = 0; k < 3; ++k) {
                    out[3 * static_cast<size_t>(i) + static_cast<size_t>(k)] =
                        k < size ? a.getAsDouble(i, k) : 0.0;
                }
            }
        },
        tbb::auto_partitioner());
}

void findSnapTargets(FuseScratch& s, const SnapSearch& search) {
    const int32_t blocks = (search.queryCount + kBlock - 1) / kBlock;
    if (search.listMode) {
        s.candidates.resize(static_cast<size_t>(blocks));
        s.deferredBlocks.assign(static_cast<size_t>(blocks), 0);
        s.candidateCounts.assign(static_cast<size_t>(search.queryCount), 0);
    }
    tbb::parallel_for(
        tbb::blocked_range<int32_t>(0, blocks, 1),
        [&](const tbb::blocked_range<int32_t>& r) {
            for (int32_t b = r.begin(); b < r.end(); ++b) {
                searchBlock(s, search, b);
            }
        },
        tbb::auto_partitioner());
}

void pickListTargets(FuseScratch& s, const SnapSearch& search) {
    const int32_t blocks = (search.queryCount + kBlock - 1) / kBlock;
    for (int32_t b = 0; b < blocks; ++b) {
        const int32_t first = b * kBlock;
        const int32_t end = std::min(first + kBlock, search.queryCount);
        const bool deferred = s.deferredBlocks[static_cast<size_t>(b)] != 0;
        const TrackedVector<int32_t>& list = s.candidates[static_cast<size_t>(b)];
        size_t offset = 0;
        for (int32_t p = first; p < end; ++p) {
            if (!s.searchSelection.contains(p)) {
                continue;
            }
            if (deferred) {
                s.bestTarget[static_cast<size_t>(p)] = walkTargets(s, search, p);
                continue;
            }
            const auto k = static_cast<size_t>(s.candidateCounts[static_cast<size_t>(p)]);
            int32_t choice = -1;
            for (size_t i = 0; i < k && choice < 0; ++i) {
                if (qualifies(s, list[offset + i])) {
                    choice = list[offset + i];
                }
            }
            offset += k;
            s.bestTarget[static_cast<size_t>(p)] = choice;
        }
    }
}

}  // namespace zv::geo::cleanup
