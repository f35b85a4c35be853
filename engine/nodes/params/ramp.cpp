/*
 * Reads the instances of a ramp multiparm into keys, sorts them by position and evaluates the
 * curve through them. Both factories share one reader and differ only in the callback that fetches
 * a key's value. A lookup settles the empty ramp and the ends first, then finds the segment
 * holding x and evaluates it by the code on its starting key. Bezier and B-spline curves give
 * position and value from a common parameter, so they first search for the parameter whose
 * position is x. That search and the segment scan both depend on the sorted order.
 */
#include "nodes/params/ramp.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/math/single.h"
#include "nodes/params/numeric.h"
#include "nodes/params/parms_list.h"

namespace zv::params {

namespace {

// Each step halves the bracket, so 60 steps shrink it by a factor of 2^60, past what a double
// resolves near 1.
constexpr int kBisectionSteps = 60;

struct Point {
    double pos;
    double value;
};

double singleFloatOf(const Parm* parm, int32_t component) {
    if (!parm || parm->type != kTypeFloat || component < 0 || component >= parm->size) {
        return 0.0;
    }
    return math::nearestFloat(parm->evalNumeric(component));
}

// A missing interpolation parameter gives constant, whereas an unknown code is evaluated as linear
// by segmentValue.
int32_t interpOf(const Parm* parm) {
    if (!parm || !isIntegerValued(parm->type) || parm->size < 1) {
        return kRampConstant;
    }
    return toInt32(parm->evalNumeric(0));
}

// Keys of the ramp multiparm `name`, the value of each read by `value`.
template <class ValueOf>
Ramp readRamp(const ParmsList& list, const char* name, ValueOf value) {
    if (!name) {
        return Ramp();
    }
    int32_t index = -1;
    for (int32_t i = 0; i < list.count(); ++i) {
        if (list.parmAt(i)->name == name) {
            index = i;
            break;
        }
    }
    const Template* ramp = list.templateAt(index);
    if (!ramp) {
        return Ramp();
    }
    const auto children = static_cast<int32_t>(ramp->children.size());
    // childCount covers the parameters of all instances: 9 parameters over 3 child templates make
    // 3 keys.
    const int32_t count = ramp->type == kTypeMultiparm && children > 0 ? ramp->childCount / children : 0;

    Ramp::Keys keys;
    keys.reserve(static_cast<size_t>(count));
    const auto parmNamed = [&](const TrackedString& prefix, const char* field) {
        return list.findParm((prefix + field).c_str());
    };
    // The counter is 64-bit so that firstInstance + count cannot overflow. With the name "ramp"
    // and firstInstance 1, the first key reads "ramp1pos".
    for (int64_t k = ramp->firstInstance; k < static_cast<int64_t>(ramp->firstInstance) + count; ++k) {
        TrackedString prefix(name);
        prefix += std::to_string(k);
        Ramp::Key key;
        key.pos = singleFloatOf(parmNamed(prefix, "pos"), 0);
        key.value = value(parmNamed, prefix);
        key.interp = interpOf(parmNamed(prefix, "interp"));
        keys.push_back(key);
    }
    return Ramp(std::move(keys));
}

double bernstein(double a, double b, double c, double d, double u) {
    const double v = 1.0 - u;
    return v * v * v * a + 3.0 * v * v * u * b + 3.0 * v * u * u * c + u * u * u * d;
}

double sign(double v) {
    return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0);
}

// Tangent of the monotone cubic at a key between the steps a and b.
double limitedTangent(double a, double b) {
    // Steps of opposite sign, or a flat one, mean a turn or a plateau; a zero tangent there keeps
    // the curve from overshooting the key.
    if (a * b <= 0.0) {
        return 0.0;
    }
    // Steps 1 and 4 give their mean, 2.5; steps 1 and 9 have the mean 5 but are capped at three
    // times the smaller step, 3.
    const double c = (a + b) / 2.0;
    return sign(c) * std::min(3.0 * std::min(std::fabs(a), std::fabs(b)), std::fabs(c));
}

}  // namespace

