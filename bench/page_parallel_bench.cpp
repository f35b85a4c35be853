// Page-parallel update of a 10M-element float3 store, P += N * k, against the
// same arithmetic over raw float arrays in a plain parallel loop.

#include <algorithm>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>

#include "core/page_attribute.h"

namespace {

using zv::geo::kPageMask;
using zv::geo::kPageShift;
using zv::geo::kPageSize;
using zv::geo::PageAttribute;

// Runs the same multiply-add over two memory layouts so that their timings can be compared. One
// benchmark updates P page by page through slots, the other updates flat vectors, and both start
// from identical seed values. Filling happens before the timed loop, and P is not reset between
// iterations, so its values keep accumulating. Each benchmark holds a thread limit for its whole
// run, which therefore covers the fill as well as the update.
constexpr int64_t kCount = 10'000'000;
constexpr float kStep = 0.001f;

// The remainder is taken in integers before the conversion, so results stay within 0 to 9.99 for
// non-negative i. For i = 150 and c = 1, 1063 % 1000 = 63 gives 0.63.
float seedValue(int64_t i, int c) {
    return static_cast<float>((i * 7 + c * 13) % 1000) * 0.01f;
}

// The benchmark argument is the number of threads, 0 for all cores.
tbb::global_control threadLimit(const benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    // The limit applies only while the returned object lives, so callers must keep it in a local
    // variable until their last parallel loop.
    return tbb::global_control(tbb::global_control::max_allowed_parallelism,
                               threads > 0 ? static_cast<std::size_t>(threads)
                                           : static_cast<std::size_t>(tbb::info::default_concurrency()));
}

void fillStore(PageAttribute<float>& a, int salt) {
    a.resize(kCount);
    zv::geo::parallelForPages(kCount, [&](int64_t first, int64_t last) {
        a.writePageRange(first, last, [&](int64_t b, int64_t e, float* page) {
            for (int64_t i = b; i < e; ++i) {
                for (int c = 0; c < 3; ++c) {
                    // The page pointer addresses the start of a page, so the global index is
                    // masked down to a position inside it. The stride of 3 requires a store with
                    // three components.
                    page[(i & kPageMask) * 3 + c] = seedValue(i + salt, c);
                }
            }
        });
    });
}

void BM_PageStoreUpdate(benchmark::State& state) {
    const tbb::global_control limit = threadLimit(state);
    PageAttribute<float> P(3);
    PageAttribute<float> N(3);
    fillStore(P, 0);
    fillStore(N, 1);
    for (auto _ : state) {
        zv::geo::parallelForPages(kCount, [&](int64_t first, int64_t last) {
            P.renewDataId();
            // Stepping by whole pages relies on first being a page boundary, because the loops
            // below index from the start of the page. The min shortens the last block when the
            // range ends inside a page.
            for (int64_t b = first; b < last; b += kPageSize) {
                const int64_t e = std::min(last, b + kPageSize);
                zv::geo::PageSlot& ps = P.slot(b >> kPageShift);
                P.prepareRangeWrite(ps, false);
                float* p = PageAttribute<float>::pageValues(ps);
                const zv::geo::PageSlot& ns = N.slot(b >> kPageShift);
                const int64_t values = (e - b) * 3;
                // A constant slot is read by component instead of through a value array, so the
                // scaled step is computed once for the page.
                if (zv::geo::isConstantSlot(ns)) {
                    float n[3];
                    for (int c = 0; c < 3; ++c) {
                        n[c] = PageAttribute<float>::constantComponent(ns, c, 3) * kStep;
                    }
                    for (int64_t j = 0; j < values; j += 3) {
                        for (int c = 0; c < 3; ++c) {
                            p[j + c] += n[c];
                        }
                    }
                } else {
                    const float* n = PageAttribute<float>::pageValues(ns);
                    for (int64_t j = 0; j < values; ++j) {
                        p[j] += n[j] * kStep;
                    }
                }
            }
        });
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    state.SetBytesProcessed(state.iterations() * kCount * 3 * static_cast<int64_t>(sizeof(float)) * 3);
}

void BM_RawArrayUpdate(benchmark::State& state) {
    const tbb::global_control limit = threadLimit(state);
    std::vector<float> P(static_cast<std::size_t>(kCount) * 3);
    std::vector<float> N(P.size());
    // Seeds with i for P and i + 1 for N, matching the salts 0 and 1 of the paged version.
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, kCount), [&](const tbb::blocked_range<int64_t>& r) {
        for (int64_t i = r.begin(); i < r.end(); ++i) {
            for (int c = 0; c < 3; ++c) {
                P[static_cast<std::size_t>(i * 3 + c)] = seedValue(i, c);
                N[static_cast<std::size_t>(i * 3 + c)] = seedValue(i + 1, c);
            }
        }
    });
    float* p = P.data();
    const float* n = N.data();
    for (auto _ : state) {
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, kCount), [&](const tbb::blocked_range<int64_t>& r) {
            // The range counts elements while the loop counts floats: elements 100 to 199 become
            // floats 300 to 599, so tasks never overlap.
            const int64_t end = r.end() * 3;
            for (int64_t j = r.begin() * 3; j < end; ++j) {
                p[j] += n[j] * kStep;
            }
        });
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    // Uses the same factor as the paged benchmark, 36 bytes per element with four-byte floats,
    // which keeps the two rates comparable.
    state.SetBytesProcessed(state.iterations() * kCount * 3 * static_cast<int64_t>(sizeof(float)) * 3);
}

// Wall time is used because the main thread's CPU time would leave out work done by the other
// threads.
BENCHMARK(BM_PageStoreUpdate)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawArrayUpdate)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
