#pragma once

// The values of attribute blurring: an attribute read into and written from
// point-major floats, one smoothing pass over the neighbour runs, and the
// step sizes of the three step modes.

#include <cstdint>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "core/memory_tracker.h"
#include "geo/attributes/blur_scratch.h"

namespace zv::geo::attributes {

enum BlurMode : int64_t { kBlurLaplacian = 0, kBlurVolumePreserving = 1, kBlurCustom = 2 };

// The largest tuple size a pass can smooth.
inline constexpr int64_t kMaxBlurTuple = 16;

// Component c of element i to out[i * tuple size + c] for the first
// min(n, element count) elements, 0 for the rest of the n * tuple size
// entries of out.
void readFloats(const Attribute& a, int64_t n, float* out);
// The reverse, for the first min(n, element count) elements; integers
// truncate toward zero. The attribute takes a new data id.
void writeFloats(Attribute& a, int64_t n, const float* in);

// One pass over points [0, n): a movable point with a non-empty run moves
// from source towards the weighted average of its neighbours by its mask
// times step; others keep their values. Neighbours numbered n or more are
// left out of the sum but count in the uniform weight. tupleSize is at most
// kMaxBlurTuple.
void smoothPass(const BlurScratch& s, bool edgeLength, float step, int64_t n, int64_t tupleSize,
                const float* source, float* target);

struct BlurSteps {
    float first;
    float second;
};

// The steps of the two passes of an iteration.
BlurSteps blurSteps(int64_t mode, float frequency, float stepSize, float oddStep, float evenStep);

struct BlurRun {
    BlurSteps steps;
    int64_t iterations;
    bool edgeLength;
    // Looked at between the iterations, once per so many points smoothed.
    CookStop stop;
};

// Alpha values a become max(0, a) + 0.000001 (the values kept in
// scratch.alpha), and back by subtracting 0.000001 after smoothing.
void liftAlpha(Attribute& alpha, int64_t n, BlurScratch& scratch);
void lowerAlpha(Attribute& alpha, int64_t n, BlurScratch& scratch);

// Smooths the first n points of a by run.iterations pairs of passes. With
// an alpha attribute (lifted, and already smoothed), the values are
// weighted by scratch.alpha first and divided by the smoothed alpha after.
void smoothAttribute(Attribute& a, const Attribute* alpha, const BlurRun& run, int64_t n,
                     BlurScratch& scratch);

}  // namespace zv::geo::attributes
