/*
 * Turns one tile's map of three-float samples into its final image, working in place on the map's
 * pixels. finishMap sets the order: an optional stretch of thickness, a first rounding, filling
 * the samples that coverage marks as empty, averaging blocks of samples, gamma, and a last
 * rounding. The fills have to come before the averaging, because coverage has one entry per sample
 * and no longer matches the pixels once they have shrunk. The parallel loops write only what
 * belongs to their own index or row, so the result does not depend on how the work is split among
 * threads.
 */
#include "geo/bake/finish.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>

#include "core/cook_stop_work.h"

namespace zv::geo::bake {

namespace {

// Indices per task of the passes over every sample or row.
constexpr size_t kSampleGrain = 16384;
constexpr int32_t kRowGrain = 8;

// Calls fn(i) for every i below n, in parallel; fn may write only what
// belongs to i. Each stretch of indices looks at the stop first, so that the
// loop over a stretch stays free of it.
template <class Fn>
void forEachIndex(size_t n, const CookStop& stop, Fn&& fn) {
    constexpr auto kStretch = static_cast<size_t>(kStopStretch);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, n, kSampleGrain),
                      [&](const tbb::blocked_range<size_t>& r) {
                          for (size_t first = r.begin(); first < r.end(); first += kStretch) {
                              stop.check();
                              const size_t last = std::min(r.end(), first + kStretch);
                              for (size_t i = first; i < last; ++i) {
                                  fn(i);
                              }
                          }
                      });
}

// Calls fn(y) for every row y below height, in parallel; each row, a pass
// over a whole row of samples, looks at the stop first.
template <class Fn>
void forEachRow(int32_t height, const CookStop& stop, Fn&& fn) {
    tbb::parallel_for(tbb::blocked_range<int32_t>(0, height, kRowGrain),
                      [&](const tbb::blocked_range<int32_t>& r) {
                          for (int32_t y = r.begin(); y < r.end(); ++y) {
                              stop.check();
                              fn(y);
                          }
                      });
}

// Row by row from the top left. The order matters to padEdges, whose flood mode keeps the first
// filled neighbour met in it.
constexpr int kNeighbours[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// Stretches thickness so that the covered samples span 0 to 1: covered values 2, 4 and 6 become 0,
// 0.5 and 1.
void normaliseThickness(BakeMap& map, const TrackedVector<uint8_t>& coverage, const CookStop& stop) {
    float lo = 0.0f;
    float hi = 0.0f;
    bool any = false;
    // A serial loop, since lo, hi and any are shared by all samples.
    for (size_t i = 0; i < coverage.size(); ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        if (!coverage[i]) {
            continue;
        }
        // Only the first channel sets the range, yet the range is applied to all three.
        const float v = map.pixels[3 * i];
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
    // Without a covered sample, or with one value everywhere, hi - lo would be a zero divisor, so
    // the map keeps its values.
    if (!any || !(lo < hi)) {
        return;
    }
    float* pixels = map.pixels.data();
    // Uncovered samples are rescaled too and can land outside 0 to 1, as they had no part in the
    // range.
    forEachIndex(map.pixels.size(), stop, [&](size_t i) { pixels[i] = (pixels[i] - lo) / (hi - lo); });
}

// The colour goes in before averaging and gamma, so border pixels blend with it and gamma changes
// it like any other value.
void fillBackground(TrackedVector<float>& pixels, const TrackedVector<uint8_t>& coverage,
                    const std::array<float, 3>& colour, const CookStop& stop) {
    forEachIndex(coverage.size(), stop, [&](size_t i) {
        if (!coverage[i]) {
            std::copy(colour.begin(), colour.end(), pixels.begin() + static_cast<std::ptrdiff_t>(3 * i));
        }
    });
}

// Box filter: each output pixel is the plain mean of its s x s block of samples. With s = 2, pixel
// x = 1, y = 0 averages sample columns 2 and 3 of rows 0 and 1.
void downsample(TrackedVector<float>& pixels, const Resolution& r, const CookStop& stop) {
    const int32_t s = r.samples;
    const size_t sw = static_cast<size_t>(r.sampledWidth);
    // A separate buffer, because rows finish in parallel and writing into pixels would overwrite
    // samples that another row still has to read.
    TrackedVector<float> out(3 * static_cast<size_t>(r.width) * static_cast<size_t>(r.height), 0.0f);
    const float scale = 1.0f / static_cast<float>(s * s);
    forEachRow(r.height, stop, [&](int32_t y) {
        for (int32_t x = 0; x < r.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                float sum = 0.0f;
                for (int32_t j = 0; j < s; ++j) {
                    const size_t row = static_cast<size_t>(y * s + j) * sw;
                    for (int32_t i = 0; i < s; ++i) {
                        sum += pixels[3 * (row + static_cast<size_t>(x * s + i)) + static_cast<size_t>(c)];
                    }
                }
                out[3 * (static_cast<size_t>(y) * static_cast<size_t>(r.width) + static_cast<size_t>(x)) +
                    static_cast<size_t>(c)] = sum * scale;
            }
        }
    });
    pixels.swap(out);
}

void applyGamma(TrackedVector<float>& pixels, float gamma, const CookStop& stop) {
    // The negated test also turns away NaN, along with zero and negative gammas; a gamma of 1
    // would change nothing.
    if (!(gamma > 0.0f) || gamma == 1.0f) {
        return;
    }
    const float exponent = 1.0f / gamma;
    float* values = pixels.data();
    forEachIndex(pixels.size(), stop, [&](size_t i) {
        // Zero and negative values stay as they are, since pow of a negative base with a
        // fractional exponent is NaN. With gamma 2, 0.25 becomes 0.5.
        if (values[i] > 0.0f) {
            values[i] = std::pow(values[i], exponent);
        }
    });
}

// One image of the pyramid in diffuseFill. A weight tells whether the cell holds a colour; a cell
// of weight 0 has nothing to give to the coarser level.
struct Level {
    int32_t width = 0;
    int32_t height = 0;
    TrackedVector<float> colours;
    TrackedVector<float> weights;
};

}  // namespace

