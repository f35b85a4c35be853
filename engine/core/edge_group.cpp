/*
 * Keeps a set of undirected edges as a list in insertion order plus an open-addressing index of
 * list positions, probed linearly. A removed edge leaves a {-1, -1} entry in the list until a
 * compaction closes the gaps, while the index is repaired at once or rebuilt. The index has a
 * power-of-two size and stays at most 70% full, so a probe meets an empty slot. Changes to the
 * edges draw a new data id, which copies share until one of them changes.
 */
#include "core/edge_group.h"

#include <algorithm>
#include <atomic>
#include <bit>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "core/cook_stop_work.h"
#include "core/detail_compact.h"
#include "core/page_attribute.h"
#include "core/strings_table.h"
#include "core/unfilled_vector.h"

namespace zv::geo {

// The result is a power of two above 10n/7, which keeps n edges within the 70% that add allows.
// For n = 5, need is 7 and the index gets 8 slots; for n = 6, need is 8 and it gets 16.
int64_t EdgeGroup::slotsFor(int64_t n) {
    const int64_t need = std::max<int64_t>(7, 10 * n / 7);
    return static_cast<int64_t>(std::bit_ceil(static_cast<uint64_t>(need) + 1));
}

// Ordering the ends first gives (a, b) and (b, a) the same hash, which findSlot relies on.
uint64_t EdgeGroup::hash(int64_t a, int64_t b) {
    const auto lo = static_cast<uint64_t>(std::min(a, b));
    const auto hi = static_cast<uint64_t>(std::max(a, b));
    uint64_t x = (lo * 0x9e3779b97f4a7c15ull) ^ hi;
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

namespace {

// An edge's full hash and its list position.
struct Keyed {
    uint64_t hash;
    int64_t pos;
};

// Fills an empty index (`slots` a power of two, every slot -1) with the list
// as linear probing would, without its random accesses: the edges are bucketed
// by the high bits of their home slot, sorted by home slot within a bucket and
// each run laid out in slot order from a cursor carried from bucket to bucket.
// Of equal edges the first in the list stays; dropped ones and degenerate or
// negative edges are marked. True when any edge is dropped.
bool placeInOrder(const EdgeGroup::Edge* edges, int64_t n, int64_t* index, std::size_t slots,
                  uint8_t* dropped) {
    const uint64_t mask = slots - 1;
    const int slotBits = std::countr_zero(static_cast<uint64_t>(slots));
    // Between 2^12 and 2^24 slots each bucket spans 4096 of them: 2^20 slots make 256 buckets. An
    // index of 256 slots is a single bucket.
    const int bucketBits = std::clamp(slotBits - 12, 0, 12);
    const std::size_t buckets = std::size_t{1} << bucketBits;
    const int shift = slotBits - bucketBits;
    const auto chunks = static_cast<std::size_t>(std::clamp<int64_t>(n / 32768, 1, 64));
    const auto chunkBegin = [&](std::size_t c) {
        return static_cast<int64_t>(c) * n / static_cast<int64_t>(chunks);
    };
    const auto usable = [](const EdgeGroup::Edge& e) {
        return e.a >= 0 && e.b >= 0 && e.a != e.b;
    };

    // Per chunk and bucket counts, turned into write offsets in bucket order.
    TrackedVector<int64_t> offsets(chunks * buckets, 0);
    std::atomic<bool> anyDropped{false};
    tbb::parallel_for(std::size_t{0}, chunks, [&](std::size_t c) {
        int64_t* count = offsets.data() + c * buckets;
        for (int64_t i = chunkBegin(c); i < chunkBegin(c + 1); ++i) {
            const EdgeGroup::Edge& e = edges[i];
            if (!usable(e)) {
                dropped[i] = 1;
                anyDropped.store(true, std::memory_order_relaxed);
                continue;
            }
            ++count[(EdgeGroup::hash(e.a, e.b) & mask) >> shift];
        }
    });
    TrackedVector<int64_t> bucketStart(buckets + 1);
    int64_t total = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
        bucketStart[b] = total;
        // Within a bucket the chunks get consecutive ranges in chunk order, so they can write in
        // parallel without overlap and the bucket keeps list order. With counts 2 and 3 in the
        // first bucket, the chunks start at 0 and 2.
        for (std::size_t c = 0; c < chunks; ++c) {
            const int64_t k = offsets[c * buckets + b];
            offsets[c * buckets + b] = total;
            total += k;
        }
    }
    bucketStart[buckets] = total;
    UnfilledVector<Keyed> keyed(static_cast<std::size_t>(total));
    // This pass must use the same chunk bounds and the same test as the counting pass, or the
    // offsets would not fit.
    tbb::parallel_for(std::size_t{0}, chunks, [&](std::size_t c) {
        int64_t* at = offsets.data() + c * buckets;
        for (int64_t i = chunkBegin(c); i < chunkBegin(c + 1); ++i) {
            const EdgeGroup::Edge& e = edges[i];
            if (usable(e)) {
                const uint64_t h = EdgeGroup::hash(e.a, e.b);
                keyed[static_cast<std::size_t>(at[(h & mask) >> shift]++)] = Keyed{h, i};
            }
        }
    });

    // Within a bucket: counting-sorted by home slot, list order kept among
    // equal home slots; later equal edges get position -1. kept[b] edges stay
    // and their run ends at reach[b] at least (a slot count, unwrapped).
    TrackedVector<int64_t> kept(buckets);
    TrackedVector<int64_t> reach(buckets);
    const std::size_t width = std::size_t{1} << shift;
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, buckets, 16),
                      [&](const tbb::blocked_range<std::size_t>& range) {
                          TrackedVector<int64_t> at(width + 1);
                          TrackedVector<Keyed> order;
                          for (std::size_t b = range.begin(); b < range.end(); ++b) {
                              Keyed* first = keyed.data() + bucketStart[b];
                              Keyed* last = keyed.data() + bucketStart[b + 1];
                              const uint64_t base = static_cast<uint64_t>(b) << shift;
                              const auto slotOf = [&](const Keyed& k) {
                                  return static_cast<std::size_t>((k.hash & mask) - base);
                              };
                              std::fill(at.begin(), at.end(), 0);
                              for (const Keyed* k = first; k < last; ++k) {
                                  ++at[slotOf(*k) + 1];
                              }
                              for (std::size_t i = 0; i < width; ++i) {
                                  at[i + 1] += at[i];
                              }
                              order.resize(static_cast<std::size_t>(last - first));
                              for (const Keyed* k = first; k < last; ++k) {
                                  order[static_cast<std::size_t>(at[slotOf(*k)]++)] = *k;
                              }
                              std::copy(order.begin(), order.end(), first);
                              for (Keyed* run = first; run < last;) {
                                  Keyed* runEnd = run + 1;
                                  while (runEnd < last && slotOf(*runEnd) == slotOf(*run)) {
                                      ++runEnd;
                                  }
                                  // Equal edges have equal hashes and so share a home slot, which
                                  // makes it enough to compare within one run.
                                  for (Keyed* k = run + 1; k < runEnd; ++k) {
                                      const EdgeGroup::Edge& e = edges[k->pos];
                                      for (const Keyed* j = run; j < k; ++j) {
                                          if (j->pos < 0 || j->hash != k->hash) {
                                              continue;
                                          }
                                          const EdgeGroup::Edge& o = edges[j->pos];
                                          if ((o.a == e.a && o.b == e.b) || (o.a == e.b && o.b == e.a)) {
                                              dropped[k->pos] = 1;
                                              anyDropped.store(true, std::memory_order_relaxed);
                                              k->pos = -1;
                                              break;
                                          }
                                      }
                                  }
                                  run = runEnd;
                              }
                              int64_t count = 0;
                              for (const Keyed* k = first; k < last; ++k) {
                                  count += k->pos >= 0;
                              }
                              // A kept edge with home slot h and left edges still to place, itself
                              // included, forces the run to end at h + left or later. Homes 2, 2
                              // and 5 give 5, 4 and 6, so reach is 6: slots 2, 3 and 5 are filled.
                              int64_t r = 0;
                              int64_t left = count;
                              for (const Keyed* k = first; k < last; ++k) {
                                  if (k->pos >= 0) {
                                      r = std::max(r, static_cast<int64_t>(k->hash & mask) + left);
                                      --left;
                                  }
                              }
                              kept[b] = count;
                              reach[b] = r;
                          }
                      });

