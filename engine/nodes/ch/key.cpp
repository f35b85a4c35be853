/*
 * Evaluates a sorted key list at a time and offers two small helpers for code that edits keys.
 * Evaluation clamps outside the key range, finds the enclosing segment by binary search, and
 * shapes it with the function stored on the left key. Spline segments also look at the keys around
 * the segment, bezier segments solve for the curve parameter numerically, and qlinear segments are
 * handed back to the caller's context. Nothing here sorts or checks the list, so its order is a
 * precondition.
 */
#include "nodes/ch/key.h"

#include <algorithm>
#include <cmath>

namespace zv::ch {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;

// Slope of the spline function at key k, from the neighbouring keys.
double splineSlope(const KeyList& keys, size_t k) {
    const size_t n = keys.size();
    auto t = [&](size_t i) {
        return keys[i].time;
    };
    auto y = [&](size_t i) {
        return keys[i].value;
    };
    if (n == 2) {
        return (y(1) - y(0)) / (t(1) - t(0));
    }
    // An end key doubles the slope of its own segment and subtracts the slope across two segments.
    // For values 0, 1, 4 at times 0, 1, 2 the three slopes are 2*1 - 2 = 0, 4/2 = 2 and 2*3 - 2 =
    // 4.
    if (k == 0) {
        return 2 * (y(1) - y(0)) / (t(1) - t(0)) - (y(2) - y(0)) / (t(2) - t(0));
    }
    if (k == n - 1) {
        return 2 * (y(n - 1) - y(n - 2)) / (t(n - 1) - t(n - 2)) -
               (y(n - 1) - y(n - 3)) / (t(n - 1) - t(n - 3));
    }
    return (y(k + 1) - y(k - 1)) / (t(k + 1) - t(k - 1));
}

// One bezier segment of width w, evaluated x seconds into it.
double bezierSegment(double w, double y0, double s0, double a0, double y1, double s1, double a1, double x) {
    // The accel fields are handle lengths measured along the tangent; dividing by sqrt(1 +
    // slope^2) gives their extent in time.
    double h0 = a0 / std::sqrt(1 + s0 * s0);
    double h1 = a1 / std::sqrt(1 + s1 * s1);
    // A handle no longer than the segment keeps time from running backwards along the curve, so
    // each x has one value.
    if (w < h0) {
        h0 = w;
    }
    if (w < h1) {
        h1 = w;
    }

    // With both handles a third of the width, time is linear in tau and this first guess is
    // already the solution.
    double tau = x / w;
    double lo = 0.0;
    double hi = 1.0;
    // Newton's method on the time error f, kept inside the bracket lo..hi. A step that leaves the
    // bracket, or a derivative that is not positive, falls back to bisection, so a flat spot in
    // the curve cannot throw the search off.
    for (int iteration = 0; iteration < 100; ++iteration) {
        const double v = 1 - tau;
        const double f = 3 * h0 * tau * v * v + 3 * (w - h1) * tau * tau * v + w * tau * tau * tau - x;
        if (std::fabs(f) <= 1e-15 * w) {
            break;
        }
        if (f < 0) {
            lo = tau;
        } else {
            hi = tau;
        }
        const double d = 3 * h0 * v * v + 6 * (w - h1 - h0) * tau * v + 3 * h1 * tau * tau;
        double candidate = d > 0 ? tau - f / d : (lo + hi) / 2;
        if (!(candidate > lo && candidate < hi)) {
            candidate = (lo + hi) / 2;
        }
        // The bracket can shrink no further in double precision.
        if (candidate == tau) {
            break;
        }
        tau = candidate;
    }

    const double v = 1 - tau;
    return y0 * v * v * v + 3 * (y0 + s0 * h0) * tau * v * v + 3 * (y1 - s1 * h1) * tau * tau * v +
           y1 * tau * tau * tau;
}

}  // namespace

