// Keyframes, the key functions that shape the curve between two keys, and
// the evaluation of a key list at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::ch {

// The function of the segment that starts at a key. Any other code
// evaluates and prints as kBezier.
enum KeyFunction : int32_t {
    kBezier = 0,
    kLinear = 1,
    kConstant = 2,
    kEase = 3,
    kEaseIn = 4,
    kEaseOut = 5,
    kEaseP = 6,
    kEaseInP = 7,
    kEaseOutP = 8,
    kCubic = 9,
    kQuintic = 10,
    kSpline = 11,
    kQLinear = 12,
};

inline constexpr int32_t kKeyFunctionCount = 13;

// One keyframe. The C API's keyframe record has exactly this layout.
// The segment from key i to key i+1 uses the out side (value, slope,
// accel, function) of key i and the in side of key i+1.
struct Key {
    double time = 0.0;     // seconds
    double value = 0.0;    // the curve leaves the key from here
    double inValue = 0.0;  // the curve arrives at the key here
    double slope = 0.0;    // out slope, value per second
    double inSlope = 0.0;
    double accel = 0.0;  // bezier: outgoing handle length; quintic: second-derivative term
    double inAccel = 0.0;
    uint8_t valueTied = 0;  // inValue follows value
    uint8_t slopeTied = 0;  // inSlope follows slope
    uint8_t accelTied = 0;  // inAccel follows accel
    uint8_t autoSlope = 0;  // slopes and accelerations are computed
    int32_t function = kBezier;
    double functionParm = 1.0;  // power of the easep, easeinp and easeoutp functions
};

static_assert(sizeof(Key) == 72);
static_assert(offsetof(Key, time) == 0);
static_assert(offsetof(Key, value) == 8);
static_assert(offsetof(Key, inValue) == 16);
static_assert(offsetof(Key, slope) == 24);
static_assert(offsetof(Key, inSlope) == 32);
static_assert(offsetof(Key, accel) == 40);
static_assert(offsetof(Key, inAccel) == 48);
static_assert(offsetof(Key, valueTied) == 56);
static_assert(offsetof(Key, slopeTied) == 57);
static_assert(offsetof(Key, accelTied) == 58);
static_assert(offsetof(Key, autoSlope) == 59);
static_assert(offsetof(Key, function) == 60);
static_assert(offsetof(Key, functionParm) == 64);

// Keys sorted by strictly increasing time, no two closer than 1e-6 seconds.
using KeyList = TrackedVector<Key>;

// Two times closer than this name the same key.
inline constexpr double kKeyTolerance = 1e-6;

// Quaternion-linear interpolation of a rotation segment, asked of the
// channel that owns the keys.
class QLinearContext {
public:
    virtual ~QLinearContext() = default;
    // Value of the segment from `left` to `right` at position u in [0, 1].
    virtual double qlinear(const Key& left, const Key& right, double u) = 0;
};

// Value of the keys at `time`; 0 without keys. A null context makes
// qlinear segments linear.
double evaluateKeys(const KeyList& keys, double time, QLinearContext* context);

// Copies the out side to the in side for each tie flag that is set.
void tieKey(Key& key);

// Index of the key within 1e-6 of `time`, or -1.
int findKey(const KeyList& keys, double time);

}  // namespace zv::ch
