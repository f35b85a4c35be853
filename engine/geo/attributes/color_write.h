#pragma once

// The colour operator's write of "Cd": one colour per selected element of
// an owner, by a constant, the element's place in the bounding box of the
// points, a seeded random colour, three ramps of an attribute's values, or
// a random colour keyed by an attribute's tuples.

#include <cstdint>
#include <functional>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "core/math/bbox3.h"

namespace zv::geo::attributes {

enum ColorKind : int32_t {
    kColorConstant = 0,
    kColorBox = 1,
    kColorRandom = 2,
    kColorRamp = 3,
    kColorKeyed = 4
};

// Red, green and blue of the ramps at t[3 * i], t[3 * i + 1] and
// t[3 * i + 2] into rgb[3 * i] to rgb[3 * i + 2], for i below count.
using RampLookup = std::function<void(const double* t, double* rgb, int64_t count)>;

struct ColorSettings {
    int32_t kind = kColorConstant;
    AttributeOwner owner = AttributeOwner::Point;
    double color[3] = {1, 1, 1};
    uint64_t seedBits = 0;  // the bit pattern of the seed as a double
    double rampMin = 0, rampMax = 1;
    // Kind ramp: components 0 to 2 of a numeric attribute of the owner;
    // null: every value 0.
    const Attribute* rampSource = nullptr;
    const uint64_t* keys = nullptr;       // kind keyed; null: key 0
    const ElementGroup* group = nullptr;  // null: every element
    math::BBox3<float> box;
};

// Writes "Cd" (float, 3 components) of the elements of s.owner that are
// selected; the others keep their values. The constant over every element
// becomes constant pages; page ranges without a selected element are left
// untouched. The data id is renewed once, before the loop.
void writeColors(const Detail& d, Attribute& cd, const ColorSettings& s, const RampLookup& ramps);

}  // namespace zv::geo::attributes
