#pragma once

// The cross-section a round fillet follows: read from a ramp or from an open
// curve, sampled uniformly, at its control points or adaptively, reversed,
// scaled and mirrored into a BevelProfile.

#include <cstdint>
#include <functional>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/bevel/bevel_scratch.h"
#include "geo/curve/basis.h"
#include "geo/curve/control_points.h"

namespace zv::geo::bevel {

// The ramp's value at a position in [0, 1].
using ProfileRampLookup = std::function<double(double)>;

// The profile's source: the ramp, or a polyline or curve with its chord
// frame (start, chord direction, height direction and chord length).
struct ProfileCurve {
    ProfileRampLookup ramp;
    TrackedVector<double> rampKeys;  // the ramp's key positions
    bool isCurve = false;
    bool isPolyline = false;
    bool reverse = false;
    double scale = 1;
    TrackedVector<math::Vec3d> points;
    curve::Basis basis;
    curve::ControlPoints controls;
    math::Vec3d start;
    math::Vec3d chord;
    math::Vec3d height;
    double length = 0;
};

struct ProfileSettings {
    int32_t sampling = 0;  // 0 uniform, 1 adaptive, 2 control points
    bool symmetric = false;
    int32_t divisions = 1;
    float flatBoost = 0;  // degrees
};

// Makes c the first open primitive of d with a vertex, with its chord frame;
// false when there is none, its basis cannot be built or its chord is too
// short.
bool readProfileCurve(const Detail& d, ProfileCurve& c);

// The profile point (x, y) at t in [0, 1], before reversal and scaling.
void evalProfile(const ProfileCurve& c, double t, double& x, double& y);

// Collects the sorted break positions of the source, mirrored when c is
// reversed, into s.profileBreaks.
void collectProfileBreaks(const ProfileCurve& c, BevelScratch& s);

// The segment count the sampling will give over the collected breaks.
int64_t profileSegmentCount(const ProfileSettings& p, const BevelScratch& s);

// Samples the profile into s.profileX and s.profileY after
// collectProfileBreaks; the result points into them.
BevelProfile sampleProfile(const ProfileCurve& c, const ProfileSettings& p, BevelScratch& s);

}  // namespace zv::geo::bevel