Ramp::Ramp(Keys keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.pos < b.pos; });
}

Ramp Ramp::fromParms(const ParmsList& list, const char* name) {
    return readRamp(list, name, [](const auto& parmNamed, const TrackedString& prefix) {
        return singleFloatOf(parmNamed(prefix, "value"), 0);
    });
}

Ramp Ramp::fromColorParms(const ParmsList& list, const char* name, int channel) {
    return readRamp(list, name, [channel](const auto& parmNamed, const TrackedString& prefix) {
        return singleFloatOf(parmNamed(prefix, "c"), channel);
    });
}

// Neighbours beyond an end repeat the end key. An empty ramp also gives 0, so callers must check
// for keys before indexing.
int Ramp::clampIndex(int64_t i) const {
    const auto last = static_cast<int64_t>(keys_.size()) - 1;
    return static_cast<int>(std::clamp<int64_t>(i, 0, std::max<int64_t>(last, 0)));
}

// Needs at least two keys. Where interior keys share a position, an x at that position goes to the
// segment after the last of them.
int Ramp::segmentAt(double x) const {
    const auto n = static_cast<int>(keys_.size());
    for (int i = 0; i <= n - 3; ++i) {
        if (x < keys_[i + 1].pos) {
            return i;
        }
    }
    return n - 2;
}

double Ramp::lookup(double x) const {
    const size_t n = keys_.size();
    if (n == 0) {
        return 0.0;
    }
    if (n == 1 || x <= keys_.front().pos) {
        return keys_.front().value;
    }
    if (x >= keys_.back().pos) {
        return keys_.back().value;
    }
    return segmentValue(segmentAt(x), x);
}

double Ramp::segmentValue(int segment, double x) const {
    if (keys_.empty()) {
        return 0.0;
    }
    const int n = static_cast<int>(keys_.size());
    const int i = clampIndex(segment);
    const auto y = [this](int64_t k) {
        return keys_[static_cast<size_t>(clampIndex(k))].value;
    };
    const double p0 = keys_[i].pos;
    const double p1 = keys_[clampIndex(int64_t{i} + 1)].pos;
    // Keys at one position would divide by zero, so such a segment counts as finished and d is 1.
    // Otherwise d is not clamped.
    const double d = p1 - p0 > 0.0 ? (x - p0) / (p1 - p0) : 1.0;

    double m0 = 0.0;
    double m1 = 0.0;
    switch (keys_[i].interp) {
        case kRampConstant:
            return y(i);
        case kRampCatmullRom:
        case kRampHermite:
            // Tangents are per key step, not per unit of position: for values 0, 1, 4, 9 and i =
            // 1, m0 is (4 - 0) / 2 = 2 and m1 is (9 - 1) / 2 = 4.
            m0 = (y(int64_t{i} + 1) - y(int64_t{i} - 1)) / 2.0;
            m1 = (y(int64_t{i} + 2) - y(i)) / 2.0;
            break;
        case kRampMonotoneCubic:
            // The tangent stays 0 at the first key, and likewise at the last one below.
            if (i > 0) {
                m0 = limitedTangent(y(i) - y(int64_t{i} - 1), y(int64_t{i} + 1) - y(i));
            }
            if (i + 1 != n - 1) {
                m1 = limitedTangent(y(int64_t{i} + 1) - y(i), y(int64_t{i} + 2) - y(int64_t{i} + 1));
            }
            break;
        case kRampBezier:
            return bezier(i, x);
        case kRampBSpline:
            return bspline(x);
        default:
            return y(i) + d * (y(int64_t{i} + 1) - y(i));
    }
    // Cubic Hermite weights: d = 0 gives exactly y(i) and d = 1 gives y(i + 1), whatever the
    // tangents are.
    const double d2 = d * d;
    const double d3 = d2 * d;
    const double h00 = 2.0 * d3 - 3.0 * d2 + 1.0;
    const double h01 = 3.0 * d2 - 2.0 * d3;
    const double h10 = d3 - 2.0 * d2 + d;
    const double h11 = d3 - d2;
    return h00 * y(i) + h01 * y(int64_t{i} + 1) + h10 * m0 + h11 * m1;
}

