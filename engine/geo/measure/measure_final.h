#pragma once

// The closing passes over values: the area division, the mask of measured
// elements, zeroing outside the pieces, the range bake and the store into
// the output attribute.

#include <array>

#include "core/attribute.h"
#include "geo/measure/measure_context.h"

namespace zv::geo::measure {

// Turns integrated values into densities or scale-free values, some scaled
// by the sum of the first value over the selected elements.
void areaDivision(Context& c);
// measurableMask: the element lies on a valid polygon.
void measuredElementMask(Context& c);
// Zeros the values of every element outside the pieces.
void outsidePieceZero(Context& c);

struct BakeRange {
    double lower;
    double upper;
    bool remap;
    double dataMin;
    double dataMax;
    std::array<double, 2> remapTo;
};
// Clamps (and remaps) the magnitude of every labelled element.
void rangeBake(Context& c, const BakeRange& range);
// Writes values into the float attribute of c.C components, page by page.
void outputStore(const Context& c, Attribute& attribute);

}  // namespace zv::geo::measure
