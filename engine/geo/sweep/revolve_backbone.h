#pragma once
// The backbone a revolve sweeps its input along: one curve of points at the
// origin of the turn, each holding the rotation about the axis that places
// one copy of the input ("transform", "pivot").
#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/math/vec3.h"

namespace zv::geo::sweep {

// Revolve types: a full turn, an open arc and an arc closed through the axis.
inline constexpr int64_t kRevolveClosed = 0;
inline constexpr int64_t kRevolveOpenArc = 1;
inline constexpr int64_t kRevolveClosedArc = 2;

struct RevolveSettings {
    int64_t type = kRevolveClosed;
    // At least 1.
    int64_t divisions = 12;
    math::Vec3d origin{0, 0, 0};
    // Normalised here; a zero axis turns about z alone.
    math::Vec3d axis{0, 1, 0};
    // Degrees.
    double startAngle = 0;
    double endAngle = 360;
    // Rotations divided by the cosine of half a step, at most by maxStretch.
    bool stretch = false;
    double maxStretch = 10;
    // Checked every 65536 points.
    CookStop stop;
};

// d becomes the backbone: divisions points for a full turn, one more for an
// open arc, two more for a closed one (its first point on the axis).
void buildRevolveBackbone(Detail& d, const RevolveSettings& settings);

// The points of the input's smallest primitive with vertices (1 for none):
// every backbone point carries at least that many.
int64_t smallestProfile(const Detail& input);

}  // namespace zv::geo::sweep