    // Each bucket's run starts where the previous one ended. Runs passing the
    // last slot wrap to the front, so the first bucket starts past them: the
    // smallest start that the wrapped runs end at.
    TrackedVector<int64_t> cursor(buckets);
    int64_t front = 0;
    // With 8 slots and homes 6, 7 and 7 the first round ends at 9, so one edge wraps into slot 0
    // and front becomes 1; the second round ends at 9 again and the loop stops.
    for (;;) {
        int64_t at = front;
        for (std::size_t b = 0; b < buckets; ++b) {
            cursor[b] = at;
            at = kept[b] > 0 ? std::max(at + kept[b], reach[b]) : at;
        }
        const int64_t wrapped = at - static_cast<int64_t>(slots);
        if (wrapped <= front) {
            break;
        }
        front = wrapped;
    }
    tbb::parallel_for(std::size_t{0}, buckets, [&](std::size_t b) {
        int64_t at = cursor[b];
        for (const Keyed* k = keyed.data() + bucketStart[b]; k < keyed.data() + bucketStart[b + 1]; ++k) {
            if (k->pos >= 0) {
                at = std::max(at, static_cast<int64_t>(k->hash & mask));
                index[static_cast<uint64_t>(at) & mask] = k->pos;
                ++at;
            }
        }
    });
    return anyDropped.load();
}

}  // namespace