double Ramp::bezier(int segment, double x) const {
    if (keys_.empty()) {
        return 0.0;
    }
    // Three segments share one curve of four control keys: segments 3, 4 and 5 all use keys 3 to
    // 6. Control keys past the end repeat the last key.
    const int64_t base = 3 * static_cast<int64_t>(std::floor(segment / 3.0));
    Point c[4];
    for (int j = 0; j < 4; ++j) {
        const Key& key = keys_[static_cast<size_t>(clampIndex(base + j))];
        c[j] = {key.pos, key.value};
    }
    double lo = 0.0;
    double hi = 1.0;
    // Sorted control positions make the position rise with the parameter, which is what lets
    // bisection find x.
    for (int step = 0; step < kBisectionSteps; ++step) {
        const double mid = (lo + hi) / 2.0;
        if (x > bernstein(c[0].pos, c[1].pos, c[2].pos, c[3].pos, mid)) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return bernstein(c[0].value, c[1].value, c[2].value, c[3].value, (lo + hi) / 2.0);
}

double Ramp::bspline(double x) const {
    if (keys_.empty()) {
        return 0.0;
    }
    const auto n = static_cast<int64_t>(keys_.size());
    const auto at = [&](double s) {
        // Clamping to n lets s = n + 1 come out as e = n with f = 1, the very end of the curve.
        const auto e = std::clamp<int64_t>(static_cast<int64_t>(std::trunc(s)), 0, n);
        const double f = s - static_cast<double>(e);
        const double f2 = f * f;
        const double f3 = f2 * f;
        const double b[4] = {(1.0 - f) * (1.0 - f) * (1.0 - f) / 6.0, (3.0 * f3 - 6.0 * f2 + 4.0) / 6.0,
                             (-3.0 * f3 + 3.0 * f2 + 3.0 * f + 1.0) / 6.0, f3 / 6.0};
        Point p{0.0, 0.0};
        for (int j = 0; j < 4; ++j) {
            const Key& key = keys_[static_cast<size_t>(clampIndex(e - 2 + j))];
            p.pos += b[j] * key.pos;
            p.value += b[j] * key.value;
        }
        return p;
    };
    // Repeated end keys make the curve start exactly at the first key for s = 0 and end at the
    // last key for s = n + 1.
    double lo = 0.0;
    double hi = static_cast<double>(n + 1);
    for (int step = 0; step < kBisectionSteps; ++step) {
        const double mid = (lo + hi) / 2.0;
        if (x > at(mid).pos) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return at((lo + hi) / 2.0).value;
}

double Ramp::derivative(double x) const {
    const size_t n = keys_.size();
    if (n < 2 || x < keys_.front().pos || x >= keys_.back().pos) {
        return 0.0;
    }
    const int i = segmentAt(x);
    const double p0 = keys_[i].pos;
    const double p1 = keys_[i + 1].pos;
    const double w = p1 - p0;
    if (w <= 0.0) {
        return 0.0;
    }
    if (keys_[i].interp == kRampConstant) {
        return 0.0;
    }
    if (keys_[i].interp == kRampLinear) {
        return (keys_[i + 1].value - keys_[i].value) / w;
    }
    // The difference stays inside the segment, since a neighbour may use another interpolation. At
    // x = p0 it becomes one-sided, and dividing by the actual b - a keeps the slope right.
    const double h = std::min(0.25 * w, 1e-4);
    const double a = std::max(x - h, p0);
    const double b = std::min(x + h, p1);
    return (segmentValue(i, b) - segmentValue(i, a)) / (b - a);
}

bool Ramp::isConstant(double c) const {
    return std::all_of(keys_.begin(), keys_.end(), [c](const Key& k) { return k.value == c; });
}

}  // namespace zv::params
