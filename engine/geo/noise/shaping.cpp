/*
 * Remaps and shapes single values: a clamped linear fit, and bias and gain curves built on a power
 * function. gain is made of two half-size bias curves, and correct chains bias, gain and inversion
 * in that order with clamped amounts.
 */
#include <algorithm>
#include <cmath>
#include <iterator>

#include "geo/noise/noise.h"

namespace zv::noise {

namespace {

float biasExponent(float b) {
    if (b < 1e-6f) {
        return 19.931568f;
    }
    return std::log(std::min(b, 0.999999f)) / -0.6931472f;
}

}  // namespace

float fit(float v, float omin, float omax, float nmin, float nmax) {
    if (omax >= omin) {
        if (v < omin) {
            return nmin;
        }
        if (v > omax) {
            return nmax;
        }
    } else {
        // The old range runs downwards, so the ends swap: with omin 3 and omax 1, v = 5 lies
        // before the start and gives nmin.
        if (v < omax) {
            return nmax;
        }
        if (v > omin) {
            return nmin;
        }
    }
    const float range = omax - omin;
    // Equal limits get here only when v matches them or is NaN; the midpoint avoids dividing by 0.
    if (range == 0.0f) {
        return (nmin + nmax) * 0.5f;
    }
    const float out = nmin + (v - omin) * (nmax - nmin) / range;
    // Only finite inputs are worth recomputing in double; an infinite or NaN input passes its
    // result through.
    const float inputs[] = {v, omin, omax, nmin, nmax};
    if (std::isfinite(out) ||
        !std::all_of(std::begin(inputs), std::end(inputs), [](float x) { return std::isfinite(x); })) {
        return out;
    }
    // Ranges near the float limit overflow the product; the fraction of the
    // old range, taken in double, keeps the result within the new one.
    const double t = (static_cast<double>(v) - omin) / (static_cast<double>(omax) - omin);
    return static_cast<float>(nmin + t * (static_cast<double>(nmax) - nmin));
}

float bias(float v, float b) {
    return b == 0.5f ? v : std::pow(v, biasExponent(b));
}

float gain(float v, float g) {
    if (g == 0.5f) {
        return v;
    }
    const float e = 1.0f - g;
    // The halves meet at v = 0.5, where bias(1, e) is 1 and both give 0.5.
    if (v < 0.5f) {
        return bias(2.0f * v, e) * 0.5f;
    }
    return 1.0f - bias(2.0f - 2.0f * v, e) * 0.5f;
}

float correct(float v, bool invert, bool doBias, float biasAmount, bool doGain, float gainAmount) {
    if (doBias) {
        const float b = std::clamp(biasAmount, 1e-5f, 0.99999f);
        if (b != 0.5f) {
            v = std::pow(v, biasExponent(b));
        }
    }
    if (doGain) {
        const float g = std::clamp(gainAmount, 1e-5f, 0.99999f);
        if (g != 0.5f) {
            v = gain(v, g);
        }
    }
    return invert ? 1.0f - v : v;
}

}  // namespace zv::noise
