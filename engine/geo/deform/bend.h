#pragma once

// The whole bend: the points a group pattern selects bent as the bend
// settings ask, their capture values written, the vectors and normals of
// the attribute pattern carried through their Jacobians and the normals
// around a partial selection recomputed; and the capture region that fits
// a set of points.

#include <cstdint>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/element_selection_scratch.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/deform/bend_points.h"
#include "geo/deform/bend_scratch.h"

namespace zv::geo::deform {

struct BendDeformSettings {
    BendSettings bend;
    TrackedString group;
    // The group type menu's value: 0 guesses, 1 to 4 as they are, larger 4.
    int64_t groupType = 0;
    // Names the float point attribute of one component that receives the
    // capture values; empty for none.
    TrackedString captureName;
    // The attributes to carry through the Jacobians.
    TrackedString attributes;
    bool keepLength = true;
    bool updateNormals = false;
};

// Bends the points of d. Returns null, or the failure text (a rejected
// group pattern's text, left in error, or "Invalid attribute name." for
// the capture name) before d changes.
const char* bendGeometry(Detail& d, const BendDeformSettings& settings, BendScratch& scratch,
                         PatternScratch& patterns, TrackedString& error);

// A capture region along the longest side of a box.
struct CaptureRegion {
    math::Vec3<double> origin;
    math::Vec3<double> dir;
    math::Vec3<double> up;
    // The up vector control's value: 1 the y axis, 2 the z axis.
    int64_t upControl = 1;
    double length = 0;
};

// The region over the box of the positions of d's points in selected (all
// when null): from the middle of one end of its longest side to the other,
// up along y (along z when the longest side is y). False when no point
// counts.
bool fitCaptureRegion(const Detail& d, const ElementGroup* selected, CaptureRegion& region);

}  // namespace zv::geo::deform