EdgeGroup::EdgeGroup(StringsTable* strings, std::string_view name, bool internal)
    : strings_(strings), internal_(internal), dataId_(drawDataId()) {
    if (strings_ && !name.empty()) {
        nameId_ = strings_->add(name);
    }
}

// The copy keeps the data id, since its content is the same, and takes its own name reference for
// its own destructor to release.
EdgeGroup::EdgeGroup(const EdgeGroup& other)
    : strings_(other.strings_),
      nameId_(other.nameId_),
      internal_(other.internal_),
      count_(other.count_),
      removed_(other.removed_),
      dataId_(other.dataId_) {
    // A large group's lists copy with looks at the current stop.
    const CookStop stop = CookStop::current();
    copyLooking(edges_, other.edges_, stop);
    copyLooking(index_, other.index_, stop);
    // The reference comes after the list copies: if one of them throws, no destructor runs to give
    // it back.
    if (strings_ && nameId_ != -1) {
        strings_->addRef(nameId_);
    }
}

EdgeGroup::~EdgeGroup() {
    if (strings_ && nameId_ != -1) {
        strings_->remove(nameId_);
    }
}

void EdgeGroup::newDataId() {
    dataId_ = drawDataId();
}

std::size_t EdgeGroup::homeSlot(int64_t a, int64_t b) const {
    return static_cast<std::size_t>(hash(a, b) & (index_.size() - 1));
}

// Returns a slot of the index, not a list position, or -1. The probe ends at the first empty slot,
// so removal must leave no gap between an edge and its home slot.
int64_t EdgeGroup::findSlot(int64_t a, int64_t b) const {
    if (index_.empty()) {
        return -1;
    }
    const std::size_t mask = index_.size() - 1;
    for (std::size_t slot = homeSlot(a, b);; slot = (slot + 1) & mask) {
        const int64_t pos = index_[slot];
        if (pos < 0) {
            return -1;
        }
        const Edge& e = edges_[static_cast<std::size_t>(pos)];
        if ((e.a == a && e.b == b) || (e.a == b && e.b == a)) {
            return static_cast<int64_t>(slot);
        }
    }
}

// Checks neither for duplicates nor for room: the caller must have ruled out the first and left an
// empty slot, or the probe would not end.
void EdgeGroup::insertIntoIndex(int64_t pos) {
    const Edge& e = edges_[static_cast<std::size_t>(pos)];
    const std::size_t mask = index_.size() - 1;
    std::size_t slot = homeSlot(e.a, e.b);
    while (index_[slot] >= 0) {
        slot = (slot + 1) & mask;
    }
    index_[slot] = pos;
}