void quantise(BakeMap& map, const CookStop& stop) {
    if (!integerMap(map)) {
        return;
    }
    const float levels = map.depth == kDepth8 ? 255.0f : 65535.0f;
    float* values = map.pixels.data();
    forEachIndex(map.pixels.size(), stop, [&](size_t i) {
        const float v = values[i];
        // Adding 0.5 before the floor rounds to the nearest level: at 8 bits, 0.5 gives
        // floor(127.5 + 0.5) = 128 and is stored as 128 / 255.
        values[i] = v < 0.0f ? 0.0f : std::floor(levels * std::min(v, 1.0f) + 0.5f) / levels;
    });
}

// In a row of five samples with only the ends covered, by 0.2 and 0.6, the first round gives their
// neighbours 0.2 and 0.6. The second gives the middle the mean 0.4, or 0.2 with flood, as the left
// neighbour is met first. Without a covered sample the front is empty from the start and pixels
// stays unchanged.
void padEdges(TrackedVector<float>& pixels, const TrackedVector<uint8_t>& coverage, int32_t width,
              int32_t height, bool flood, const CookStop& stop) {
    // A working copy that grows with each round, while the caller's coverage stays as it was.
    TrackedVector<uint8_t> filled = coverage;
    // Set once a sample has entered a front, so that several filled neighbours cannot enter it
    // twice.
    TrackedVector<uint8_t> queued(coverage.size(), 0);
    TrackedVector<int64_t> front;
    TrackedVector<int64_t> next;
    const auto forNeighbours = [&](int64_t i, auto&& visit) {
        const int64_t x = i % width;
        const int64_t y = i / width;
        for (const auto& d : kNeighbours) {
            const int64_t nx = x + d[0];
            const int64_t ny = y + d[1];
            // Neighbours beyond the image are dropped, so colours do not wrap from one edge to the
            // other.
            if (nx >= 0 && nx < width && ny >= 0 && ny < height) {
                visit(ny * width + nx);
            }
        }
    };
    forEachIndex(coverage.size(), stop, [&](size_t i) {
        if (filled[i]) {
            return;
        }
        bool border = false;
        forNeighbours(static_cast<int64_t>(i),
                      [&](int64_t n) { border = border || filled[static_cast<size_t>(n)]; });
        queued[i] = border ? 1 : 0;
    });
    // Gathered serially, as push_back on a shared list cannot run in parallel; the front comes out
    // in ascending order.
    for (size_t i = 0; i < queued.size(); ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        if (queued[i]) {
            front.push_back(static_cast<int64_t>(i));
        }
    }
    TrackedVector<float> values;
    // Each front is a round of its own.
    while (!front.empty()) {
        stop.check();
        values.assign(3 * front.size(), 0.0f);
        // The round first computes all its values from samples filled in earlier rounds. Neither
        // pixels nor filled changes here, so members of one front do not see each other and thread
        // order has no effect.
        forEachIndex(front.size(), stop, [&](size_t k) {
            float sum[3] = {0, 0, 0};
            int count = 0;
            forNeighbours(front[k], [&](int64_t n) {
                if (!filled[static_cast<size_t>(n)] || (flood && count > 0)) {
                    return;
                }
                for (int c = 0; c < 3; ++c) {
                    sum[c] += pixels[3 * static_cast<size_t>(n) + static_cast<size_t>(c)];
                }
                ++count;
            });
            for (int c = 0; c < 3; ++c) {
                values[3 * k + static_cast<size_t>(c)] =
                    count > 0 ? sum[c] / static_cast<float>(count) : 0.0f;
            }
        });
        // Only now are the values stored and the samples marked as filled, ready to feed the next
        // round.
        forEachIndex(front.size(), stop, [&](size_t k) {
            const size_t i = static_cast<size_t>(front[k]);
            std::copy(values.begin() + static_cast<std::ptrdiff_t>(3 * k),
                      values.begin() + static_cast<std::ptrdiff_t>(3 * k + 3),
                      pixels.begin() + static_cast<std::ptrdiff_t>(3 * i));
            filled[i] = 1;
        });
        next.clear();
        for (const int64_t i : front) {
            forNeighbours(i, [&](int64_t n) {
                if (!filled[static_cast<size_t>(n)] && !queued[static_cast<size_t>(n)]) {
                    queued[static_cast<size_t>(n)] = 1;
                    next.push_back(n);
                }
            });
        }
        // Restores ascending order for memory access. The values do not depend on it, since each
        // member of a front is computed on its own.
        std::sort(next.begin(), next.end());
        front.swap(next);
    }
}

