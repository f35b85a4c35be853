/*
 * Sums, for each point, the lower and upper corners of the selected primitives around it, one run
 * of consecutive points at a time. The constructor sizes the runs and builds one of two plans:
 * lists of primitive spans per run, or pairs sorted by run. bounds() then calls addCorners, which
 * clears the caller's sums and fills them from the chosen plan. The plans are only read after
 * construction, so runs can be measured in parallel. Both roads add in ascending primitive order,
 * because float sums depend on the order and must agree bit for bit.
 */
#include "geo/pathdeform/point_corner_bounds.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <variant>

#include "core/page_attribute.h"
#include "geo/groups/topology_reader.h"

namespace zv::geo::pathdeform {

namespace {

constexpr float kLargestCorner = std::numeric_limits<float>::max();

// Runs of 1024 to 16384 points, about 64 of them; Sort's local point numbers
// are 16-bit.
constexpr int kMinRunShift = 10;
constexpr int kMaxRunShift = 14;
constexpr int64_t kTargetRuns = 64;
// Sort splits the primitives into at most kMaxChunks chunks of at least kChunkPrims.
constexpr int64_t kMaxChunks = 64;
constexpr int64_t kChunkPrims = 4096;
// Scan copies the positions its run's primitives reach when they span at
// most this many runs' worth of points.
constexpr int64_t kWindowRuns = 8;

}  // namespace

// The topology and positions of one geometry for one task.
class PointCornerBounds::Readers {
public:
    // Each task builds its own, because position_ and the window change as they are used.
    Readers(const Detail& d, const ElementGroup& prims, bool allPrims)
        : d_(d),
          prims_(prims),
          allPrims_(allPrims),
          position_(d),
          floats_(d.P() ? std::get_if<PageAttribute<float>>(&d.P()->values) : nullptr) {}

    math::Vec3f position(int64_t p) { return position_(p); }

    // corners() reads points [low, last) straight from their pages, a
    // constant page spread out once; without three floats in "P" it keeps
    // resolving each point's page.
    void window(int64_t low, int64_t last) {
        // corners() steps through the window three floats per point, so another tuple size cannot
        // use it.
        windowed_ = floats_ && floats_->tupleSize() == 3;
        if (!windowed_) {
            return;
        }
        pageLow_ = low >> kPageShift;
        const int64_t pageEnd = ((last - 1) >> kPageShift) + 1;
        int64_t constants = 0;
        for (int64_t page = pageLow_; page < pageEnd; ++page) {
            constants += isConstantSlot(floats_->slot(page)) ? 1 : 0;
        }
        // The constant pages are counted first so that spread_ gets its full size before pages_
        // takes pointers into it; growing it later would leave them dangling.
        spread_.resize(static_cast<size_t>(3 * kPageSize * constants));
        pages_.resize(static_cast<size_t>(pageEnd - pageLow_));
        float* next = spread_.data();
        for (int64_t page = pageLow_; page < pageEnd; ++page) {
            const PageSlot& slot = floats_->slot(page);
            if (!isConstantSlot(slot)) {
                pages_[page - pageLow_] = PageAttribute<float>::pageValues(slot);
                continue;
            }
            for (int64_t i = 0; i < 3 * kPageSize; ++i) {
                next[i] = PageAttribute<float>::constantComponent(slot, i % 3, 3);
            }
            pages_[page - pageLow_] = next;
            next += 3 * kPageSize;
        }
    }

    // fn(prim, points, count) for each selected primitive of [first, last)
    // with vertices, in order, with the points of its count vertices.
    template <class Fn>
    void eachSelected(int64_t first, int64_t last, Fn&& fn) {
        // The inner loop advances prim, so the outer one runs once per page and the topology page
        // is resolved once for all its primitives.
        for (int64_t prim = first; prim < last;) {
            const int64_t page = prim >> kPageShift;
            const int64_t end = std::min(last, (page + 1) << kPageShift);
            groups::PrimitivePage topology(d_, page);
            for (; prim < end; ++prim) {
                const PrimitiveInfo info = topology.primitive(prim);
                // Callers rely on count being at least 1: planScan dereferences the result of
                // minmax_element, and corners() would return its inverted starting box for no
                // points.
                if (info.vertexCount >= 1 && (allPrims_ || prims_.contains(prim))) {
                    fn(prim, topology.points(info), int64_t{info.vertexCount});
                }
            }
        }
    }

