#pragma once

// Seeded uniform random values written into a numeric attribute, page by
// page: one hash of (seed, key, component) per value, so that any split of
// the pages gives the same result.

#include <cstdint>

#include "core/attribute.h"
#include "core/element_group.h"
#include "core/math/mix64.h"

namespace zv::geo::attributes {

enum RandomizeOperation : int32_t {
    kRandomSet = 0,
    kRandomAdd = 1,
    kRandomMin = 2,
    kRandomMax = 3,
    kRandomMult = 4
};

struct RandomizeContext {
    Attribute* attribute = nullptr;
    bool all = true;
    const ElementGroup* group = nullptr;  // the selection when not all
    int64_t dimensions = 1;               // 1 to 4
    const Attribute* seedAttribute = nullptr;
    double min[4] = {0, 0, 0, 0};
    uint64_t seedBits = 0;
    double max[4] = {1, 1, 1, 1};
    bool normalize = false;
    double scale = 1;
    int32_t operation = kRandomSet;
    bool fast = false;  // all, set, and tuple size equal to dimensions
};

// The output function of the SplitMix64 generator for state v.
inline uint64_t splitMix64(uint64_t v) {
    return math::mix64(v + 0x9e3779b97f4a7c15ull);
}

// A value in [0, 1) from the SplitMix64 output of the key, the component
// and the seed.
inline double random01(uint64_t seed, int64_t key, int64_t component) {
    const uint64_t h = splitMix64(4 * static_cast<uint64_t>(key) + static_cast<uint64_t>(component));
    return static_cast<double>(splitMix64(seed ^ h) >> 11) * 1.1102230246251565e-16;
}

// Writes elements [0, n) of the context's attribute page-parallel; the data
// id is renewed once before the loop. Unselected page ranges keep their
// pages as they are.
void randomizeAttribute(const RandomizeContext& context, int64_t n);

}  // namespace zv::geo::attributes