// Needs a list without dead entries, as {-1, -1} would be indexed like an edge.
void EdgeGroup::reinsertAll() {
    std::fill(index_.begin(), index_.end(), -1);
    for (std::size_t pos = 0; pos < edges_.size(); ++pos) {
        insertIntoIndex(static_cast<int64_t>(pos));
    }
}

void EdgeGroup::rebuildIndex(std::size_t slots) {
    // Allocated before anything changes, so a failure leaves the group as it was.
    TrackedVector<int64_t> fresh(slots, -1);
    dropDeadEntries(false);
    index_.swap(fresh);
    reinsertAll();
}

bool EdgeGroup::add(int64_t a, int64_t b) {
    if (a < 0 || b < 0 || a == b) {
        return false;
    }
    // Growing aims at twice the edges: with 5 edges in 8 slots a sixth gives 60 > 56, n becomes 10
    // and the index gets 16 slots. The condition also holds for an index of size 0, so the first
    // edge creates it.
    if (10 * (count_ + 1) > 7 * static_cast<int64_t>(index_.size())) {
        const int64_t n = std::max(count_ + 1, 2 * count_);
        rebuildIndex(static_cast<std::size_t>(slotsFor(n)));
    }
    if (findSlot(a, b) >= 0) {
        return false;
    }
    edges_.push_back(Edge{a, b});
    insertIntoIndex(static_cast<int64_t>(edges_.size()) - 1);
    ++count_;
    newDataId();
    return true;
}

// Into an empty group the edges are placed in bulk; otherwise they go through add one by one.
// Either way the first of equal edges stays and degenerate or negative ones are left out.
void EdgeGroup::addAll(const Edge* edges, int64_t n) {
    if (!edges_.empty()) {
        for (int64_t i = 0; i < n; ++i) {
            add(edges[i].a, edges[i].b);
        }
        return;
    }
    if (n <= 0) {
        return;
    }
    // With no edges in the list the index is all -1, the state placeInOrder needs; reserve only
    // makes it large enough.
    reserve(n);
    edges_.assign(edges, edges + n);
    TrackedVector<uint8_t> dropped(static_cast<std::size_t>(n), 0);
    const bool anyDropped = placeInOrder(edges_.data(), n, index_.data(), index_.size(), dropped.data());
    count_ = n;
    removed_ = 0;
    newDataId();
    if (!anyDropped) {
        return;
    }
    // The kept edges close up in order; the index takes their new positions.
    TrackedVector<int64_t> newPosition(static_cast<std::size_t>(n));
    std::size_t kept = 0;
    for (std::size_t i = 0; i < edges_.size(); ++i) {
        // With entry 1 of 4 dropped, entries 0, 2 and 3 get positions 0, 1 and 2. The value stored
        // for a dropped entry is not used, as the index does not hold it.
        newPosition[i] = static_cast<int64_t>(kept);
        if (!dropped[i]) {
            edges_[kept++] = edges_[i];
        }
    }
    edges_.resize(kept);
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, index_.size(), 1 << 14),
                      [&](const tbb::blocked_range<std::size_t>& r) {
                          for (std::size_t slot = r.begin(); slot < r.end(); ++slot) {
                              const int64_t pos = index_[slot];
                              if (pos >= 0) {
                                  index_[slot] = newPosition[static_cast<std::size_t>(pos)];
                              }
                          }
                      });
    count_ = static_cast<int64_t>(kept);
}

