// The ranked walk of a sweep. Entries are tried in ranked order; an entry's
// collapse reads and writes only the alive triangles around its point and
// its targets, their points and their input polygons. Rounds over a window
// of the next unfinished entries therefore claim those points and polygons
// for the lowest entry that asks: an entry holding every claim depends on no
// earlier unfinished entry, and the round collapses all such entries at once.
// The rest wait for a later round. Every entry thus sees what it would see
// in the one-at-a-time walk, at any thread count. Rounds stay where the
// target cannot be reached within the window and below the walk's limit;
// the rest of the walk goes one entry at a time.

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>

#include "geo/polyreduce/reducer_impl.h"

namespace zv::geo::polyreduce {
namespace {

constexpr int32_t kUnclaimed = std::numeric_limits<int32_t>::max();
// Claims an entry may hold; an entry that needs more waits until it is the
// first unfinished one and then goes alone.
constexpr int kMaxPointClaims = 128;
constexpr int kMaxPolygonClaims = 64;
// Window sizes, and the smallest walk worth going in rounds.
constexpr int64_t kMinWindow = 256;
constexpr int64_t kMaxWindow = 8192;
constexpr int64_t kFirstWindow = 1024;

enum class EntryKind : uint8_t {
    // Nothing to try: the point or every target is already stamped.
    Idle,
    Claims,
    // More claims than an entry may hold.
    Large,
};

struct RoundEntry {
    int64_t index = 0;
    EntryKind kind = EntryKind::Idle;
    bool won = false;
    bool done = false;
    int32_t pointClaims = 0;
    int32_t polygonClaims = 0;
    CountChange change;
};

void claim(int32_t& slot, int32_t index) {
    std::atomic_ref<int32_t> ref(slot);
    int32_t current = ref.load(std::memory_order_relaxed);
    while (index < current && !ref.compare_exchange_weak(current, index, std::memory_order_relaxed)) {
    }
}

bool holds(int32_t& slot, int32_t index) {
    return std::atomic_ref<int32_t>(slot).load(std::memory_order_relaxed) == index;
}

void unclaim(int32_t& slot) {
    std::atomic_ref<int32_t>(slot).store(kUnclaimed, std::memory_order_relaxed);
}

}  // namespace

bool Reducer::Impl::walkEntry(int32_t p, CollapseScratch& s, CountChange& change) {
    const uint32_t stamp = static_cast<uint32_t>(sweep);
    const size_t ps = static_cast<size_t>(p);
    if (sweepStamp[ps] == stamp) {
        return false;
    }
    const int32_t a = firstTarget[ps];
    const int32_t b = secondTarget[ps];
    const bool aStale = sweepStamp[static_cast<size_t>(a)] == stamp;
    const bool bStale = b >= 0 && sweepStamp[static_cast<size_t>(b)] == stamp;
    bool done = !aStale && collapse(p, a, firstPosition[ps], firstViaDiagonal[ps] != 0, s, change);
    if (!done && b >= 0 && !bStale) {
        done = collapse(p, b, secondPosition[ps], secondViaDiagonal[ps] != 0, s, change);
    }
    if (!done && !aStale && !bStale) {
        cost[ps] = std::numeric_limits<float>::infinity();
    }
    return done;
}

namespace {

// The walk of one sweep over ranked, in rounds where it may and one entry at
// a time elsewhere.
class RankedWalk {
public:
    RankedWalk(Reducer::Impl& r, bool byPoints, int64_t target)
        : r_(r),
          byPoints_(byPoints),
          target_(target),
          n_(static_cast<int64_t>(r.ranked.size())),
          limit_(limitOf(r, byPoints, target, n_)) {}

    int64_t run(bool& reached) {
        int64_t start = 0;
        const int64_t last = std::min(n_ - 1, limit_);
        if (last + 1 >= 2 * kMinWindow && tbb::this_task_arena::max_concurrency() > 1) {
            start = inRounds(last);
        }
        return oneAtATime(start, reached);
    }

private:
    static int64_t limitOf(const Reducer::Impl& r, bool byPoints, int64_t target, int64_t n) {
        const int64_t current = byPoints ? r.pointCount : r.polygonCount;
        const int64_t excess = r.passedTarget ? n : std::max<int64_t>(1, current - target);
        return std::max<int64_t>(0, std::min(n / 8, excess + excess / 8));
    }

