#pragma once

// Seeded random colours and the per-element keys of the colour operator: the
// hash keys of an attribute's tuples.

#include <array>
#include <cstdint>

#include "core/attribute.h"

namespace zv::geo::attributes {

// The colour of a 64-bit key under the seed's double bit pattern; each
// channel in [0, 1).
std::array<double, 3> randomColor(uint64_t seedBits, uint64_t key);

// The hash of each element's whole tuple (string ids sign-extended, other
// values by the bit pattern of their double), page-parallel.
void gatherKeys(const Attribute& a, int64_t n, uint64_t* out);

}  // namespace zv::geo::attributes
