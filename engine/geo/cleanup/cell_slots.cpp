#include "geo/cleanup/cell_slots.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace zv::geo::cleanup {

namespace {

// Pairs per task; a cell belongs to the chunk of its first pair.
constexpr size_t kChunk = 16384;

bool startsCell(const CellTable& cells, size_t i) {
    return i == 0 || cells.pairs[i].first != cells.pairs[i - 1].first;
}

// fn(begin, end) for the pairs of every cell of chunk k, in order.
template <class Fn>
void forCellsOfChunk(const CellTable& cells, size_t k, Fn&& fn) {
    const size_t pairs = cells.pairs.size();
    const size_t last = std::min(pairs, (k + 1) * kChunk);
    size_t i = k * kChunk;
    while (i < last && !startsCell(cells, i)) {
        ++i;
    }
    while (i < last) {
        size_t end = i + 1;
        while (end < pairs && cells.pairs[end].first == cells.pairs[i].first) {
            ++end;
        }
        fn(i, end);
        i = end;
    }
}

// body(k) for every chunk, in parallel.
template <class Body>
void forChunks(size_t chunks, Body&& body) {
    tbb::parallel_for(tbb::blocked_range<size_t>(0, chunks, 1), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t k = r.begin(); k < r.end(); ++k) {
            body(k);
        }
    });
}

void markOccupied(CellTable& cells, uint64_t key) {
    std::atomic_ref<uint64_t>(
        cells.occupied[static_cast<size_t>(hashOf(blockOfKey(key), cells.occupiedShift))])
        .fetch_or(uint64_t{1} << (key & kCellBits), std::memory_order_relaxed);
}

}  // namespace

void sortCellPairs(CellTable& cells) {
    const size_t pairs = cells.pairs.size();
    // About 512 pairs per bucket, at most 2^14 buckets.
    int32_t bits = 0;
    while (bits < 14 && (size_t{512} << bits) < pairs) {
        ++bits;
    }
    const size_t buckets = size_t{1} << bits;
    auto bucketOf = [bits](uint64_t key) {
        return bits == 0 ? size_t{0} : static_cast<size_t>(key >> (64 - bits));
    };
    const size_t chunks = (pairs + kChunk - 1) / kChunk;
    // at[k * buckets + b]: where chunk k's pairs of bucket b go, chunks in
    // order within each bucket so that the order stays that of the input.
    TrackedVector<int64_t> at(chunks * buckets, 0);
    forChunks(chunks, [&](size_t k) {
        int64_t* const count = at.data() + k * buckets;
        for (size_t i = k * kChunk; i < std::min(pairs, (k + 1) * kChunk); ++i) {
            ++count[bucketOf(cells.pairs[i].first)];
        }
    });
    TrackedVector<int64_t> bucketStart(buckets + 1, 0);
    int64_t next = 0;
    for (size_t b = 0; b < buckets; ++b) {
        bucketStart[b] = next;
        for (size_t k = 0; k < chunks; ++k) {
            const int64_t count = at[k * buckets + b];
            at[k * buckets + b] = next;
            next += count;
        }
    }
    bucketStart[buckets] = next;
    cells.bucketed.resize(pairs);
    forChunks(chunks, [&](size_t k) {
        int64_t* const place = at.data() + k * buckets;
        for (size_t i = k * kChunk; i < std::min(pairs, (k + 1) * kChunk); ++i) {
            cells.bucketed[static_cast<size_t>(place[bucketOf(cells.pairs[i].first)]++)] = cells.pairs[i];
        }
    });
    tbb::parallel_for(tbb::blocked_range<size_t>(0, buckets, 16), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t b = r.begin(); b < r.end(); ++b) {
            auto* const first = cells.bucketed.data() + bucketStart[b];
            auto* const last = cells.bucketed.data() + bucketStart[b + 1];
            std::sort(first, last);
            std::copy(first, last, cells.pairs.data() + bucketStart[b]);
        }
    });
}