    int64_t count() const { return byPoints_ ? r_.pointCount : r_.polygonCount; }

    void apply(const CountChange& c) {
        r_.pointCount += c.points;
        r_.polygonCount += c.polygons;
        r_.livePolygons += c.livePolygons;
    }

    // Entries a window may hold with the target out of its reach: each
    // collapse removes one point, and at most two input polygons lose their
    // last triangle, while every live polygon counts at least once.
    int64_t safeWindow() const {
        if (r_.passedTarget) {
            return kMaxWindow;
        }
        const int64_t room = byPoints_ ? r_.pointCount - target_ - 1 : (r_.livePolygons - target_ - 1) / 2;
        return std::min(kMaxWindow, room);
    }

    // Rounds over the entries up to last; returns the first entry left for
    // the one-at-a-time walk.
    int64_t inRounds(int64_t last) {
        // Every round drops its claims, so the lists stay unclaimed between walks.
        if (r_.pointClaims.size() != r_.pointState.size()) {
            r_.pointClaims.assign(r_.pointState.size(), kUnclaimed);
            r_.polygonClaims.assign(static_cast<size_t>(r_.inputPolygons), kUnclaimed);
        }
        finished_.assign(static_cast<size_t>(last) + 1, 0);
        pointSlots_.resize(static_cast<size_t>(kMaxWindow * kMaxPointClaims));
        polygonSlots_.resize(static_cast<size_t>(kMaxWindow * kMaxPolygonClaims));
        TrackedVector<int64_t> pending;
        TrackedVector<RoundEntry> window;
        int64_t cursor = 0;
        int64_t size = kFirstWindow;
        for (;;) {
            const int64_t room = safeWindow();
            if (room < kMinWindow || (pending.empty() && cursor > last)) {
                break;
            }
            size = std::min(size, room);
            window.clear();
            for (int64_t j : pending) {
                window.emplace_back().index = j;
            }
            while (static_cast<int64_t>(window.size()) < size && cursor <= last) {
                window.emplace_back().index = cursor++;
            }
            const int64_t won = round(window);
            pending.clear();
            for (const RoundEntry& e : window) {
                if (e.kind == EntryKind::Idle || e.won) {
                    finished_[static_cast<size_t>(e.index)] = 1;
                    if (e.done) {
                        ++k_;
                        ++r_.roundCollapses;
                        apply(e.change);
                        ahead_.push_back({e.index, byPoints_ ? e.change.points : e.change.polygons});
                    }
                } else {
                    pending.push_back(e.index);
                }
            }
            const int64_t w = static_cast<int64_t>(window.size());
            if (3 * won > w) {
                size = std::min(kMaxWindow, 2 * size);
            } else if (8 * won < w) {
                size = std::max(kMinWindow, size / 2);
            }
        }
        const int64_t first = pending.empty() ? cursor : pending.front();
        // Collapses beyond the first unfinished entry are not yet in the
        // count the one-at-a-time walk compares with the target.
        std::erase_if(ahead_, [&](const Ahead& a) { return a.index < first; });
        std::sort(ahead_.begin(), ahead_.end(),
                  [](const Ahead& x, const Ahead& y) { return x.index < y.index; });
        for (const Ahead& a : ahead_) {
            aheadChange_ += a.change;
        }
        return first;
    }

