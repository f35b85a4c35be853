/*
 * Combines the noise bases into one fractal value. rawSample picks the basis, sampleBasis brings
 * it to a common 0 to 1 scale, and sampleLayer adds warping and folding for one octave. unified
 * evaluates a base layer, adds further layers as deviations from an expected mean, divides by the
 * root of the accumulated squared amplitudes, and compresses and clamps the result. The sample
 * position q is shared state: sampleLayer may move it, and the move is carried and scaled into
 * later octaves.
 */
#include "geo/noise/unified.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geo/noise/noise.h"

namespace zv::noise {

namespace {

using math::Vec4f;

// lo and hi bound the raw output, while centre is on the scale after fitting. gradient marks the
// bases that folding applies to.
struct BasisRow {
    float lo, hi, centre;
    bool gradient;
};

// Indexed by basis, so the rows must stay in the order of the cases in rawSample, and their count
// must match the clamp to 13 in unified.
constexpr BasisRow kBases[14] = {
    {0.0f, 1.0f, 0.5f, true},
    {0.0168712996f, 0.998413026f, 0.507641971f, true},
    {0.154528007f, 0.828153014f, 0.51157701f, true},
    {0.094367303f, 0.91288197f, 0.503624976f, true},
    {-2.18690991f, 2.4642601f, 0.476393014f, true},
    {0.0541631989f, 0.942906976f, 0.501735985f, true},
    {0.144938007f, 0.852499008f, 0.501407981f, true},
    {0.0f, 1.19424999f, 0.314428002f, false},
    {0.0f, 1.53912997f, 0.140200004f, false},
    {0.00495732017f, 1.71159995f, 0.482286006f, false},
    {-0.0163644999f, 1.42481005f, 0.159796f, false},
    {0.0274072997f, 0.690122008f, 0.521912992f, false},
    {0.0f, 0.647967994f, 0.156623006f, false},
    {0.0f, 0.994221985f, 0.117761999f, false},
};

float worleyBasis(const Vec4f& q, Metric metric, bool difference) {
    float f1 = 0.0f, f2 = 0.0f;
    worley(q, metric, f1, f2);
    return difference ? f2 - f1 : f1;
}

float rawSample(const Vec4f& q, const UnifiedParms& parms) {
    switch (parms.basis) {
        case 0: {
            float product = 1.0f;
            for (int i = 0; i < 4; ++i) {
                // Each factor lies in [0, 1], so the product does too, which is why sampleBasis
                // returns basis 0 without fitting it.
                product *= std::sin(std::numbers::pi_v<float> * q[i]) * 0.5f + 0.5f;
            }
            return product;
        }
        case 1:
            return perlin(q);
        case 2:
            return periodicPerlin(q, parms.period);
        case 3:
            return simplex(q);
        case 4:
            return sparse(1.25f * q.x, 1.25f * q.y, 1.25f * q.z);
        case 5:
            return flow(q, parms.flowRotation);
        case 6:
            return periodicFlow(q, parms.period, parms.flowRotation);
        case 7:
        case 8:
            // Worley bases come in pairs: the first of a pair gives the nearest distance, the
            // second the gap f2 - f1.
            return worleyBasis(q, Metric::Euclidean, parms.basis == 8);
        case 9:
        case 10:
            return worleyBasis(q, Metric::Manhattan, parms.basis == 10);
        case 11:
        case 12:
            return worleyBasis(q, Metric::Chebyshev, parms.basis == 12);
        default:
            return alligator(1.64f * q.x, 1.64f * q.y, 1.64f * q.z);
    }
}

float sampleBasis(const Vec4f& q, const UnifiedParms& parms) {
    const float v = rawSample(q, parms);
    if (parms.basis == 0) {
        return v;
    }
    const BasisRow& row = kBases[parms.basis];
    return fit(v, row.lo, row.hi, 0.0f, 1.0f);
}

Vec4f offset(const Vec4f& q, float d) {
    return {q.x + d, q.y + d, q.z + d, q.w + d};
}

// One warped and folded octave at q; the warps may move q for later octaves.
float sampleLayer(Vec4f& q, const UnifiedParms& parms) {
    // The final sample starts from this unmoved copy plus the octave's own warp, while q collects
    // only the moves meant to accumulate.
    const Vec4f q0 = q;
    const BasisRow& row = kBases[parms.basis];
    const float c = row.centre;
    // The larger distance from the centre to 0 or 1, so (v - c) / spread stays within -1 to 1: a
    // centre of 0.314 gives a spread of 0.686.
    const float spread = std::max(1.0f - c, c);
    float lw = 0.0f;
    if (static_cast<float>(parms.latticeWarp) * parms.latticeWarpAmount != 0.0f) {
        const Vec4f shifted = offset(q, 123.456f);
        const float f = parms.latticeWarpFrequency;
        const Vec4f at{f * shifted.x, f * shifted.y, f * shifted.z, f * shifted.w};
        lw = (sampleBasis(at, parms) - c) * parms.latticeWarpAmount / spread;
    }
    // Added below even when gradient warping is off, so a default Vec4f has to be zero here.
    Vec4f g;
    if (static_cast<float>(parms.gradientWarp) * parms.gradientWarpAmount != 0.0f) {
        if (parms.basis == 3) {
            g = simplexGradient(q);
        } else {
            for (int i = 0; i < 4; ++i) {
                Vec4f ahead = q;
                Vec4f behind = q;
                ahead[i] += 0.025f;
                behind[i] -= 0.025f;
                const float forward = sampleBasis(ahead, parms);
                g[i] = (forward - sampleBasis(behind, parms)) * 40.0f;
            }
        }
        for (int i = 0; i < 4; ++i) {
            g[i] *= parms.gradientWarpAmount;
        }
    }
    // The accumulate flags act as factors of 0 or 1, so a cleared flag leaves q where it was.
    const float latticeMove = static_cast<float>(parms.accumulateLatticeWarp) * lw;
    const float gradientMove = static_cast<float>(parms.accumulateGradientWarp);
    for (int i = 0; i < 4; ++i) {
        q[i] += latticeMove;
        q[i] += gradientMove * g[i];
    }
    // w takes a fixed shift of 1 and no warp; a warp along w can reach later octaves only through
    // q.
    float v = sampleBasis({q0.x + (lw + g.x), q0.y + (lw + g.y), q0.z + (lw + g.z), q0.w + 1.0f}, parms);
    if (parms.fold && row.gradient) {
        v = std::fabs(v - c) / spread;
    }
    return v;
}

bool finite(const Vec4f& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace

float unified(const Vec4f& p, const UnifiedParms& settings) {
    UnifiedParms parms = settings;
    // Whole frequencies keep the warp tiling with the periodic bases: a step of one period in q is
    // then a whole number of periods in the warp's sample.
    if (parms.basis == 2 || parms.basis == 6) {
        parms.latticeWarpFrequency = std::trunc(parms.latticeWarpFrequency);
    }
    parms.basis = std::clamp(parms.basis, 0, 13);
    const BasisRow& row = kBases[parms.basis];

    Vec4f q = p;
    const float base = sampleLayer(q, parms);
    // The negated comparison also catches NaN octaves. A zero octave count, lacunarity or
    // roughness likewise leaves just the base layer.
    if (parms.fractal == 0 || !(parms.octaves >= 0.0f) ||
        parms.octaves * parms.lacunarity * parms.roughness == 0.0f) {
        return base;
    }
    const float mean = row.gradient ? (parms.fold ? row.centre * row.centre : row.centre) : 0.0125f;
    const float baseConstant = parms.basis == 0 ? 6.0f : 1.6f;
    const float top = parms.basis == 0 ? 2.5f : 1.8f;
    // Standard amplitudes ignore the base value, terrain scales every later layer by it, and the
    // hybrid also rescales after each layer in the loop.
    float a = parms.fractal == 1 ? 1.0f : (parms.fractal == 2 ? base : 2.0f * base);
    const float r = parms.fractal == 1 ? parms.roughness : std::fabs(parms.roughness);
    const float lacunarity = std::fabs(parms.lacunarity);
    float blend = 0.0f;
    if (lacunarity >= top) {
        blend = 1.0f;
    } else if (lacunarity > 1.0f) {
        // Smoothstep from 0 at lacunarity 1 to 1 at top: with top 1.8, a lacunarity of 1.4 gives h
        // = 0.5, blend 0.5 and an unfolded k of 10 - 8.4 * 0.5 = 5.8.
        const float h = (lacunarity - 1.0f) / (top - 1.0f);
        blend = h * h * (3.0f - 2.0f * h);
    }
    const float k = parms.fold && row.gradient ? 10.0f : 10.0f + (baseConstant - 10.0f) * blend;
    const float factorA = r * std::min(lacunarity, 1.0f);
    float total = base - mean;
    float norm = 1.0f;
    // Weight of the last, fractional octave. With 2.5 octaves, layers 1 and 2 count in full, and
    // layer 3 is scaled by 0.5^1.152, about 0.45, before the loop ends.
    const float partial = std::pow(parms.octaves - std::floor(parms.octaves), 1.15200317f);
    for (double n = 1.0;; n += 1.0) {
        for (int i = 0; i < 4; ++i) {
            q[i] *= lacunarity;
        }
        a *= factorA;
        if (parms.octaves < n) {
            a *= partial;
        }
        // Later layers would add only zeros or NaN.
        if (a == 0.0f || !std::isfinite(a) || !finite(q)) {
            break;
        }
        const float v = sampleLayer(q, parms);
        total += (v - mean) * a;
        norm += k * a * a;
        // The next amplitude follows this layer's value, so detail fades where the layer is low
        // and grows where it is above 0.5.
        if (parms.fractal == 3) {
            a = 2.0f * v * a;
        }
        if (parms.octaves <= n) {
            break;
        }
    }
    if (norm != 0.0f) {
        total /= std::sqrt(norm);
    }
    float contrast = 1.0f;
    // Contrast is 1 at mid-range and 0.9 where mean + total is 0 or 1. Below a factorA of 0.1 the
    // effect fades in linearly: f = 0.9 at factorA 0.05 gives 0.95. A negative factorA, possible
    // with the standard fractal, skips it.
    if (factorA >= 0.0f) {
        const float t = 2.0f * (mean + total) - 1.0f;
        const float f = 0.9f + 0.100000024f * (1.0f - t * t);
        contrast = factorA > 0.1f ? f : 1.0f + (f - 1.0f) * factorA / 0.1f;
    }
    return std::clamp(mean + total * contrast, 0.0f, 1.0f);
}

}  // namespace zv::noise