// First halves the image down to a single cell, averaging only cells that hold a colour, then
// walks back up and gives empty cells the colour of their parent. An empty sample thus takes its
// colour from the smallest enclosing block that has a covered sample.
void diffuseFill(TrackedVector<float>& pixels, const TrackedVector<uint8_t>& coverage, int32_t width,
                 int32_t height, const CookStop& stop) {
    TrackedVector<Level> levels(1);
    levels[0].width = width;
    levels[0].height = height;
    levels[0].colours = pixels;
    levels[0].weights.resize(coverage.size());
    float* weights = levels[0].weights.data();
    forEachIndex(coverage.size(), stop, [&](size_t i) { weights[i] = coverage[i] ? 1.0f : 0.0f; });
    // Runs until both sides are 1: 5 x 3 gives 3 x 2, 2 x 1 and 1 x 1.
    while (levels.back().width >= 2 || levels.back().height >= 2) {
        // Valid only until the push_back below, which may move the levels, so it is fetched anew
        // in each turn.
        const Level& fine = levels.back();
        Level coarse;
        // Rounded up, so the last column or row of an odd size still has a parent.
        coarse.width = std::max(1, (fine.width + 1) / 2);
        coarse.height = std::max(1, (fine.height + 1) / 2);
        const size_t n = static_cast<size_t>(coarse.width) * static_cast<size_t>(coarse.height);
        coarse.colours.assign(3 * n, 0.0f);
        coarse.weights.assign(n, 0.0f);
        // Each coarse row gathers its fine rows in their order, so every
        // coarse cell sums its fine cells as a single pass would.
        forEachRow(coarse.height, stop, [&](int32_t row) {
            for (int32_t y = 2 * row; y < std::min(2 * row + 2, fine.height); ++y) {
                for (int32_t x = 0; x < fine.width; ++x) {
                    const size_t f =
                        static_cast<size_t>(y) * static_cast<size_t>(fine.width) + static_cast<size_t>(x);
                    const float w = fine.weights[f];
                    if (!(w > 0.0f)) {
                        continue;
                    }
                    const size_t c = static_cast<size_t>(row) * static_cast<size_t>(coarse.width) +
                                     static_cast<size_t>(x / 2);
                    for (size_t k = 0; k < 3; ++k) {
                        coarse.colours[3 * c + k] += w * fine.colours[3 * f + k];
                    }
                    coarse.weights[c] += w;
                }
            }
        });
        forEachIndex(n, stop, [&](size_t c) {
            if (coarse.weights[c] > 0.0f) {
                for (size_t k = 0; k < 3; ++k) {
                    coarse.colours[3 * c + k] /= coarse.weights[c];
                }
                // The sample weights are 0 or 1, so this cap keeps every level at 0 or 1: one
                // covered child makes a cell full. Each level therefore averages its non-empty
                // children equally, however many samples stand behind them; children of 0.2 and
                // 0.8 give 0.5.
                coarse.weights[c] = std::min(coarse.weights[c], 1.0f);
            }
        });
        levels.push_back(std::move(coarse));
    }
    // Starts at the second coarsest level, as the coarsest one is only read. Each level has to be
    // complete before the finer one takes colours from it.
    for (size_t l = levels.size() - 1; l-- > 0;) {
        Level& fine = levels[l];
        const Level& coarse = levels[l + 1];
        forEachRow(fine.height, stop, [&](int32_t y) {
            for (int32_t x = 0; x < fine.width; ++x) {
                const size_t f =
                    static_cast<size_t>(y) * static_cast<size_t>(fine.width) + static_cast<size_t>(x);
                const float w = fine.weights[f];
                if (!(w < 1.0f)) {
                    continue;
                }
                const size_t c = static_cast<size_t>(y / 2) * static_cast<size_t>(coarse.width) +
                                 static_cast<size_t>(x / 2);
                for (size_t k = 0; k < 3; ++k) {
                    fine.colours[3 * f + k] =
                        w * fine.colours[3 * f + k] + (1.0f - w) * coarse.colours[3 * c + k];
                }
                fine.weights[f] = 1.0f;
            }
        });
    }
    // Covered samples keep their exact input values; only the others take the pyramid's result.
    forEachIndex(coverage.size(), stop, [&](size_t i) {
        if (!coverage[i]) {
            std::copy(levels[0].colours.begin() + static_cast<std::ptrdiff_t>(3 * i),
                      levels[0].colours.begin() + static_cast<std::ptrdiff_t>(3 * i + 3),
                      pixels.begin() + static_cast<std::ptrdiff_t>(3 * i));
        }
    });
}

