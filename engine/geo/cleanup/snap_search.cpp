/*
 * Finds for the selected query points the target points within reach, using a hashed grid of
 * target cells. prepareCells comes first: it sets the reach, the cell size and the choice between
 * cells and a full scan, and fills s.cells. findSnapTargets then searches blocks of query points
 * in parallel and writes one best target per point or, in list mode, ascending candidate lists. In
 * list mode pickListTargets follows on one thread, because the choices it writes to s.bestTarget
 * decide which targets later points may take. s.bestTarget is not sized here and must already fit
 * the query points.
 */
#include "geo/cleanup/snap_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "core/cook_stop_work.h"
#include "geo/cleanup/cell_slots.h"

namespace zv::geo::cleanup {

namespace {

// Points per task, for queries and targets alike. The candidate lists are indexed by block, so the
// search and the later pick must divide the points the same way: 2500 points make three blocks,
// the last with 452.
constexpr int32_t kBlock = 1024;

// The multipliers of the three coordinates in a cell key.
constexpr std::array<uint64_t, 3> kAxisMix{0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full,
                                           0x165667B19E3779F9ull};

// A cell's pairs [begin, end) of the sorted cell table.
struct CellRange {
    int64_t begin = 0;
    int64_t end = 0;
};

// The key of the block of cell (x, y, z), low six bits clear.
uint64_t blockKey(uint64_t x, uint64_t y, uint64_t z) {
    // The signed shift rounds down, so blocks stay four cells wide across zero: cells -4 to -1 are
    // block -1, cells 0 to 3 block 0.
    auto block = [](uint64_t c) {
        return static_cast<uint64_t>(static_cast<int64_t>(c) >> 2);
    };
    return cellKey(block(x), block(y), block(z)) & ~kCellBits;
}

// Two bits per axis, x highest, give 0 to 63, the bit number of the cell in its filter word. Cell
// (5, 2, 7) gives 1, 2, 3 and so 16 + 8 + 3 = 27; the mask also works for negative cells, -1
// giving 3.
uint64_t cellInBlock(uint64_t x, uint64_t y, uint64_t z) {
    return (x & 3) << 4 | (y & 3) << 2 | (z & 3);
}

// The filter word of a block key.
uint64_t occupancy(const CellTable& cells, uint64_t block) {
    // Several blocks can hash to the same word, so a set bit says no more than that the cell may
    // hold targets, and findCell has to confirm it.
    return cells.occupied[static_cast<size_t>(hashOf(block, cells.occupiedShift))];
}

// The pairs of the cell of key; empty when none.
CellRange findCell(const CellTable& cells, uint64_t key) {
    // Linear probing, with a size that must be a power of two for the mask. A stored range ends at
    // 1 or more, so end 0 marks a free slot, and at least one must exist or the search for an
    // absent key would not end.
    const size_t mask = cells.slots.size() - 1;
    for (auto slot = static_cast<size_t>(hashOf(key, cells.slotShift));; slot = (slot + 1) & mask) {
        const CellSlot& c = cells.slots[slot];
        if (c.end == 0) {
            return {};
        }
        if (c.key == key) {
            return {c.begin, c.end};
        }
    }
}

// fn(key) for the key of every cell around query point q that the filter
// does not rule out, x outermost, then y, then z.
template <class Fn>
void forCellsAround(const FuseScratch& s, const SnapSearch& search, int32_t q, Fn&& fn) {
    std::array<uint64_t, 3> low{};
    std::array<uint64_t, 3> high{};
    const double h = search.cellSize;
    const double r = search.searchRadius;
    for (int k = 0; k < 3; ++k) {
        const double a = search.queryPositions[3 * static_cast<size_t>(q) + static_cast<size_t>(k)];
        const int64_t c = cellCoordinate(a / h);
        // Slack for rounding, relative to the coordinate plus a millionth of a cell. It can add a
        // cell but not remove one, and the distance test sorts out what that brings in.
        const double e = std::fabs(a / h) * 1e-12 + 1e-6;
        const auto cu = static_cast<uint64_t>(c);
        const auto cd = static_cast<double>(c);
        // A cell is at least twice the reach wide, so one neighbour per side is enough. With h 2
        // and r 1, position 2.5 lies in cell 1 and reaches from 1.5 to 3.5, that is cells 0 and 1;
        // position 3 with the slack takes cells 0 to 2.
        low[static_cast<size_t>(k)] = std::floor((a - r) / h - e) < cd ? cu - 1 : cu;
        high[static_cast<size_t>(k)] = std::floor((a + r) / h + e) > cd ? cu + 1 : cu;
    }
    // The filter words of the blocks met so far: at most two per axis.
    std::array<uint64_t, 8> blocks{};
    std::array<uint64_t, 8> words{};
    int32_t met = 0;
    auto occupiedCell = [&](uint64_t block, uint64_t cell) {
        for (int32_t i = 0; i < met; ++i) {
            if (blocks[static_cast<size_t>(i)] == block) {
                return (words[static_cast<size_t>(i)] >> cell & 1) != 0;
            }
        }
        const uint64_t word = occupancy(s.cells, block);
        if (met < 8) {
            blocks[static_cast<size_t>(met)] = block;
            words[static_cast<size_t>(met++)] = word;
        }
        return (word >> cell & 1) != 0;
    };
    // Per axis, the parts of the block keys and cell indices of its at most
    // three coordinates; a block key is the exclusive or of its axes' parts.
    std::array<std::array<uint64_t, 3>, 3> blockPart{};
    std::array<std::array<uint64_t, 3>, 3> cellPart{};
    std::array<int32_t, 3> count{};
    for (size_t k = 0; k < 3; ++k) {
        // The loop ends on equality because negative cells are huge as unsigned numbers: from cell
        // -1 to cell 1, low is greater than high, and a less-than test would stop at once.
        for (uint64_t c = low[k];; ++c) {
            const auto i = static_cast<size_t>(count[k]++);
            // These parts must repeat the arithmetic of blockKey and cellInBlock, or the keys
            // would miss the ones prepareCells stored.
            blockPart[k][i] = static_cast<uint64_t>(static_cast<int64_t>(c) >> 2) * kAxisMix[k];
            cellPart[k][i] = (c & 3) << (4 - 2 * k);
            if (c == high[k]) {
                break;
            }
        }
    }
    for (size_t i = 0; i < static_cast<size_t>(count[0]); ++i) {
        for (size_t j = 0; j < static_cast<size_t>(count[1]); ++j) {
            for (size_t l = 0; l < static_cast<size_t>(count[2]); ++l) {
                const uint64_t block = (blockPart[0][i] ^ blockPart[1][j] ^ blockPart[2][l]) & ~kCellBits;
                const uint64_t cell = cellPart[0][i] | cellPart[1][j] | cellPart[2][l];
                if (occupiedCell(block, cell)) {
                    fn(tableKey(block, cell));
                }
            }
        }
    }
}

// The keys of the cells around query point q that the filter leaves, as
// many as the count returned.
int32_t keysAround(const FuseScratch& s, const SnapSearch& search, int32_t q, std::array<uint64_t, 27>& out) {
    int32_t count = 0;
    forCellsAround(s, search, q, [&](uint64_t key) { out[static_cast<size_t>(count++)] = key; });
    return count;
}

// The distinct cell ranges of the first count keys, in their order.
int32_t rangesOf(const CellTable& cells, const std::array<uint64_t, 27>& keys, int32_t count,
                 std::array<CellRange, 27>& out) {
    int32_t found = 0;
    for (int32_t k = 0; k < count; ++k) {
        const CellRange range = findCell(cells, keys[static_cast<size_t>(k)]);
        // Keys are mixed coordinates, so two cells can share one and then the same range. Offering
        // it twice would put its targets into a candidate list twice. Ranges with targets do not
        // overlap, so begin identifies them.
        const bool seen = std::any_of(out.begin(), out.begin() + found,
                                      [&](const CellRange& o) { return o.begin == range.begin; });
        if (range.end > range.begin && !seen) {
            out[static_cast<size_t>(found++)] = range;
        }
    }
    return found;
}

// The distinct cell ranges around query point q, x outermost, then y, then z.
int32_t cellsAround(const FuseScratch& s, const SnapSearch& search, int32_t q,
                    std::array<CellRange, 27>& out) {
    std::array<uint64_t, 27> keys{};
    return rangesOf(s.cells, keys, keysAround(s, search, q, keys), out);
}

// What the search of query point q reads first: the filter words of the
// blocks around it and the table slot of its own cell. The caller prefetches
// them: a function that only prefetched would count as free of effects and
// be dropped.
using FirstReads = std::array<const void*, 9>;

void firstReads(const FuseScratch& s, const SnapSearch& search, int32_t q, FirstReads& out) {
    std::array<uint64_t, 3> c{};
    for (int k = 0; k < 3; ++k) {
        const double a = search.queryPositions[3 * static_cast<size_t>(q) + static_cast<size_t>(k)];
        c[static_cast<size_t>(k)] = static_cast<uint64_t>(cellCoordinate(a / search.cellSize));
    }
    const CellTable& cells = s.cells;
    // The block key parts of c - 1 and c + 1 per axis.
    std::array<std::array<uint64_t, 2>, 3> part{};
    // Cells c - 1 and c + 1 are the farthest a search goes, so their blocks cover it: from cell 4
    // they are blocks 0 and 1, from cell 5 both are block 1, and the repeats do no harm.
    for (size_t k = 0; k < 3; ++k) {
        for (size_t side = 0; side < 2; ++side) {
            const uint64_t at = side ? c[k] + 1 : c[k] - 1;
            part[k][side] = static_cast<uint64_t>(static_cast<int64_t>(at) >> 2) * kAxisMix[k];
        }
    }
    for (int corner = 0; corner < 8; ++corner) {
        const uint64_t block =
            (part[0][corner & 1] ^ part[1][(corner >> 1) & 1] ^ part[2][(corner >> 2) & 1]) & ~kCellBits;
        out[static_cast<size_t>(corner)] =
            &cells.occupied[static_cast<size_t>(hashOf(block, cells.occupiedShift))];
    }
    const uint64_t own = tableKey(blockKey(c[0], c[1], c[2]), cellInBlock(c[0], c[1], c[2]));
    out[8] = &cells.slots[static_cast<size_t>(hashOf(own, cells.slotShift))];
}

bool matches(const SnapSearch& search, int32_t q, int32_t t) {
    const Attribute& a = *search.queryMatch;
    const Attribute& b = *search.targetMatch;
    // Strings are compared by their stored index, so both attributes must index strings alike and
    // the target's must hold strings too. Without components the index counts as -1.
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

const double* targetPosition(const SnapSearch& search, int32_t t) {
    return search.targetPositions + 3 * static_cast<size_t>(t);
}

// The distance and match tests of t at position at for q; the ranking
// distance on success.
bool accepts(const SnapSearch& search, int32_t q, double rq, int32_t t, const double* at, double& rank) {
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double diff =
            search.queryPositions[3 * static_cast<size_t>(q) + static_cast<size_t>(k)] - at[k];
        sum += diff * diff;
    }
    const double d = std::sqrt(sum);
    const double rt = search.targetRadius ? search.targetRadius->getAsDouble(t, 0) : 0.0;
    // A radius of 0.1 at the query, 0.2 at the target and a snap distance of 0.5 accept up to 0.8.
    // The negated test refuses a NaN position or radius.
    if (!(rq + search.snapDistance + rt >= d)) {
        return false;
    }
    if (search.queryMatch && search.targetMatch && matches(search, q, t) == search.mismatch) {
        return false;
    }
    // Dividing by the target's radius favours large targets: distance 0.6 with radius 0.3 ranks 2,
    // ahead of distance 0.5 with radius 0.1 at 5.
    rank = rt > 0 ? d / rt : d;
    return true;
}

struct PointSearch {
    int32_t best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
};

void testSnapTarget(const SnapSearch& search, int32_t q, double rq, int32_t t, const double* at,
                    PointSearch& state, TrackedVector<int32_t>* list) {
    // Without closest the lowest accepted index wins. Cells do not come in index order, so the
    // search cannot stop at the first hit, but a target above the current best can skip the
    // distance test.
    if (!search.closest && !list && state.best >= 0 && state.best < t) {
        return;
    }
    // In closest mode a point would find itself at distance 0 and win against the others. The
    // other modes do let it accept itself, and qualifies allows that.
    if (search.closest && search.sameGeometry && t == q) {
        return;
    }
    double rank = 0.0;
    if (!accepts(search, q, rq, t, at, rank)) {
        return;
    }
    if (list) {
        list->push_back(t);
    } else if (search.closest) {
        // Ties go to the lower index, so the result does not depend on the order in which cells
        // are visited.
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

// The distinct cell ranges around a query point, found ahead of its search.
struct CellsAround {
    int32_t count = 0;
    std::array<CellRange, 27> ranges{};
};

// Offers q every target near enough to be tested: those of the cells
// around it, or every selected target without cells. Counts the tests: one
// search can test every target when the reach covers them all.
void searchTargets(const FuseScratch& s, const SnapSearch& search, int32_t q, double rq,
                   const CellsAround& around, PointSearch& state, TrackedVector<int32_t>* list,
                   StopCounter& tests) {
    if (!search.useCells) {
        for (int32_t t = 0; t < search.targetCount; ++t) {
            if (s.targetSelection.contains(t)) {
                testSnapTarget(search, q, rq, t, targetPosition(search, t), state, list);
            }
        }
        tests.add(search.targetCount);
        return;
    }
    for (int32_t c = 0; c < around.count; ++c) {
        const CellRange& range = around.ranges[static_cast<size_t>(c)];
        for (int64_t i = range.begin; i < range.end; ++i) {
            const CellPoint& target = s.cells.points[static_cast<size_t>(i)];
            testSnapTarget(search, q, rq, target.index, target.position, state, list);
        }
        tests.add(range.end - range.begin);
    }
}

// A block writes just its own list, its own deferred flag and the entries of its own points, so
// blocks run in parallel without locks.
void searchBlock(FuseScratch& s, const SnapSearch& search, int32_t block) {
    search.stop.check();
    StopCounter tests(search.stop, kStopStretch);
    const int32_t first = block * kBlock;
    const int32_t end = std::min(first + kBlock, search.queryCount);
    TrackedVector<int32_t>* list = search.listMode ? &s.candidates[static_cast<size_t>(block)] : nullptr;
    if (list) {
        list->clear();
        s.deferredBlocks[static_cast<size_t>(block)] = 0;
    }
    // One budget for the whole block, so a crowded point may use what sparse ones leave: 8 per
    // point allow 8192 entries in a full block.
    const auto budget = static_cast<size_t>(search.listBudgetPerPoint * (end - first));
    // No distance passes the test against a NaN snap distance: there is
    // nothing to search.
    const bool searched = !std::isnan(search.snapDistance);
    // Before each point the first reads of the point kAhead on are started,
    // the cell keys of the point kAhead / 2 on found, their filter words
    // being near, and their slots started, and the cells of the point kNear
    // on found and their targets started.
    constexpr int32_t kAhead = 16;
    constexpr int32_t kNear = 4;
    // Entries are filled up to kAhead / 2 points early, so as many as 9 are in use at a time, from
    // q to q + 8, and the ring must have at least that many.
    constexpr int32_t kRing = 16;
    const bool ahead = searched && search.useCells;
    struct Ahead {
        int32_t keyCount = 0;
        std::array<uint64_t, 27> keys{};
        CellsAround around;
    };
    std::array<Ahead, kRing> ring{};
    auto findKeys = [&](int32_t p) {
        Ahead& a = ring[static_cast<size_t>(p % kRing)];
        // An unselected point leaves the old entry in place; the main loop skips the same points
        // and does not read it.
        if (!s.searchSelection.contains(p)) {
            return;
        }
        a.keyCount = keysAround(s, search, p, a.keys);
        for (int32_t k = 0; k < a.keyCount; ++k) {
            __builtin_prefetch(
                &s.cells
                     .slots[static_cast<size_t>(hashOf(a.keys[static_cast<size_t>(k)], s.cells.slotShift))]);
        }
    };
    auto findCells = [&](int32_t p) {
        Ahead& a = ring[static_cast<size_t>(p % kRing)];
        if (!s.searchSelection.contains(p)) {
            return;
        }
        CellsAround& around = a.around;
        around.count = rangesOf(s.cells, a.keys, a.keyCount, around.ranges);
        for (int32_t c = 0; c < around.count; ++c) {
            __builtin_prefetch(
                &s.cells.points[static_cast<size_t>(around.ranges[static_cast<size_t>(c)].begin)]);
        }
    };
    FirstReads reads{};
    // The three warm-up loops run the stages for the first points, which no earlier point could
    // start. In a full block they cover 16, 8 and 4 points, and the main loop goes on at its first
    // step with the 17th, 9th and 5th.
    for (int32_t q = first; ahead && q < std::min(first + kAhead, end); ++q) {
        firstReads(s, search, q, reads);
        for (const void* at : reads) {
            __builtin_prefetch(at);
        }
    }
    for (int32_t q = first; ahead && q < std::min(first + kAhead / 2, end); ++q) {
        findKeys(q);
    }
    for (int32_t q = first; ahead && q < std::min(first + kNear, end); ++q) {
        findCells(q);
    }
    for (int32_t q = first; q < end; ++q) {
        if (ahead && q + kAhead < end) {
            firstReads(s, search, q + kAhead, reads);
            for (const void* at : reads) {
                __builtin_prefetch(at);
            }
        }
        if (ahead && q + kAhead / 2 < end) {
            findKeys(q + kAhead / 2);
        }
        if (ahead && q + kNear < end) {
            findCells(q + kNear);
        }
        if (!s.searchSelection.contains(q)) {
            continue;
        }
        const double rq = queryRadiusOf(search, q);
        PointSearch state;
        const size_t before = list ? list->size() : 0;
        if (searched) {
            searchTargets(s, search, q, rq, ring[static_cast<size_t>(q % kRing)].around, state, list, tests);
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
        // Targets arrive cell by cell. Sorting this point's part makes the first one that
        // qualifies in the pick the lowest index.
        std::sort(list->begin() + static_cast<std::ptrdiff_t>(before), list->end());
        s.candidateCounts[static_cast<size_t>(q)] = static_cast<int32_t>(list->size() - before);
    }
}

// A target is free when it has no target yet or snapped to itself. One that snapped to another
// point is refused: with bestTarget[5] at 2, nothing further snaps to 5. The lookup is by target
// number, so queries and targets must number the same points.
bool qualifies(const FuseScratch& s, int32_t c) {
    const int32_t b = s.bestTarget[static_cast<size_t>(c)];
    return b == -1 || b == c;
}

// The first accepted target of q, in ascending order, that qualifies.
// Counts the tests.
int32_t walkTargets(const FuseScratch& s, const SnapSearch& search, int32_t q, StopCounter& tests) {
    const double rq = queryRadiusOf(search, q);
    double rank = 0.0;
    if (!search.useCells) {
        for (int32_t t = 0; t < search.targetCount; ++t) {
            if (s.targetSelection.contains(t) && accepts(search, q, rq, t, targetPosition(search, t), rank) &&
                qualifies(s, t)) {
                tests.add(t + 1);
                return t;
            }
        }
        tests.add(search.targetCount);
        return -1;
    }
    std::array<CellRange, 27> ranges{};
    const int32_t count = cellsAround(s, search, q, ranges);
    while (true) {
        tests.add(1);
        int32_t head = -1;
        // The cells' ranges are each in ascending order, so taking the smallest head every time
        // visits the targets in index order without a list. Heads 7, 3 and 9 give 3, and then that
        // cell offers its next.
        for (int32_t c = 0; c < count; ++c) {
            const CellRange& r = ranges[static_cast<size_t>(c)];
            if (r.begin < r.end &&
                (head < 0 ||
                 s.cells.points[static_cast<size_t>(r.begin)].index <
                     s.cells.points[static_cast<size_t>(ranges[static_cast<size_t>(head)].begin)].index)) {
                head = c;
            }
        }
        if (head < 0) {
            return -1;
        }
        const CellPoint& target =
            s.cells.points[static_cast<size_t>(ranges[static_cast<size_t>(head)].begin++)];
        if (accepts(search, q, rq, target.index, target.position, rank) && qualifies(s, target.index)) {
            return target.index;
        }
    }
}

}  // namespace

// Unsigned products wrap by definition. Different cells can get the same key, which costs extra
// distance tests but gives no wrong target.
uint64_t cellKey(uint64_t cx, uint64_t cy, uint64_t cz) {
    return (cx * kAxisMix[0]) ^ (cy * kAxisMix[1]) ^ (cz * kAxisMix[2]);
}

int64_t cellCoordinate(double v) {
    const double f = std::floor(v);
    // A NaN position goes to cell 0; the distance test refuses it later.
    if (std::isnan(f)) {
        return 0;
    }
    // Casting a double outside the int64_t range is undefined, so such values go to the limits.
    // The literal rounds to 2^63, the first value too large, hence the >=.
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
    // The largest distance at which a selected pair can be accepted: target radius 0.2, query
    // radius 0.1 and snap distance 0.5 give 0.8, and so cells of at least 1.6.
    search.searchRadius = largestTarget + (largestQuery + search.snapDistance);
    // An infinite or NaN reach gives no usable cell size, so the search then tests the selected
    // targets one by one.
    search.useCells = std::isfinite(search.searchRadius);
    search.cellSize = 1.0;
    s.cells.pairs.clear();
    s.cells.points.clear();
    if (!search.useCells) {
        return;
    }
    const math::BBox3<float> box = target.boundingBox();
    float d = 0.0f;
    if (box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z) {
        const float dx = box.max.x - box.min.x;
        const float dy = box.max.y - box.min.y;
        const float dz = box.max.z - box.min.z;
        // A billionth of the box diagonal as the least cell size limits the box to about 1e9 cells
        // per axis, even when the reach is tiny or 0.
        d = std::sqrt(dx * dx + dy * dy + dz * dz) * 1e-9f;
    }
    search.cellSize = std::max(static_cast<double>(d), 2 * search.searchRadius);
    if (search.cellSize < 1e-12) {
        search.cellSize = 1e-12;
    }
    const double h = search.cellSize;
    // The selected targets in order, a block of them per task at the offset
    // the counts before it give.
    const int32_t blocks = (search.targetCount + kBlock - 1) / kBlock;
    // Counts go in one place late, so the running sum gives starts: 3, 0 and 5 selected targets
    // become 0, 3, 3, 8. Each task can then write its pairs without locks.
    TrackedVector<int64_t> firstOfBlock(static_cast<size_t>(blocks) + 1, 0);
    const BitArray& selected = s.targetSelection.bits;
    search.stop.check();
    tbb::parallel_for(tbb::blocked_range<int32_t>(0, blocks), [&](const tbb::blocked_range<int32_t>& r) {
        for (int32_t b = r.begin(); b < r.end(); ++b) {
            firstOfBlock[static_cast<size_t>(b) + 1] = selected.countRange(
                int64_t{b} * kBlock, std::min<int64_t>((int64_t{b} + 1) * kBlock, search.targetCount));
        }
    });
    for (size_t b = 0; b < static_cast<size_t>(blocks); ++b) {
        firstOfBlock[b + 1] += firstOfBlock[b];
    }
    s.cells.pairs.resize(static_cast<size_t>(firstOfBlock.back()));
    tbb::parallel_for(tbb::blocked_range<int32_t>(0, blocks), [&](const tbb::blocked_range<int32_t>& r) {
        for (int32_t b = r.begin(); b < r.end(); ++b) {
            search.stop.check();
            auto at = static_cast<size_t>(firstOfBlock[static_cast<size_t>(b)]);
            const int32_t end = std::min(b * kBlock + kBlock, search.targetCount);
            for (int32_t t = b * kBlock; t < end; ++t) {
                if (!s.targetSelection.contains(t)) {
                    continue;
                }
                std::array<uint64_t, 3> c{};
                for (int k = 0; k < 3; ++k) {
                    c[static_cast<size_t>(k)] = static_cast<uint64_t>(cellCoordinate(
                        search.targetPositions[3 * static_cast<size_t>(t) + static_cast<size_t>(k)] / h));
                }
                s.cells.pairs[at++] = {tableKey(blockKey(c[0], c[1], c[2]), cellInBlock(c[0], c[1], c[2])),
                                       t};
            }
        }
    });
    // By key, then point: each cell's points ascending.
    search.stop.check();
    // Equal keys have to lie together for a cell to be one range, and walkTargets needs the
    // ascending points for its merge.
    sortCellPairs(s.cells);
    search.stop.check();
    CellTable& cells = s.cells;
    const size_t pairs = cells.pairs.size();
    cells.points.resize(pairs);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, pairs, 4096), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t i = r.begin(); i < r.end(); ++i) {
            CellPoint& point = cells.points[i];
            point.index = cells.pairs[i].second;
            const double* const at = targetPosition(search, point.index);
            point.position[0] = at[0];
            point.position[1] = at[1];
            point.position[2] = at[2];
        }
    });
    search.stop.check();
    fillCellSlots(cells);
}

// Packs the values as x, y, z triples, the layout that the searches index by 3 * point. Missing
// components become 0 and those past the third are dropped.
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
    // Sized before the parallel loop, as the tasks index into these without growing them. Zero
    // counts for unselected points keep the offsets in pickListTargets right.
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

// Goes through the points in ascending order on one thread, as each choice changes what qualifies
// for the next. If points 0, 1 and 2 are unsnapped and in reach of each other, 0 takes itself and
// 1 and 2 take 0; a point 3 that reaches just 1, 2 and itself then refuses 1 and 2 and takes
// itself.
void pickListTargets(FuseScratch& s, const SnapSearch& search) {
    const int32_t blocks = (search.queryCount + kBlock - 1) / kBlock;
    StopCounter tests(search.stop, kStopStretch);
    for (int32_t b = 0; b < blocks; ++b) {
        search.stop.check();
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
                // The walk tests in the same ascending order, so a dropped list changes the cost
                // but not the choice.
                s.bestTarget[static_cast<size_t>(p)] = walkTargets(s, search, p, tests);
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
