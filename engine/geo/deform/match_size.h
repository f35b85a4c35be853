#pragma once

// Fitting geometry to a target box: the bounds of selected points, the
// perimeter, area and volume measures that a uniform scale can follow, and
// the scale and translation that bring the source box onto the target box,
// optionally recorded in a detail attribute and undone later from it.

#include <cstdint>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/element_selection_scratch.h"
#include "core/math/bbox3.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/transform/geo_transform.h"

namespace zv::geo::deform {

// Where the target box comes from.
enum class MatchTarget : int32_t { Origin = 0, Input = 1, Explicit = 2 };

// The scale_axis values: one axis, the best fit of all three, or a measure.
enum MatchScaleAxis : int32_t {
    kScaleX = 0,
    kScaleY = 1,
    kScaleZ = 2,
    kScaleBestFit = 3,
    kScalePerimeter = 4,
    kScaleArea = 5,
    kScaleVolume = 6,
};

// Per-axis side values of the justify and goal menus (goal 0 is "same").
enum MatchSide : int32_t { kSideNone = 0, kSideMin = 1, kSideCenter = 2, kSideMax = 3 };

struct MatchSizeSettings {
    // The points that move, and how their attributes follow.
    XformTarget target;
    // The points whose bounds are the source box and those of the second
    // geometry that give the target box; blank for all.
    TrackedString sourceGroup;
    int sourceGroupType = 0;
    TrackedString targetGroup;
    int targetGroupType = 0;
    MatchTarget mode = MatchTarget::Origin;
    // Justify and goal values per axis, clamped to 0..3.
    int justify[3] = {kSideCenter, kSideCenter, kSideCenter};
    int goal[3] = {0, 0, 0};
    double offset[3] = {0, 0, 0};
    math::Vec3<double> position;
    math::Vec3<double> size{1, 1, 1};
    bool translate = true;
    bool scale = false;
    bool uniformScale = true;
    // Clamped to 0..6.
    int scaleAxis = kScaleBestFit;
    bool scaleAxes[3] = {true, true, true};
    // The detail attribute that records the applied transform.
    bool stash = false;
    TrackedString stashName;
    int stashMode = 0;
};

enum class MatchStatus {
    Done,
    // A group pattern failed; the error text says why.
    SelectionFailed,
    // The stash name is not a valid attribute name.
    InvalidStashName,
    // A measure-based scale factor is not finite.
    NegativeRatio,
};

// The bounds of the points of geometry that the pattern selects (all for a
// blank pattern), scanned page by page through scratch; the zero box when
// no point is taken. False, with error set, when the pattern fails.
bool selectedPointBounds(const Detail& geometry, const TrackedString& pattern, int groupType,
                         ElementGroup& scratch, TrackedString& error, PatternScratch& patterns,
                         math::BBox3<double>& out);

// Summed over all primitives: the edge lengths (kind 4), the areas of closed
// polygons (kind 5), or, for any other kind, the signed volume their closed
// polygons enclose.
double geometryMeasure(const Detail& geometry, int kind);

// The same measures of a closed box of six quadrilaterals of that size.
double boxMeasure(const math::Vec3<double>& size, int kind);

// The target box of the origin and explicit modes for the given justify
// values; position and size matter only to the explicit mode.
math::BBox3<double> fixedTargetBox(MatchTarget mode, const int justify[3], const math::Vec3<double>& position,
                                   const math::Vec3<double>& size);

// Moves and scales the target points of geometry onto the target box, which
// comes from second (may be null) in the input mode.
MatchStatus matchSize(Detail& geometry, const Detail* second, const MatchSizeSettings& settings,
                      XformScratch& scratch, TrackedString& error, PatternScratch& patterns);

// Applies the inverse of the 4x4 (16 components) or 3x3 (9) matrix held in
// the numeric detail attribute `name` to the target points and removes the
// attribute; a missing or unusable attribute changes nothing. False, with
// error set, when the target's pattern fails.
bool restoreMatchTransform(Detail& geometry, const TrackedString& name, const XformTarget& target,
                           XformScratch& scratch, TrackedString& error, PatternScratch& patterns);

}  // namespace zv::geo::deform
