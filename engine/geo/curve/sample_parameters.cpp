/*
 * Turns a curve's knot spans into a list of parameters at which to evaluate it. Both samplers walk
 * the spans between knots order - 1 and count, emit each non-empty span's start and inner steps
 * but not its end, and leave the last value to appendDomainEnd. They differ only in the step
 * count: fixed, or derived per span from a chord length and a density.
 */
#include "geo/curve/sample_parameters.h"

#include <cmath>

#include "geo/curve/evaluate.h"

namespace zv::geo::curve {

namespace {

constexpr int64_t kMaxSamplesPerSpan = 1000;
constexpr int kChords = 16;

double distance(const math::Vec3d& a, const math::Vec3d& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double dz = b.z - a.z;
    return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

double spanLength(const Basis& basis, const ControlPoints& cps, double lo, double w) {
    math::Vec3d previous = evaluate(basis, cps, lo);
    double length = 0.0;
    for (int j = 1; j <= kChords; ++j) {
        // The factor 0.0625 is 1 / kChords, so the two have to change together for the last chord
        // to end at lo + w.
        const math::Vec3d next = evaluate(basis, cps, (w * j) * 0.0625 + lo);
        length += distance(previous, next);
        previous = next;
    }
    return length;
}

// ceil(length x density) limited to 1 .. 1000; a NaN product gives 1.
int64_t samplesFor(double length, double density) {
    const double c = std::ceil(length * density);
    // Written as a negation so that NaN also lands here, along with zero lengths and densities.
    if (!(c >= 1.0)) {
        return 1;
    }
    // The limit is tested in double before the cast, since converting a huge or infinite value to
    // an integer is undefined.
    return c < static_cast<double>(kMaxSamplesPerSpan) ? static_cast<int64_t>(c) : kMaxSamplesPerSpan;
}

void appendDomainEnd(const Basis& basis, ParameterList& out) {
    if (!basis.closed) {
        out.push_back(basis.knots[static_cast<std::size_t>(basis.count)]);
    }
}

}  // namespace

void sampleParameters(const Basis& basis, int32_t count, ParameterList& out) {
    out.clear();
    const int32_t m = count >= 2 ? count : 1;
    const TrackedVector<double>& U = basis.knots;
    for (auto i = static_cast<std::size_t>(basis.order - 1); i < static_cast<std::size_t>(basis.count); ++i) {
        const double lo = U[i];
        const double hi = U[i + 1];
        // Repeated knots enclose an empty span; sampling it would list the same parameter again.
        if (!(hi > lo)) {
            continue;
        }
        for (int32_t j = 0; j < m; ++j) {
            // A span from 2 to 4 with m = 4 gives 2, 2.5, 3 and 3.5; the value 4 comes from the
            // next span or the domain end.
            out.push_back((j * (hi - lo)) / m + lo);
        }
    }
    appendDomainEnd(basis, out);
}

void sampleParametersByLength(const Basis& basis, const ControlPoints& cps, double density,
                              ParameterList& out) {
    out.clear();
    const double d = density < 0.0 ? 0.0 : density;
    const TrackedVector<double>& U = basis.knots;
    for (auto i = static_cast<std::size_t>(basis.order - 1); i < static_cast<std::size_t>(basis.count); ++i) {
        const double lo = U[i];
        const double w = U[i + 1] - lo;
        if (!(U[i + 1] > lo)) {
            continue;
        }
        const int64_t n = samplesFor(spanLength(basis, cps, lo, w), d);
        for (int64_t j = 0; j < n; ++j) {
            out.push_back((static_cast<double>(j) * w) / static_cast<double>(n) + lo);
        }
    }
    appendDomainEnd(basis, out);
}

const ParameterSource kThirteenStepsPerSpan = [](const Basis& basis, const ControlPoints&,
                                                 ParameterList& out) {
    sampleParameters(basis, 13, out);
};

}  // namespace zv::geo::curve