void finishMap(BakeMap& map, const TrackedVector<uint8_t>& coverage, const Resolution& resolution,
               const FinishSettings& settings, const CookStop& stop) {
    if (map.kind == kThicknessMap && settings.normalizedThickness) {
        normaliseThickness(map, coverage, stop);
    }
    // Rounding before the fills makes them spread values the map can store.
    quantise(map, stop);
    // An alpha map is not filled, so its uncovered samples keep their values.
    if (map.kind != kAlphaMap) {
        // Compares with exactly 1, so coverage has to mark covered samples by that value.
        const bool anyCovered = std::find(coverage.begin(), coverage.end(), 1) != coverage.end();
        // The background colour wins over any blend method and needs no covered sample, whereas
        // both other fills need one to draw from.
        if (settings.fillBackground) {
            fillBackground(map.pixels, coverage, settings.background, stop);
        } else if (anyCovered && settings.blendMethod == 2) {
            diffuseFill(map.pixels, coverage, resolution.sampledWidth, resolution.sampledHeight, stop);
        } else if (anyCovered) {
            padEdges(map.pixels, coverage, resolution.sampledWidth, resolution.sampledHeight,
                     settings.blendMethod == 1, stop);
        }
    }
    if (resolution.samples >= 2) {
        downsample(map.pixels, resolution, stop);
    }
    applyGamma(map.pixels, map.gamma, stop);
    // Averaging and gamma produce values between the levels again. At 8 bits a block of 0, 0, 0
    // and 1 averages to 0.25, which rounds to 64 / 255.
    quantise(map, stop);
}

}  // namespace zv::geo::bake
