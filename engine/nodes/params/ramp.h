// A ramp: keys read from a ramp multiparm, evaluated with seven interpolation kinds.
#pragma once

#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::params {

class ParmsList;

// Interpolation codes of ramp keys; any other code interpolates linearly.
enum RampInterp : int32_t {
    kRampConstant = 0,
    kRampLinear = 1,
    kRampCatmullRom = 2,
    kRampMonotoneCubic = 3,
    kRampBezier = 4,
    kRampBSpline = 5,
    kRampHermite = 6,
};

class Ramp {
public:
    struct Key {
        double pos = 0.0;
        double value = 0.0;
        int32_t interp = 0;  // shape of the segment that starts at this key
    };
    using Keys = TrackedVector<Key>;

    Ramp() = default;
    // Takes the keys over and sorts them by position, keeping the order of equal positions.
    explicit Ramp(Keys keys);

    // The ramp multiparm `name` of the list (instances N#pos, N#value, N#interp),
    // or a colour channel (0 red, 1 green, 2 blue) of N#c. Missing or mistyped
    // parameters read as 0; no such ramp gives an empty ramp.
    static Ramp fromParms(const ParmsList& list, const char* name);
    static Ramp fromColorParms(const ParmsList& list, const char* name, int channel);

    const Keys& keys() const { return keys_; }

    // The value at x: 0 for an empty ramp, the end values outside the keys.
    double lookup(double x) const;
    // The slope at x; 0 outside [first, last) and for fewer than two keys.
    double derivative(double x) const;
    // Whether every key's value is exactly c (true for an empty ramp).
    bool isConstant(double c) const;

    // Evaluators of segment `segment` (from key segment to the next) at x.
    double segmentValue(int segment, double x) const;
    double bezier(int segment, double x) const;
    // The whole ramp as one uniform cubic B-spline; no segment is needed.
    double bspline(double x) const;

private:
    int segmentAt(double x) const;
    int clampIndex(int64_t i) const;

    Keys keys_;
};

}  // namespace zv::params
