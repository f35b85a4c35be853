#pragma once

// Seeded random colours and the per-element keys of the colour operator: the
// hash keys of an attribute's tuples.

#include <array>
#include <cstdint>

#include "core/attribute.h"

namespace zv::geo::attributes {

// The finaliser of the SplitMix64 generator.
inline uint64_t mix64(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The colour of a 64-bit key under the seed's double bit pattern; each
// channel in [0, 1).
std::array<double, 3> randomColor(uint64_t seedBits, uint64_t key);

// The hash of each element's whole tuple (string ids sign-extended, other
// values by the bit pattern of their double), page-parallel.
void gatherKeys(const Attribute& a, int64_t n, uint64_t* out);

}  // namespace zv::geo::attributes