// Home slots ascend with the keys, and every cell up to the first that runs
// past the last slot leaves its slots up to its own taken, so cell c lands in
// the later of its home slot and the slot after cell c - 1: slot
// c + max(home(j) - j) over the cells j <= c. The cells past the last slot
// wrap to the front one at a time.
void fillCellSlots(CellTable& cells) {
    const size_t pairs = cells.pairs.size();
    const size_t chunks = (pairs + kChunk - 1) / kChunk;
    TrackedVector<int64_t> firstCell(chunks + 1, 0);
    forChunks(chunks, [&](size_t k) {
        int64_t count = 0;
        forCellsOfChunk(cells, k, [&](size_t, size_t) { ++count; });
        firstCell[k + 1] = count;
    });
    for (size_t k = 0; k < chunks; ++k) {
        firstCell[k + 1] += firstCell[k];
    }
    const auto cellCount = static_cast<size_t>(firstCell.back());
    // At most half of the slots taken; about 16 filter bits per pair.
    int32_t bits = 1;
    while ((size_t{1} << bits) < 2 * cellCount) {
        ++bits;
    }
    cells.slotShift = 64 - bits;
    const size_t size = size_t{1} << bits;
    cells.slots.resize(size);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, size, 1 << 14), [&](const tbb::blocked_range<size_t>& r) {
        std::fill(cells.slots.begin() + static_cast<std::ptrdiff_t>(r.begin()),
                  cells.slots.begin() + static_cast<std::ptrdiff_t>(r.end()), CellSlot{});
    });
    int32_t filterBits = 7;
    while (filterBits < 40 && (uint64_t{1} << filterBits) < 16 * static_cast<uint64_t>(pairs)) {
        ++filterBits;
    }
    cells.occupiedShift = 64 - (filterBits - 6);
    cells.occupied.assign(size_t{1} << (filterBits - 6), 0);

    auto home = [&](size_t i) {
        return static_cast<int64_t>(hashOf(cells.pairs[i].first, cells.slotShift));
    };
    // lead[k]: the largest home(j) - j over the cells before chunk k.
    TrackedVector<int64_t> lead(chunks + 1, std::numeric_limits<int64_t>::min());
    forChunks(chunks, [&](size_t k) {
        int64_t c = firstCell[k];
        int64_t most = std::numeric_limits<int64_t>::min();
        forCellsOfChunk(cells, k, [&](size_t begin, size_t) { most = std::max(most, home(begin) - c++); });
        lead[k + 1] = most;
    });
    for (size_t k = 0; k < chunks; ++k) {
        lead[k + 1] = std::max(lead[k + 1], lead[k]);
    }
    // Per chunk, the first pair of its first cell past the last slot.
    TrackedVector<size_t> wrapped(chunks, pairs);
    forChunks(chunks, [&](size_t k) {
        int64_t c = firstCell[k];
        int64_t run = lead[k];
        forCellsOfChunk(cells, k, [&](size_t begin, size_t end) {
            run = std::max(run, home(begin) - c);
            const int64_t slot = c++ + run;
            if (slot >= static_cast<int64_t>(size)) {
                wrapped[k] = std::min(wrapped[k], begin);
                return;
            }
            const uint64_t key = cells.pairs[begin].first;
            cells.slots[static_cast<size_t>(slot)] = {key, static_cast<int32_t>(begin),
                                                      static_cast<int32_t>(end)};
            markOccupied(cells, key);
        });
    });
    size_t from = pairs;
    for (const size_t first : wrapped) {
        from = std::min(from, first);
    }
    const size_t mask = size - 1;
    for (size_t i = from; i < pairs;) {
        const uint64_t key = cells.pairs[i].first;
        size_t end = i + 1;
        while (end < pairs && cells.pairs[end].first == key) {
            ++end;
        }
        auto slot = static_cast<size_t>(hashOf(key, cells.slotShift));
        while (cells.slots[slot].end != 0) {
            slot = (slot + 1) & mask;
        }
        cells.slots[slot] = {key, static_cast<int32_t>(i), static_cast<int32_t>(end)};
        markOccupied(cells, key);
        i = end;
    }
}

}  // namespace zv::geo::cleanup