    // Claims, then the collapses of the entries that hold all their claims;
    // returns the number of entries finished.
    int64_t round(TrackedVector<RoundEntry>& window) {
        const int64_t w = static_cast<int64_t>(window.size());
        // The same split for the claims and the collapses, so that a
        // collapse finds its neighbourhood in the cache its claims filled.
        const tbb::blocked_range<int64_t> all(0, w, 32);
        tbb::parallel_for(
            all,
            [&](const tbb::blocked_range<int64_t>& range) {
                for (int64_t i = range.begin(); i != range.end(); ++i) {
                    makeClaims(window[static_cast<size_t>(i)], i);
                }
            },
            affinity_);
        // Nothing after a large entry may go before it.
        int64_t barrier = w;
        for (int64_t i = 0; i < w; ++i) {
            if (window[static_cast<size_t>(i)].kind == EntryKind::Large) {
                barrier = i;
                break;
            }
        }
        tbb::parallel_for(
            all,
            [&](const tbb::blocked_range<int64_t>& range) {
                CollapseScratch& s = scratch_.local();
                for (int64_t i = range.begin(); i != range.end() && i < barrier; ++i) {
                    RoundEntry& e = window[static_cast<size_t>(i)];
                    e.won = e.kind == EntryKind::Claims && holdsClaims(e, i);
                    if (e.won) {
                        e.done = r_.walkEntry(r_.ranked[static_cast<size_t>(e.index)].point, s, e.change);
                    }
                }
            },
            affinity_);
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, w, 256),
                          [&](const tbb::blocked_range<int64_t>& range) {
                              for (int64_t i = range.begin(); i != range.end(); ++i) {
                                  dropClaims(window[static_cast<size_t>(i)], i);
                              }
                          });
        if (barrier == 0) {
            // The large entry is the first unfinished one: it goes alone.
            RoundEntry& e = window[0];
            e.won = true;
            e.done = r_.walkEntry(r_.ranked[static_cast<size_t>(e.index)].point, r_.scratch, e.change);
        }
        int64_t finished = 0;
        for (const RoundEntry& e : window) {
            finished += e.kind == EntryKind::Idle || e.won ? 1 : 0;
        }
        return finished;
    }

    int32_t* pointSlots(int64_t i) { return &pointSlots_[static_cast<size_t>(i * kMaxPointClaims)]; }
    int32_t* polygonSlots(int64_t i) { return &polygonSlots_[static_cast<size_t>(i * kMaxPolygonClaims)]; }

    // The alive triangles around x: their points, and their input polygons
    // of more than one triangle, some of them more than once. False when
    // they do not fit.
    bool gather(int32_t x, int32_t* points, int32_t& pointCount, int32_t* polygons,
                int32_t& polygonCount) const {
        if (pointCount == kMaxPointClaims) {
            return false;
        }
        points[pointCount++] = x;
        for (int32_t c = r_.cornerHead[static_cast<size_t>(x)]; c >= 0;
             c = r_.cornerNext[static_cast<size_t>(c)]) {
            const int32_t t = c / 3;
            if (!r_.triangleAlive[static_cast<size_t>(t)]) {
                continue;
            }
            if (pointCount + 2 > kMaxPointClaims) {
                return false;
            }
            points[pointCount++] = r_.cornerPoints[static_cast<size_t>(nextCorner(c))];
            points[pointCount++] = r_.cornerPoints[static_cast<size_t>(previousCorner(c))];
            if (r_.sharedPolygons && r_.quadMates[static_cast<size_t>(t)] != -1) {
                const int32_t j = r_.triangleToPolygon[static_cast<size_t>(t)];
                if (polygonCount == kMaxPolygonClaims) {
                    return false;
                }
                if (polygonCount == 0 || polygons[polygonCount - 1] != j) {
                    polygons[polygonCount++] = j;
                }
            }
        }
        return true;
    }

