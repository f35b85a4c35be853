#pragma once

// The seeded random streams of scattering, all built from the SplitMix64
// finaliser.

#include <cstdint>

#include "core/math/mix64.h"

namespace zv::geo::scatter {

constexpr uint64_t kGamma = 0x9e3779b97f4a7c15ull;
constexpr uint64_t kCountSalt = 0x910a2dec89025cc1ull;
constexpr uint64_t kGenerationSalt = 0x975835de1c9756ceull;
constexpr uint64_t kForcedSalt = 0xd02719d4ff10e644ull;
constexpr uint64_t kShuffleSalt = 0x4aa876301a3123d7ull;

// A uniform double in [0, 1) from the top 53 bits of a draw.
inline double unitOf(uint64_t draw) {
    return static_cast<double>(draw >> 11) * 0x1.0p-53;
}

// The bits of the seed widened to double; minus zero gives 0.
uint64_t seedWordOf(float seed);

// The bits of a primitive seed value; both zeros give 0.
uint64_t primitiveKey(double value);

// The base of a stream keyed only by the seed and a salt.
inline uint64_t saltedBase(uint64_t seedWord, uint64_t salt) {
    return math::mix64((seedWord ^ salt) + kGamma);
}

class PrimStream {
public:
    PrimStream(uint64_t key, uint64_t seedWord, uint64_t salt)
        : state_(
              math::mix64((math::mix64((math::mix64(key + kGamma) ^ seedWord) + kGamma) ^ salt) + kGamma)) {}

    double next() {
        state_ += kGamma;
        return unitOf(math::mix64(state_));
    }

private:
    uint64_t state_;
};

}  // namespace zv::geo::scatter
