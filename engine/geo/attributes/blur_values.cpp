/*
 * Smooths an attribute's values over neighbour runs that the scratch already holds. The values are
 * read into point-major floats, each iteration runs two passes that go from s.values to
 * s.passValues and back, and the result is stored in the attribute's own type. A pass never writes
 * the buffer it reads, so the order of points and threads does not change the result. With alpha
 * the order of calls matters: liftAlpha, then smoothAttribute on the alpha itself, then
 * smoothAttribute on the attributes weighted by it, then lowerAlpha.
 */
#include "geo/attributes/blur_values.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <variant>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>
#include <tbb/partitioner.h>

#include "core/cook_stop_work.h"
#include "core/page_attribute.h"
#include "core/page_values.h"

namespace zv::geo::attributes {

namespace {

// Keeps the value of a point with alpha 0 recoverable: v is carried as v * 0.000001 and comes back
// when divided by the same alpha, where a plain 0 would give 0 / 0.
constexpr float kAlphaFloor = 0.000001f;

// Tuple size T, or the run-time size t when T is 0; point i writes its
// values at target + (i - targetFirst) * size. Neighbours numbered n or
// more are looked for only when clip is set, the mask only without
// fullMask. The sums of a fixed size live in registers.
template <int64_t T, bool edgeLength, bool clip, bool fullMask>
void smoothRange(const BlurScratch& s, float step, int64_t n, int64_t t, const float* source, float* target,
                 int64_t targetFirst, int64_t first, int64_t last) {
    // With a run-time size the sums take kMaxBlurTuple slots, so a t above 16 would write past
    // them.
    constexpr int64_t kSums = T > 0 ? T : kMaxBlurTuple;
    const int64_t size = T > 0 ? T : t;
    const float* mask = s.mask.data();
    const int32_t* offsets = s.offsets.data();
    const int32_t* neighbours = s.neighbours.data();
    const float* weights = s.weights.data();
    for (int64_t i = first; i < last; ++i) {
        const float m = fullMask ? 1.0f : mask[i];
        const int32_t begin = offsets[i];
        const int32_t end = offsets[i + 1];
        const float* __restrict own = source + i * size;
        float* __restrict out = target + (i - targetFirst) * size;
        // The values must be copied, not skipped, because the target may hold older data. Leaving
        // here on an empty run also keeps the uniform weight below from dividing by 0.
        if (m == 0.0f || begin == end) {
            for (int64_t c = 0; c < size; ++c) {
                out[c] = own[c];
            }
            continue;
        }
        std::array<float, kSums> sum{};
        // Entries dropped by clip still count here: a run of 4 with one dropped has weights of
        // 0.25 that add up to 0.75.
        const float uniform = 1.0f / static_cast<float>(end - begin);
        for (int32_t e = begin; e < end; ++e) {
            const int64_t j = neighbours[e];
            if (clip && j >= n) {
                continue;
            }
            const float w = edgeLength ? weights[e] : uniform;
            const float* v = source + j * size;
            for (int64_t c = 0; c < size; ++c) {
                sum[c] += v[c] * w;
            }
        }
        // The share of the way to the average: with mask 0.5 and step 0.5 it is 0.25, so 2 becomes
        // 2.5 when the average is 4. A negative step moves away from the average.
        const float move = m * step;
        for (int64_t c = 0; c < size; ++c) {
            out[c] = (sum[c] - own[c]) * move + own[c];
        }
    }
}

// How a pass reads the scratch: clip when a neighbour may be numbered n or
// more, fullMask when every point of the pass has mobility 1.
struct PassKind {
    bool edgeLength;
    bool clip;
    bool fullMask;
};

// Neighbour numbers lie below neighbourLimit, so the check per neighbour can go when the limit is
// at most n. The default limit of INT64_MAX keeps it on.
PassKind passKind(const BlurScratch& s, bool edgeLength, int64_t n, bool fullMask) {
    return {edgeLength, s.neighbourLimit > n, fullMask};
}

// Turns a run-time bool into a type, so that f can use it as a template argument and the inner
// loops need no branch on it.
template <class F>
void withFlag(bool on, F&& f) {
    if (on) {
        f(std::true_type{});
    } else {
        f(std::false_type{});
    }
}

// Calls f(std::integral_constant<int64_t, T>, and std::bool_constant values
// of kind's edgeLength, clip and fullMask) with T the tuple size when a
// pass unrolls it, else 0.
template <class F>
void withTuple(int64_t tupleSize, PassKind kind, F&& f) {
    const auto run = [&](auto size) {
        withFlag(kind.edgeLength, [&](auto edge) {
            withFlag(kind.clip, [&](auto clip) {
                withFlag(kind.fullMask, [&](auto full) { f(size, edge, clip, full); });
            });
        });
    };
    switch (tupleSize) {
        case 1:
            run(std::integral_constant<int64_t, 1>{});
            break;
        case 2:
            run(std::integral_constant<int64_t, 2>{});
            break;
        case 3:
            run(std::integral_constant<int64_t, 3>{});
            break;
        case 4:
            run(std::integral_constant<int64_t, 4>{});
            break;
        case 8:
            run(std::integral_constant<int64_t, 8>{});
            break;
        case 16:
            run(std::integral_constant<int64_t, 16>{});
            break;
        // Other sizes, such as 5 or 9, loop over the run-time size.
        default:
            run(std::integral_constant<int64_t, 0>{});
            break;
    }
}

// One pass over [0, n) in ranges of at least 1024 points.
template <class Partitioner>
void runPass(const BlurScratch& s, PassKind kind, float step, int64_t n, int64_t tupleSize,
             const float* source, float* target, Partitioner& partitioner) {
    // size() and the flags work as template arguments because the call operator of these constants
    // is constexpr and reads no state.
    withTuple(tupleSize, kind, [&](auto size, auto edge, auto clip, auto full) {
        tbb::parallel_for(
            tbb::blocked_range<int64_t>(0, n, 1024),
            [&](const tbb::blocked_range<int64_t>& r) {
                smoothRange<size(), edge(), clip(), full()>(s, step, n, tupleSize, source, target, 0,
                                                            r.begin(), r.end());
            },
            partitioner);
    });
}

// The second pass of the last iteration, stored into the pages of a as
// writeFloats stores, through a small buffer per run of points.
void lastPass(Attribute& a, const BlurScratch& s, PassKind kind, float step, int64_t n, const float* source) {
    std::visit(
        [&](auto& store) {
            using T = typename std::decay_t<decltype(store)>::ValueType;
            const int64_t t = store.tupleSize();
            withTuple(t, kind, [&](auto size, auto edge, auto clip, auto full) {
                // Pages can be overwritten while other threads still smooth, since neighbours are
                // read from source and not from a.
                parallelForPages(std::min(n, store.size()), [&](int64_t first, int64_t last) {
                    store.writePageRange(first, last, [&](int64_t b, int64_t e, T* values) {
                        constexpr int64_t kRun = 256;
                        float buffer[kRun * kMaxBlurTuple];
                        for (int64_t r = b; r < e; r += kRun) {
                            const int64_t end = std::min(r + kRun, e);
                            // Passing r as targetFirst puts point r at the start of buffer, while
                            // values is counted from the start of the page.
                            smoothRange<size(), edge(), clip(), full()>(s, step, n, t, source, buffer, r, r,
                                                                        end);
                            std::transform(buffer, buffer + (end - r) * t, values + (r & kPageMask) * t,
                                           [](float v) { return fromDouble<T>(v); });
                        }
                    });
                });
            });
        },
        a.values);
}

// Whether each of the first n points has mobility 1.
bool fullMask(const BlurScratch& s, int64_t n) {
    // A range that starts with full already false skips its scan. With no points the result is
    // true.
    return tbb::parallel_reduce(
        tbb::blocked_range<int64_t>(0, n, 4096), true,
        [&](const tbb::blocked_range<int64_t>& r, bool full) {
            return full && std::all_of(s.mask.begin() + r.begin(), s.mask.begin() + r.end(),
                                       [](float m) { return m == 1.0f; });
        },
        [](bool x, bool y) { return x && y; });
}

}  // namespace

void readFloats(const Attribute& a, int64_t n, float* out) {
    std::visit(
        [&](const auto& store) {
            using T = typename std::decay_t<decltype(store)>::ValueType;
            const int64_t t = store.tupleSize();
            const int64_t read = std::min(n, store.size());
            parallelForPages(read, [&](int64_t first, int64_t last) {
                // Needs first to lie on a page boundary; otherwise b to e could cross into the
                // next slot.
                for (int64_t b = first; b < last; b += kPageSize) {
                    const int64_t e = std::min(b + kPageSize, last);
                    const PageSlot& slot = store.slot(b >> kPageShift);
                    float* dst = out + b * t;
                    // A constant slot is asked for each component instead of being read as an
                    // array, and the answer is repeated for the elements of the page.
                    if (isConstantSlot(slot)) {
                        for (int64_t i = b; i < e; ++i) {
                            for (int64_t c = 0; c < t; ++c) {
                                *dst++ = static_cast<float>(
                                    PageAttribute<T>::constantComponent(slot, c, static_cast<int32_t>(t)));
                            }
                        }
                    } else {
                        const T* src = PageAttribute<T>::pageValues(slot) + (b & kPageMask) * t;
                        std::transform(src, src + (e - b) * t, dst,
                                       [](T v) { return static_cast<float>(v); });
                    }
                }
            });
            std::fill(out + std::max<int64_t>(read, 0) * t, out + n * t, 0.0f);
        },
        a.values);
}

void writeFloats(Attribute& a, int64_t n, const float* in) {
    std::visit(
        [&](auto& store) {
            using T = typename std::decay_t<decltype(store)>::ValueType;
            const int64_t t = store.tupleSize();
            parallelForPages(std::min(n, store.size()), [&](int64_t first, int64_t last) {
                store.writePageRange(first, last, [&](int64_t b, int64_t e, T* values) {
                    // The input is counted from element 0 but values from the start of the page,
                    // hence the two different offsets.
                    const float* src = in + b * t;
                    std::transform(src, src + (e - b) * t, values + (b & kPageMask) * t,
                                   [](float v) { return fromDouble<T>(v); });
                });
            });
        },
        a.values);
}

void smoothPass(const BlurScratch& s, bool edgeLength, float step, int64_t n, int64_t tupleSize,
                const float* source, float* target) {
    // A lone pass has no earlier ranges to return to, and it reads the mask per point instead of
    // scanning it beforehand.
    tbb::auto_partitioner partitioner;
    runPass(s, passKind(s, edgeLength, n, false), step, n, tupleSize, source, target, partitioner);
}

BlurSteps blurSteps(int64_t mode, float frequency, float stepSize, float oddStep, float evenStep) {
    if (mode == kBlurVolumePreserving) {
        const float k = frequency;
        // At 0 the formula below gives -sqrt(40) / -10 = 0.6324555 and mu = -lambda, so tiny
        // frequencies get that limit directly, and negative ones get it too.
        if (k < 0.00001f) {
            constexpr float kLambda0 = 0.6324555f;
            return {kLambda0, -kLambda0};
        }
        // The two steps satisfy 1 / lambda + 1 / mu = k. For k = 0.1 they are about 0.631, which
        // smooths, and -0.674, which pushes back out.
        const float lambda = (2.0f * k - std::sqrt(4.0f * k * k - 24.0f * k + 40.0f)) / (6.0f * k - 10.0f);
        const float mu = lambda / (k * lambda - 1.0f);
        return {lambda, mu};
    }
    if (mode == kBlurCustom) {
        return {oddStep, evenStep};
    }
    // Laplacian, and any mode number not handled above, takes the same step twice.
    return {stepSize, stepSize};
}

// s.alpha keeps the lifted values from before smoothing, and smoothAttribute multiplies by them,
// so this must run before any attribute is weighted.
void liftAlpha(Attribute& alpha, int64_t n, BlurScratch& s) {
    s.alpha.assign(static_cast<size_t>(n), 0.0f);
    readFloats(alpha, n, s.alpha.data());
    for (float& a : s.alpha) {
        // With 0.0f as the first argument a NaN, for which the comparison is false, also becomes
        // 0. An alpha of -0.2 turns into 0.000001 and 0.5 into about 0.500001.
        a = std::max(0.0f, a) + kAlphaFloor;
    }
    writeFloats(alpha, n, s.alpha.data());
}

// Must follow the last smoothAttribute that divides by this alpha, because that call reads the
// attribute with the floor still in it.
void lowerAlpha(Attribute& alpha, int64_t n, BlurScratch& s) {
    s.blurredAlpha.assign(static_cast<size_t>(n), 0.0f);
    readFloats(alpha, n, s.blurredAlpha.data());
    for (float& a : s.blurredAlpha) {
        a -= kAlphaFloor;
    }
    writeFloats(alpha, n, s.blurredAlpha.data());
}

void smoothAttribute(Attribute& a, const Attribute* alpha, const BlurRun& run, int64_t n, BlurScratch& s) {
    const int64_t t = a.tupleSize;
    s.values.resize(static_cast<size_t>(n * t));
    readFloats(a, n, s.values.data());
    // Weighting by the point's own alpha first means that nearly transparent points hardly affect
    // their neighbours.
    if (alpha) {
        for (int64_t i = 0; i < n; ++i) {
            for (int64_t c = 0; c < t; ++c) {
                s.values[i * t + c] *= s.alpha[i];
            }
        }
    }
    s.passValues.resize(s.values.size());
    // The passes give each thread the ranges it had before, whose values
    // it may still hold in its cache.
    tbb::affinity_partitioner partitioner;
    // Chosen once, since neither the mask nor the runs change between iterations.
    const PassKind kind = passKind(s, run.edgeLength, n, fullMask(s, n));
    // An iteration of a few points is short: the iterations count their points.
    StopCounter smoothed(run.stop, kStopStretch);
    for (int64_t it = 0; it < run.iterations; ++it) {
        // Counting at least 1 lets a long loop over no points still advance the counter. At this
        // call a holds its input values, as they are replaced only after the last one.
        smoothed.add(std::max<int64_t>(n, 1));
        runPass(s, kind, run.steps.first, n, t, s.values.data(), s.passValues.data(), partitioner);
        // Without alpha the result needs no further work and goes straight to the pages, which
        // saves a trip through s.values. With alpha the division has to come first.
        if (!alpha && it + 1 == run.iterations) {
            lastPass(a, s, kind, run.steps.second, n, s.passValues.data());
            return;
        }
        runPass(s, kind, run.steps.second, n, t, s.passValues.data(), s.values.data(), partitioner);
    }
    // Undoes the weighting with the smoothed alpha. A point of value 0 and alpha 0 beside one of
    // value 10 and alpha 1, at step 0.5 in one pass, holds about 5 with alpha 0.5, so it ends near
    // 10 instead of 5.
    if (alpha) {
        s.blurredAlpha.assign(static_cast<size_t>(n), 0.0f);
        readFloats(*alpha, n, s.blurredAlpha.data());
        for (int64_t i = 0; i < n; ++i) {
            for (int64_t c = 0; c < t; ++c) {
                s.values[i * t + c] /= s.blurredAlpha[i];
            }
        }
    }
    // Also reached with no iterations, when the values go back without any pass.
    writeFloats(a, n, s.values.data());
}

}  // namespace zv::geo::attributes