    // The lower and upper corners of count points.
    void corners(const long long* points, int64_t count, math::Vec3f& lo, math::Vec3f& hi) {
        math::Vec3f low{kLargestCorner, kLargestCorner, kLargestCorner};
        math::Vec3f high{-kLargestCorner, -kLargestCorner, -kLargestCorner};
        if (windowed_) {
            for (int64_t i = 0; i < count; ++i) {
                // There is no range check here: the window must cover every point of the
                // primitives passed in. scanRun ensures this by taking the lowest and highest
                // point of all the run's spans.
                const float* v = pages_[(points[i] >> kPageShift) - pageLow_] + 3 * (points[i] & kPageMask);
                const math::Vec3f at{v[0], v[1], v[2]};
                low = math::minimum(low, at);
                high = math::maximum(high, at);
            }
        } else {
            for (int64_t i = 0; i < count; ++i) {
                const math::Vec3f at = position_(points[i]);
                low = math::minimum(low, at);
                high = math::maximum(high, at);
            }
        }
        lo = low;
        hi = high;
    }

private:
    const Detail& d_;
    const ElementGroup& prims_;
    const bool allPrims_;
    PositionPages position_;
    const PageAttribute<float>* floats_;
    bool windowed_ = false;
    // The page that pages_[0] stands for.
    int64_t pageLow_ = 0;
    TrackedVector<const float*> pages_;
    // Holds the spread-out constant pages that entries of pages_ point into.
    TrackedVector<float> spread_;
};

// Keeps references to the geometry and both groups, which must outlive this object and stay
// unchanged, since the plans store their point and primitive numbers. The full groups are detected
// once here so that the inner loops can skip the membership test.
PointCornerBounds::PointCornerBounds(const Detail& d, const ElementGroup& prims, const ElementGroup& points,
                                     CornerRoad road)
    : d_(d),
      prims_(prims),
      points_(points),
      allPrims_(prims.bits.countRange(0, d.primitiveCount()) == d.primitiveCount()),
      allPoints_(points.bits.countRange(0, d.pointCount()) == d.pointCount()) {
    const int64_t perRun = std::max<int64_t>(d.pointCount() / kTargetRuns, 1);
    // bit_width of perRun - 1 rounds the run size up to a power of two. For 100000 points perRun
    // is 1562, the shift 11 and a run 2048 points, which makes 49 runs; for 10 million the clamp
    // holds the shift at 14 and the runs grow to 611.
    runShift_ = std::clamp(static_cast<int>(std::bit_width(static_cast<uint64_t>(perRun - 1))), kMinRunShift,
                           kMaxRunShift);
    runs_ = (d.pointCount() + (int64_t{1} << runShift_) - 1) >> runShift_;
    primsPerSpan_ = std::clamp<int64_t>((int64_t{1} << runShift_) / 8, 64, 2048);
    // For Chosen, planScan both decides and, on success, leaves its plan ready, so only a forced
    // Scan still has to call it below.
    if (road == CornerRoad::Sort || (road == CornerRoad::Chosen && !planScan(false))) {
        road_ = CornerRoad::Sort;
        planSort();
    } else {
        road_ = CornerRoad::Scan;
        if (road == CornerRoad::Scan) {
            planScan(true);
        }
    }
}

int64_t PointCornerBounds::runEnd(int64_t r) const {
    // The last run may be short: with 100000 points in runs of 2048, run 48 starts at 98304 and
    // ends at 100000.
    return std::min(runFirst(r + 1), d_.pointCount());
}

// Finds the point range of each span in parallel, then files the span under every run between its
// lowest and highest point, even those it merely passes over. Unless always is set, it gives up
// before building the lists when they would cost too many reads.
bool PointCornerBounds::planScan(bool always) {
    const int64_t prims = d_.primitiveCount();
    const int64_t spans = (prims + primsPerSpan_ - 1) / primsPerSpan_;
    // The first and last point run each span's selected primitives reach.
    spanLow_.resize(static_cast<size_t>(spans));
    spanHigh_.resize(static_cast<size_t>(spans));
    TrackedVector<int64_t> firstRun(static_cast<size_t>(spans));
    TrackedVector<int64_t> lastRun(static_cast<size_t>(spans));
    tbb::parallel_for(int64_t{0}, spans, [&](int64_t span) {
        Readers read(d_, prims_, allPrims_);
        int64_t low = std::numeric_limits<int64_t>::max();
        int64_t high = -1;
        const int64_t end = std::min(prims, (span + 1) * primsPerSpan_);
        read.eachSelected(span * primsPerSpan_, end, [&](int64_t, const long long* around, int64_t count) {
            const auto [lowest, highest] = std::minmax_element(around, around + count);
            low = std::min<int64_t>(low, *lowest);
            high = std::max<int64_t>(high, *highest);
        });
        spanLow_[span] = low;
        spanHigh_[span] = high;
        // A span without selected primitives gets the empty range 0 to -1, which adds 0 reads and
        // is skipped by the loops over runs.
        firstRun[span] = high < 0 ? 0 : low >> runShift_;
        lastRun[span] = high < 0 ? -1 : high >> runShift_;
    });
    int64_t reads = 0;
    for (int64_t span = 0; span < spans; ++span) {
        reads += lastRun[span] - firstRun[span] + 1;
    }
    // The extra span allows for a partly filled last one. With 100000 primitives in 391 spans of
    // 256 the limit is 200256, so 782 reads (200192) pass, two runs per span, and 783 (200448) do
    // not.
    if (!always && reads * primsPerSpan_ > 2 * prims + primsPerSpan_) {
        return false;
    }
    runSpanStart_.assign(static_cast<size_t>(runs_ + 1), 0);
    runLow_.assign(static_cast<size_t>(runs_), std::numeric_limits<int64_t>::max());
    runHigh_.assign(static_cast<size_t>(runs_), -1);
    for (int64_t span = 0; span < spans; ++span) {
        for (int64_t r = firstRun[span]; r <= lastRun[span]; ++r) {
            ++runSpanStart_[r + 1];
            runLow_[r] = std::min(runLow_[r], spanLow_[span]);
            runHigh_[r] = std::max(runHigh_[r], spanHigh_[span]);
        }
    }
    for (int64_t r = 0; r < runs_; ++r) {
        runSpanStart_[r + 1] += runSpanStart_[r];
    }
    runSpans_.resize(static_cast<size_t>(runSpanStart_[runs_]));
    // A moving copy of the starts, so that runSpanStart_ itself stays intact. Spans are filed in
    // ascending order, which keeps each run's list in primitive order.
    TrackedVector<int32_t> fill(runSpanStart_.begin(), runSpanStart_.end() - 1);
    for (int64_t span = 0; span < spans; ++span) {
        for (int64_t r = firstRun[span]; r <= lastRun[span]; ++r) {
            runSpans_[fill[r]++] = static_cast<int32_t>(span);
        }
    }
    return true;
}

// A counting sort in two parallel passes: the first counts each chunk's pairs per run, the second
// writes them. Both must split the primitives and filter the points identically, or the pairs
// would miss the places counted for them.
void PointCornerBounds::planSort() {
    const int64_t prims = d_.primitiveCount();
    // 10000 primitives give 2 chunks, a million give the maximum of 64.
    chunks_ = std::clamp<int64_t>(prims / kChunkPrims, 1, kMaxChunks);
    primLo_.resize(static_cast<size_t>(prims));
    primHi_.resize(static_cast<size_t>(prims));
    // Pairs under (run r, chunk c) are counted at r * chunks_ + c + 1, ready
    // for the prefix sum.
    pairStart_.assign(static_cast<size_t>(runs_ * chunks_ + 1), 0);
    tbb::parallel_for(int64_t{0}, chunks_, [&](int64_t c) {
        Readers read(d_, prims_, allPrims_);
        TrackedVector<int64_t> counts(static_cast<size_t>(runs_), 0);
        read.eachSelected(prims * c / chunks_, prims * (c + 1) / chunks_,
                          [&](int64_t prim, const long long* around, int64_t count) {
                              // Filled only for selected primitives with vertices; the other
                              // entries stay unset, and no pair refers to them.
                              read.corners(around, count, primLo_[prim], primHi_[prim]);
                              for (const long long* p = around; p != around + count; ++p) {
                                  if (selectedPoint(*p)) {
                                      ++counts[*p >> runShift_];
                                  }
                              }
                          });
        for (int64_t r = 0; r < runs_; ++r) {
            // Each chunk writes slots of its own, so the tasks need no lock. With 2 chunks, run 1
            // of chunk 0 is counted at slot 3, and the prefix sum turns slot 2 into its start.
            pairStart_[r * chunks_ + c + 1] = counts[r];
        }
    });
    for (size_t i = 1; i < pairStart_.size(); ++i) {
        pairStart_[i] += pairStart_[i - 1];
    }
    pairPrim_.resize(static_cast<size_t>(pairStart_.back()));
    pairPoint_.resize(static_cast<size_t>(pairStart_.back()));
    const int64_t mask = (int64_t{1} << runShift_) - 1;
    tbb::parallel_for(int64_t{0}, chunks_, [&](int64_t c) {
        Readers read(d_, prims_, allPrims_);
        TrackedVector<int64_t> cursor(static_cast<size_t>(runs_));
        for (int64_t r = 0; r < runs_; ++r) {
            // Within a run the pairs of chunk 0 come before those of chunk 1, and each chunk
            // writes in primitive order, so the whole run is in primitive order however the tasks
            // are scheduled.
            cursor[r] = pairStart_[r * chunks_ + c];
        }
        read.eachSelected(prims * c / chunks_, prims * (c + 1) / chunks_,
                          [&](int64_t prim, const long long* around, int64_t count) {
                              for (const long long* p = around; p != around + count; ++p) {
                                  if (selectedPoint(*p)) {
                                      const int64_t i = cursor[*p >> runShift_]++;
                                      pairPrim_[i] = static_cast<int32_t>(prim);
                                      pairPoint_[i] = static_cast<uint16_t>(*p & mask);
                                  }
                              }
                          });
    });
}

void PointCornerBounds::addCorners(int64_t r, RunSums& sums) const {
    // Cleared on every call, so a caller can reuse one RunSums for run after run, though not from
    // two threads at once.
    sums.assign(static_cast<size_t>(runEnd(r) - runFirst(r)), CornerSum{{0, 0, 0}, {0, 0, 0}, 0});
    if (road_ == CornerRoad::Scan) {
        scanRun(r, sums);
    } else {
        sortedRun(r, sums);
    }
}

void PointCornerBounds::scanRun(int64_t r, RunSums& sums) const {
    const int64_t first = runFirst(r);
    const int64_t last = runEnd(r);
    const int64_t prims = d_.primitiveCount();
    Readers read(d_, prims_, allPrims_);
    // A run no span reaches has high -1 and needs no window. A wide reach would resolve many pages
    // for few points, so beyond 8 runs' worth (8192 points at shift 10) corners() looks points up
    // one by one.
    if (runHigh_[r] >= 0 && runHigh_[r] - runLow_[r] < (kWindowRuns << runShift_)) {
        read.window(runLow_[r], runHigh_[r] + 1);
    }
    CornerSum* sum = sums.data() - first;
    for (int32_t i = runSpanStart_[r]; i < runSpanStart_[r + 1]; ++i) {
        const int64_t span = runSpans_[i];
        const int64_t end = std::min(prims, (span + 1) * primsPerSpan_);
        // With every point selected as well, the tests per point can be dropped.
        if (allPoints_ && spanLow_[span] >= first && spanHigh_[span] < last) {
            // Every point the span reaches is the run's.
            read.eachSelected(span * primsPerSpan_, end,
                              [&](int64_t, const long long* around, int64_t count) {
                                  math::Vec3f lo;
                                  math::Vec3f hi;
                                  read.corners(around, count, lo, hi);
                                  for (const long long* p = around; p != around + count; ++p) {
                                      CornerSum& at = sum[*p];
                                      at.lo += lo;
                                      at.hi += hi;
                                      ++at.count;
                                  }
                              });
            continue;
        }
        read.eachSelected(span * primsPerSpan_, end, [&](int64_t, const long long* around, int64_t count) {
            const auto inRun = [&](long long p) {
                return p >= first && p < last;
            };
            // A span often holds primitives that miss this run; they are skipped before the cost
            // of measuring their corners.
            if (std::none_of(around, around + count, inRun)) {
                return;
            }
            math::Vec3f lo;
            math::Vec3f hi;
            read.corners(around, count, lo, hi);
            for (const long long* p = around; p != around + count; ++p) {
                // The corners cover all the primitive's points, but only this run's points receive
                // them. The others get the same corners when their own run is scanned, so runs
                // never write to each other's sums.
                if (inRun(*p) && selectedPoint(*p)) {
                    CornerSum& at = sum[*p];
                    at.lo += lo;
                    at.hi += hi;
                    ++at.count;
                }
            }
        });
    }
}

void PointCornerBounds::sortedRun(int64_t r, RunSums& sums) const {
    // The pairs of all chunks of run r lie side by side, so one pass from the start of its chunk 0
    // to the start of the next run covers them.
    const int64_t end = pairStart_[(r + 1) * chunks_];
    for (int64_t i = pairStart_[r * chunks_]; i < end; ++i) {
        const int32_t prim = pairPrim_[i];
        CornerSum& at = sums[pairPoint_[i]];
        at.lo += primLo_[prim];
        at.hi += primHi_[prim];
        ++at.count;
    }
}

}  // namespace zv::geo::pathdeform
