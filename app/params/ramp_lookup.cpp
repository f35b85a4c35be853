/*
 * Evaluates a ramp at a position by first sorting its keys into a curve of position and value
 * pairs, then finding the segment that holds the position. The segment's left key chooses the
 * interpolation. Most kinds blend from the position's fraction within the segment, while Bezier
 * and B-spline are curves in position as well as value, so their parameter is found by bisection
 * first. Colour ramps run the same path once per channel.
 */
#include "params/ramp_lookup.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace ParamsPanel {

namespace {

// Each step halves the interval, so a start width of 1 shrinks to 2^-50, about 1e-15.
constexpr int kBisections = 50;

struct Point {
    double pos;
    double value;
};

// Keys sorted by position (stable), with the member to evaluate as value.
struct Curve {
    std::vector<Point> points;
    std::vector<int> kinds;

    int size() const { return static_cast<int>(points.size()); }
    // Clamping repeats the end keys for neighbours beyond the curve, but needs at least one point;
    // evaluate returns early for an empty curve.
    const Point& at(int i) const { return points[static_cast<size_t>(std::clamp(i, 0, size() - 1))]; }
    double value(int i) const { return at(i).value; }
};

Curve sortedCurve(const std::vector<RampKey>& keys, const std::function<double(const RampKey&)>& member) {
    std::vector<const RampKey*> order;
    for (const RampKey& key : keys) {
        order.push_back(&key);
    }
    // Stability keeps keys at equal positions in their given order, so two keys at 0.5 in mid-ramp
    // form a step from the first one's value to the second's.
    std::stable_sort(order.begin(), order.end(),
                     [](const RampKey* a, const RampKey* b) { return a->pos < b->pos; });
    Curve curve;
    for (const RampKey* key : order) {
        curve.points.push_back({key->pos, member(*key)});
        curve.kinds.push_back(key->interp);
    }
    return curve;
}

double hermite(double v0, double m0, double v1, double m1, double u) {
    const double u2 = u * u;
    const double u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * v0 + (u3 - 2 * u2 + u) * m0 + (3 * u2 - 2 * u3) * v1 + (u3 - u2) * m1;
}

// The average slope, limited to three times the smaller neighbouring difference so the curve does
// not overshoot. Differences 1 and 9 average 5 and are cut to 3; a peak, a flat side or an end key
// gives 0.
double monotoneTangent(const Curve& curve, int i) {
    if (i <= 0 || i >= curve.size() - 1) {
        return 0.0;
    }
    const double d0 = curve.value(i) - curve.value(i - 1);
    const double d1 = curve.value(i + 1) - curve.value(i);
    if (d0 * d1 <= 0.0) {
        return 0.0;
    }
    const double m = (d0 + d1) / 2;
    return std::copysign(std::min(std::abs(m), 3 * std::min(std::abs(d0), std::abs(d1))), m);
}

double bezier(double c0, double c1, double c2, double c3, double s) {
    const double r = 1 - s;
    return r * r * r * c0 + 3 * s * r * r * c1 + 3 * s * s * r * c2 + s * s * s * c3;
}

double bezierSegment(const Curve& curve, int l, double t) {
    // Keys are taken in groups sharing their end keys: 0 to 3, then 3 to 6. For l = 4, g is 3; in
    // a five-key ramp the missing keys 5 and 6 repeat key 4.
    const int g = 3 * (l / 3);
    const Point& p0 = curve.at(g);
    const Point& p1 = curve.at(g + 1);
    const Point& p2 = curve.at(g + 2);
    const Point& p3 = curve.at(g + 3);
    double lo = 0.0;
    double hi = 1.0;
    // Sorted control positions make the position rise with the parameter, which the bisection
    // relies on.
    for (int i = 0; i < kBisections; ++i) {
        const double mid = (lo + hi) / 2;
        if (t > bezier(p0.pos, p1.pos, p2.pos, p3.pos, mid)) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return bezier(p0.value, p1.value, p2.value, p3.value, (lo + hi) / 2);
}

Point bsplinePoint(const Curve& curve, double s) {
    // The parameter runs from 0 to size + 1. At 0 the controls clamp to the first key, and at the
    // top c stays at size with w = 1, so the curve starts and ends exactly on the end keys.
    const int c = std::clamp(static_cast<int>(std::floor(s)), 0, curve.size());
    const double w = s - c;
    const double w2 = w * w;
    const double w3 = w2 * w;
    const double b[4] = {(1 - w) * (1 - w) * (1 - w) / 6, (3 * w3 - 6 * w2 + 4) / 6,
                         (-3 * w3 + 3 * w2 + 3 * w + 1) / 6, w3 / 6};
    Point point{0.0, 0.0};
    for (int j = 0; j < 4; ++j) {
        const Point& control = curve.at(c - 2 + j);
        point.pos += b[j] * control.pos;
        point.value += b[j] * control.value;
    }
    return point;
}

double bsplineValue(const Curve& curve, double t) {
    double lo = 0.0;
    double hi = curve.size() + 1.0;
    for (int i = 0; i < kBisections; ++i) {
        const double mid = (lo + hi) / 2;
        if (t > bsplinePoint(curve, mid).pos) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return bsplinePoint(curve, (lo + hi) / 2).value;
}

double evaluate(const Curve& curve, double t) {
    const int n = curve.size();
    if (n == 0) {
        return 0.0;
    }
    if (n == 1 || curve.points[0].pos >= t) {
        return curve.points[0].value;
    }
    if (t >= curve.points[static_cast<size_t>(n - 1)].pos) {
        return curve.points[static_cast<size_t>(n - 1)].value;
    }
    int l = 0;
    // Passes every key at or before t, so t on an inner key starts that key's segment. With keys
    // at 0, 0.5 and 1 and t = 0.75, l is 1 and u is 0.5.
    while (l < n - 2 && t >= curve.at(l + 1).pos) {
        ++l;
    }
    const double width = curve.at(l + 1).pos - curve.at(l).pos;
    const double u = width > 0.0 ? (t - curve.at(l).pos) / width : 1.0;
    switch (curve.kinds[static_cast<size_t>(l)]) {
        case 0:
            return curve.value(l);
        case 2:
        case 6:
            return hermite(curve.value(l), (curve.value(l + 1) - curve.value(l - 1)) / 2, curve.value(l + 1),
                           (curve.value(l + 2) - curve.value(l)) / 2, u);
        case 3:
            return hermite(curve.value(l), monotoneTangent(curve, l), curve.value(l + 1),
                           monotoneTangent(curve, l + 1), u);
        case 4:
            return bezierSegment(curve, l, t);
        case 5:
            return bsplineValue(curve, t);
        default:
            return curve.value(l) + (curve.value(l + 1) - curve.value(l)) * u;
    }
}

}  // namespace

double rampLookup(const std::vector<RampKey>& keys, double t) {
    return evaluate(sortedCurve(keys, [](const RampKey& key) { return key.value; }), t);
}

void rampLookupColor(const std::vector<RampKey>& keys, double t, double* rgb) {
    // rgb must have room for three doubles.
    for (int channel = 0; channel < 3; ++channel) {
        rgb[channel] =
            evaluate(sortedCurve(keys, [channel](const RampKey& key) { return key.color[channel]; }), t);
    }
}

}  // namespace ParamsPanel