    void makeClaims(RoundEntry& e, int64_t i) {
        const int32_t p = r_.ranked[static_cast<size_t>(e.index)].point;
        const size_t ps = static_cast<size_t>(p);
        const uint32_t stamp = static_cast<uint32_t>(r_.sweep);
        e.kind = EntryKind::Idle;
        e.won = false;
        e.done = false;
        e.pointClaims = 0;
        e.polygonClaims = 0;
        e.change = {};
        if (r_.sweepStamp[ps] == stamp) {
            return;
        }
        const int32_t a = r_.firstTarget[ps];
        const int32_t b = r_.secondTarget[ps];
        const bool tryA = r_.sweepStamp[static_cast<size_t>(a)] != stamp;
        const bool tryB = b >= 0 && r_.sweepStamp[static_cast<size_t>(b)] != stamp;
        if (!tryA && !tryB) {
            return;
        }
        int32_t* points = pointSlots(i);
        int32_t* polygons = polygonSlots(i);
        bool fits = gather(p, points, e.pointClaims, polygons, e.polygonClaims);
        fits = fits && (!tryA || gather(a, points, e.pointClaims, polygons, e.polygonClaims));
        fits = fits && (!tryB || gather(b, points, e.pointClaims, polygons, e.polygonClaims));
        if (!fits) {
            e.kind = EntryKind::Large;
            e.pointClaims = 0;
            e.polygonClaims = 0;
            return;
        }
        e.kind = EntryKind::Claims;
        const int32_t index = static_cast<int32_t>(i);
        for (int32_t k = 0; k < e.pointClaims; ++k) {
            claim(r_.pointClaims[static_cast<size_t>(points[k])], index);
        }
        for (int32_t k = 0; k < e.polygonClaims; ++k) {
            claim(r_.polygonClaims[static_cast<size_t>(polygons[k])], index);
        }
    }

    bool holdsClaims(const RoundEntry& e, int64_t i) {
        const int32_t index = static_cast<int32_t>(i);
        const int32_t* points = pointSlots(i);
        const int32_t* polygons = polygonSlots(i);
        for (int32_t k = 0; k < e.pointClaims; ++k) {
            if (!holds(r_.pointClaims[static_cast<size_t>(points[k])], index)) {
                return false;
            }
        }
        for (int32_t k = 0; k < e.polygonClaims; ++k) {
            if (!holds(r_.polygonClaims[static_cast<size_t>(polygons[k])], index)) {
                return false;
            }
        }
        return true;
    }

    void dropClaims(const RoundEntry& e, int64_t i) {
        const int32_t* points = pointSlots(i);
        const int32_t* polygons = polygonSlots(i);
        for (int32_t k = 0; k < e.pointClaims; ++k) {
            unclaim(r_.pointClaims[static_cast<size_t>(points[k])]);
        }
        for (int32_t k = 0; k < e.polygonClaims; ++k) {
            unclaim(r_.polygonClaims[static_cast<size_t>(polygons[k])]);
        }
    }

    // The walk from entry start on, one entry at a time.
    int64_t oneAtATime(int64_t start, bool& reached) {
        size_t next = 0;
        for (int64_t j = start; j < n_; ++j) {
            if (next < ahead_.size() && ahead_[next].index == j) {
                aheadChange_ -= ahead_[next].change;
                ++next;
            }
            if (j < static_cast<int64_t>(finished_.size()) && finished_[static_cast<size_t>(j)]) {
                continue;
            }
            if (j > limit_ && k_ - static_cast<int64_t>(ahead_.size() - next) > 0) {
                break;
            }
            CountChange change;
            if (!r_.walkEntry(r_.ranked[static_cast<size_t>(j)].point, r_.scratch, change)) {
                continue;
            }
            apply(change);
            ++k_;
            if (!r_.passedTarget && count() - aheadChange_ <= target_) {
                reached = true;
                break;
            }
        }
        return k_;
    }

    struct Ahead {
        int64_t index;
        int64_t change;
    };

    Reducer::Impl& r_;
    bool byPoints_;
    int64_t target_;
    int64_t n_;
    int64_t limit_;
    int64_t k_ = 0;
    TrackedVector<uint8_t> finished_;
    TrackedVector<int32_t> pointSlots_;
    TrackedVector<int32_t> polygonSlots_;
    tbb::enumerable_thread_specific<CollapseScratch> scratch_;
    tbb::affinity_partitioner affinity_;
    // Collapses of the rounds past the first entry they left unfinished, in
    // entry order, and the sum of their count changes not yet walked past.
    TrackedVector<Ahead> ahead_;
    int64_t aheadChange_ = 0;
};

}  // namespace

int64_t Reducer::Impl::walkRanked(int64_t counted, int64_t target, bool& reached) {
    RankedWalk walk(*this, counted == 1, target);
    return walk.run(reached);
}

}  // namespace zv::geo::polyreduce
