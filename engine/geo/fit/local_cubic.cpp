/*
 * Builds cubic Bezier segments in three passes: chords between neighbouring samples, a unit
 * tangent on each side of every sample, then two inner control points per segment. The tangent at
 * a sample depends on two chords before it and two after it, so moving a sample changes the curve
 * only nearby. Lengths and cross products read the first three components, so the dimension must
 * be at least 3, while further components are carried along. The closed flag adds a segment back
 * to sample 0 but does not wrap the chords: end tangents come from extrapolated chords either way.
 */
#include "geo/fit/local_cubic.h"

#include <algorithm>
#include <cmath>

namespace zv::geo::fit {

namespace {

double dot3(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double len3(const double* a) {
    return std::sqrt(dot3(a, a));
}

double crossLen(const double* a, const double* b) {
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    return std::sqrt(x * x + y * y + z * z);
}

}  // namespace

void localCubic(const Data& data, bool closed, bool corners, LocalCurve& out) {
    const int64_t n = std::max<int64_t>(data.count, 0);
    const int64_t d = data.dimension;
    const double* S = data.values.data();
    out.segments = std::max<int64_t>(closed ? n : n - 1, 0);
    TrackedVector<double> q(static_cast<std::size_t>((n + 4) * d), 0.0);
    // Q(2) .. Q(n) hold the real chords, Q(i + 1) running from sample i - 1 to sample i. Two
    // invented chords on each side let sample k read Q(k) .. Q(k + 3) without special cases at the
    // ends.
    auto Q = [&q, d](int64_t i) {
        return q.data() + i * d;
    };
    for (int64_t i = 1; i < n; ++i) {
        for (int64_t c = 0; c < d; ++c) {
            Q(i + 1)[c] = S[i * d + c] - S[(i - 1) * d + c];
        }
    }
    auto extend = [&](int64_t to, int64_t a, int64_t b) {
        for (int64_t c = 0; c < d; ++c) {
            Q(to)[c] = 2.0 * Q(a)[c] - Q(b)[c];
        }
    };
    // Extrapolation needs two real chords; with a single one it is repeated, which gives a
    // straight segment.
    if (n == 2) {
        for (int64_t to : {0, 1, 3, 4}) {
            std::copy(Q(2), Q(2) + d, Q(to));
        }
    } else if (n >= 3) {
        extend(1, 2, 3);
        extend(0, 1, 2);
        extend(n + 1, n, n - 1);
        extend(n + 2, n + 1, n);
    }

    TrackedVector<double> tin(static_cast<std::size_t>(n * d), 0.0);
    TrackedVector<double> tout(static_cast<std::size_t>(n * d), 0.0);
    out.corners.assign(static_cast<std::size_t>(n), 0);
    for (int64_t k = 0; k < n; ++k) {
        const double* A = Q(k);
        const double* B = Q(k + 1);
        const double* C = Q(k + 2);
        const double* E = Q(k + 3);
        double* ti = tin.data() + k * d;
        double* to = tout.data() + k * d;
        const double x = crossLen(A, B);
        const double y = crossLen(C, E);
        const double scale = std::max(len3(A) * len3(B), len3(C) * len3(E));
        bool corner = false;
        // The tangent leans towards the straighter side. If A and B are parallel, x = 0 and alpha
        // = 0, so the tangent is exactly B and a straight run stays straight; if C and E are
        // parallel, alpha = 1 selects C. The threshold scales with the chord lengths, and 1e-300
        // keeps it above zero for coinciding samples.
        if (x + y > 1e-12 * std::max(1e-300, scale)) {
            const double alpha = x / (x + y);
            for (int64_t c = 0; c < d; ++c) {
                // Straight on both sides with a bend between them: the arriving and departing
                // tangents are kept separate, which makes the corner. End samples never qualify.
                ti[c] = (1.0 - alpha) * B[c] + alpha * C[c];
            }
        } else if (corners && k > 0 && k < n - 1 &&
                   crossLen(B, C) > 1e-12 * std::max(1e-300, len3(B) * len3(C))) {
            std::copy(B, B + d, ti);
            std::copy(C, C + d, to);
            out.corners[static_cast<std::size_t>(k)] = 1;
            corner = true;
        } else {
            for (int64_t c = 0; c < d; ++c) {
                ti[c] = 0.5 * (B[c] + C[c]);
            }
        }
        if (!corner) {
            std::copy(ti, ti + d, to);
        }
        for (double* t : {ti, to}) {
            const double l = len3(t);
            // Coinciding samples or opposite chords can leave a zero tangent, which stays zero
            // instead of being divided by its length.
            if (l > 0.0) {
                for (int64_t c = 0; c < d; ++c) {
                    t[c] /= l;
                }
            }
        }
    }

    const int64_t segs = out.segments;
    out.points.assign(static_cast<std::size_t>((3 * segs + 1) * d), 0.0);
    out.speeds.assign(static_cast<std::size_t>(segs), 0.0);
    TrackedVector<double> w(static_cast<std::size_t>(d));
    TrackedVector<double> chord(static_cast<std::size_t>(d));
    for (int64_t j = 0; j < segs; ++j) {
        const double* P0 = S + j * d;
        const double* P3 = S + ((j + 1) % n) * d;
        const double* T0 = tout.data() + j * d;
        const double* T3 = tin.data() + ((j + 1) % n) * d;
        for (int64_t c = 0; c < d; ++c) {
            w[c] = T0[c] + T3[c];
            chord[c] = P3[c] - P0[c];
        }
        // Solves for the alpha at which the segment's derivative has length alpha at its middle as
        // well as at its ends. For chord (3,0,0) and both tangents (1,0,0): a = 12, b = 72, cc =
        // -324, the root of disc is 144 and alpha = 72 / 24 = 3, placing the points evenly at 0,
        // 1, 2, 3.
        const double a = 16.0 - dot3(w.data(), w.data());
        const double b = 12.0 * dot3(chord.data(), w.data());
        const double cc = -36.0 * dot3(chord.data(), chord.data());
        const double disc = b * b - 4.0 * a * cc;
        double alpha = disc >= 0.0 && a != 0.0 ? (std::sqrt(disc) - b) / (2.0 * a) : 0.0;
        // The closing segment takes its chord length instead of the quadratic's root.
        if (closed && j == segs - 1) {
            alpha = len3(chord.data());
        }
        out.speeds[static_cast<std::size_t>(j)] = alpha;
        double* p = out.points.data() + 3 * j * d;
        for (int64_t c = 0; c < d; ++c) {
            p[c] = P0[c];
            p[d + c] = P0[c] + (alpha / 3.0) * T0[c];
            p[2 * d + c] = P3[c] - (alpha / 3.0) * T3[c];
            p[3 * d + c] = P3[c];
        }
    }
}

}  // namespace zv::geo::fit