// Closes the gap in the index by moving later entries of the probe run back, so no marker for
// deleted slots is needed and count_ equals the occupied slots.
bool EdgeGroup::remove(int64_t a, int64_t b) {
    int64_t found = findSlot(a, b);
    if (found < 0) {
        return false;
    }
    auto hole = static_cast<std::size_t>(found);
    edges_[static_cast<std::size_t>(index_[hole])] = Edge{-1, -1};
    const std::size_t mask = index_.size() - 1;
    for (std::size_t j = (hole + 1) & mask; index_[j] >= 0; j = (j + 1) & mask) {
        const Edge& e = edges_[static_cast<std::size_t>(index_[j])];
        const std::size_t k = homeSlot(e.a, e.b);
        // An entry may fill the hole only if its home slot does not lie after the hole and up to
        // its own slot, counted round the end; otherwise probes would miss it. With homes 3, 3 and
        // 4 in slots 3, 4 and 5, emptying slot 3 moves the other two back to 3 and 4.
        const bool moves = hole <= j ? (k <= hole || k > j) : (k <= hole && k > j);
        if (moves) {
            index_[hole] = index_[j];
            hole = j;
        }
    }
    index_[hole] = -1;
    --count_;
    ++removed_;
    newDataId();
    // Dead entries may make up half the list: of 10 entries, 5 dead ones stay and the sixth
    // triggers compaction.
    if (2 * removed_ > static_cast<int64_t>(edges_.size())) {
        compact(false);
    }
    return true;
}

bool EdgeGroup::contains(int64_t a, int64_t b) const {
    return findSlot(a, b) >= 0;
}

// Closes the list up in order. Renumbering needs an index that still finds each live edge; pass
// false if the index is rebuilt afterwards.
void EdgeGroup::dropDeadEntries(bool renumberIndex) {
    if (removed_ == 0) {
        return;
    }
    std::size_t kept = 0;
    for (std::size_t pos = 0; pos < edges_.size(); ++pos) {
        const Edge e = edges_[pos];
        if (e.a < 0) {
            continue;
        }
        if (kept != pos) {
            edges_[kept] = e;
            if (renumberIndex) {
                // Probe for the old position; positions below pos are new ones
                // already renumbered and never equal it.
                const std::size_t mask = index_.size() - 1;
                std::size_t slot = homeSlot(e.a, e.b);
                while (index_[slot] != static_cast<int64_t>(pos)) {
                    slot = (slot + 1) & mask;
                }
                index_[slot] = static_cast<int64_t>(kept);
            }
        }
        ++kept;
    }
    edges_.resize(kept);
    removed_ = 0;
}

// Pass true if entries died without the index being updated, as its slots then still point at
// them.
void EdgeGroup::compact(bool rebuild) {
    if (removed_ == 0) {
        return;
    }
    dropDeadEntries(!rebuild);
    if (rebuild) {
        reinsertAll();
    }
}

// Grows the index but never shrinks it; a negative n counts as zero for the list and still ensures
// 8 slots.
void EdgeGroup::reserve(int64_t n) {
    edges_.reserve(static_cast<std::size_t>(std::max<int64_t>(n, 0)));
    const int64_t slots = slotsFor(n);
    if (slots > static_cast<int64_t>(index_.size())) {
        rebuildIndex(static_cast<std::size_t>(slots));
    }
}

void EdgeGroup::clear() {
    if (edges_.empty()) {
        return;
    }
    edges_.clear();
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, index_.size(), 1 << 16),
                      [&](const tbb::blocked_range<std::size_t>& r) {
                          std::fill(index_.begin() + static_cast<std::ptrdiff_t>(r.begin()),
                                    index_.begin() + static_cast<std::ptrdiff_t>(r.end()), -1);
                      });
    count_ = 0;
    removed_ = 0;
    newDataId();
}

// With n = 10 the edge (3, 12) goes and (3, 9) stays. Entries are marked dead without repairing
// the index, which is why compact must rebuild it.
void EdgeGroup::dropPointsFrom(int64_t n) {
    bool died = false;
    for (Edge& e : edges_) {
        if (e.a >= 0 && (e.a >= n || e.b >= n)) {
            e = Edge{-1, -1};
            --count_;
            ++removed_;
            died = true;
        }
    }
    if (died) {
        newDataId();
        compact(true);
    }
}

// Positions do not change, so the index stays valid; it is not shrunk, and the data id stays.
void EdgeGroup::compactCapacity() {
    compactListCapacity(edges_);
}

}  // namespace zv::geo