double evaluateKeys(const KeyList& keys, double time, QLinearContext* context) {
    if (keys.empty()) {
        return 0.0;
    }
    // Written so that a NaN time also takes the first key's value.
    if (keys.size() == 1 || !(time > keys.front().time)) {
        return keys.front().value;
    }
    if (time >= keys.back().time) {
        return keys.back().value;
    }

    // The first key later than the time ends the segment. The two checks above guarantee that it
    // exists and has a key before it. At exactly an inner key's time that key is the left one, so
    // its out value is returned.
    const auto right = std::upper_bound(keys.begin(), keys.end(), time,
                                        [](double t, const Key& key) { return t < key.time; });
    const size_t r = static_cast<size_t>(right - keys.begin());
    const Key& L = keys[r - 1];
    const Key& R = keys[r];

    const double w = R.time - L.time;
    const double u = (time - L.time) / w;
    const double y0 = L.value;
    const double y1 = R.inValue;
    const double s0 = L.slope;
    const double s1 = R.inSlope;
    const double a0 = L.accel;
    const double a1 = R.inAccel;
    const double p = L.functionParm;

    const double u2 = u * u;
    const double u3 = u2 * u;
    const double u4 = u3 * u;
    const double u5 = u4 * u;
    // Cubic Hermite weights. Slopes are per second while u runs over 0..1, hence the factor w
    // wherever a slope is used.
    const double h00 = 2 * u3 - 3 * u2 + 1;
    const double h01 = 3 * u2 - 2 * u3;
    const double h10 = u3 - 2 * u2 + u;
    const double h11 = u3 - u2;

    switch (L.function) {
        case kLinear:
            return y0 + u * (y1 - y0);
        case kConstant:
            return y0;
        case kEase:
            return y0 + (y1 - y0) * (1 - std::cos(kPi * u)) / 2;
        case kEaseIn:
            return y0 + (y1 - y0) * (1 - std::cos(u * kHalfPi));
        case kEaseOut:
            return y0 + (y1 - y0) * std::sin(u * kHalfPi);
        case kEaseP:
            return y0 + (y1 - y0) * std::pow((1 - std::cos(kPi * u)) / 2, p);
        case kEaseInP:
            return y0 + (y1 - y0) * std::pow(1 - std::cos(u * kHalfPi), p);
        case kEaseOutP:
            // The sine is negative, so the base falls from 1 to 0. With p = 2 and u = 1/3 it is
            // 0.5, and the curve has covered 1 - 0.25 = 0.75 of the way.
            return y0 + (y1 - y0) * (1 - std::pow(1 + std::sin(-u * kHalfPi), p));
        case kCubic:
            return y0 * h00 + y1 * h01 + w * s0 * h10 + w * s1 * h11;
        case kQuintic: {
            const double q0 = 1 - 10 * u3 + 15 * u4 - 6 * u5;
            const double q1 = u - 6 * u3 + 8 * u4 - 3 * u5;
            const double q2 = (u2 - 3 * u3 + 3 * u4 - u5) / 2;
            const double q3 = (u3 - 2 * u4 + u5) / 2;
            const double q4 = -4 * u3 + 7 * u4 - 3 * u5;
            const double q5 = 10 * u3 - 15 * u4 + 6 * u5;
            return y0 * q0 + w * s0 * q1 + w * a0 * q2 + w * a1 * q3 + w * s1 * q4 + y1 * q5;
        }
        case kSpline:
            // The slopes come from the key values alone; the stored slopes are ignored, and moving
            // a key also bends the segments next to its own.
            return y0 * h00 + y1 * h01 + w * splineSlope(keys, r - 1) * h10 + w * splineSlope(keys, r) * h11;
        case kQLinear:
            if (context) {
                return context->qlinear(L, R, u);
            }
            return y0 + u * (y1 - y0);
        default:
            return bezierSegment(w, y0, s0, a0, y1, s1, a1, time - L.time);
    }
}

void tieKey(Key& key) {
    if (key.valueTied) {
        key.inValue = key.value;
    }
    if (key.slopeTied) {
        key.inSlope = key.slope;
    }
    if (key.accelTied) {
        key.inAccel = key.accel;
    }
}

int findKey(const KeyList& keys, double time) {
    // Searching from one tolerance early also finds a key slightly before the time: for 1.0000005
    // the search starts at 0.9999995 and meets a key at 1.0.
    const double from = time - kKeyTolerance;
    const auto it = std::lower_bound(keys.begin(), keys.end(), from,
                                     [](const Key& key, double t) { return key.time < t; });
    if (it != keys.end() && std::fabs(it->time - time) < kKeyTolerance) {
        return static_cast<int>(it - keys.begin());
    }
    return -1;
}

}  // namespace zv::ch
