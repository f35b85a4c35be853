#pragma once
// The frames of the rings of grid end caps, shrinking the end cross
// section to a pole.
#include <cstdint>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "geo/frame/transforms.h"
#include "geo/sweep/piece.h"
#include "geo/sweep/sweep_scratch.h"

namespace zv::geo::sweep {

struct CapShape {
    int64_t divisions = 1;
    double scale = 0;
    double roundness = 0;
};

// Ring i of n (0 the pole): the end frame scaled by the profile about
// centre and moved back along offset.
frame::Xform capRingXform(int64_t i, int64_t n, const math::Vec3d& centre, const frame::Xform& end,
                          double roundness, const math::Vec3d& offset);

// The start rings (pole first) and end rings (pole last) of a grid-capped
// piece into rows first .. first + divisions - 1 and last - divisions + 1
// .. last of the scratch's rows; cross is null for a built-in section.
// Without a backbone the end frames are the identity and the cap axes
// follow the end sections.
void placeCapRings(Scratch& scratch, const Piece& piece, const Detail* cross, bool withBackbone,
                   const frame::Xform& start, const frame::Xform& end, const CapShape& shape,
                   int64_t firstRow, int64_t lastRow);

}  // namespace zv::geo::sweep
