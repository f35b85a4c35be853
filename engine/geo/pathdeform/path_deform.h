#pragma once
// The path deformation: the pieces of a geometry captured along their
// forward axis and bent along the curves prepared in a scratch, with the
// settings records of every step. Defaults are those of the path deform
// operator's parameters.
#include <cstdint>
#include <functional>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_selection_scratch.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/pathdeform/path_deform_scratch.h"
#include "geo/pathdeform/path_kernel.h"
#include "geo/pathdeform/path_pieces.h"
#include "geo/pathdeform/path_ranges.h"

namespace zv::geo::pathdeform {

// Values of RigidSettings::method.
inline constexpr int64_t kRigidByGroup = 0;
inline constexpr int64_t kRigidByFraction = 1;
inline constexpr int64_t kRigidByPieceAttribute = 2;

// The curve preparation: which curves, their direction and their frames.
struct CurveSettings {
    TrackedString group;
    bool reverse = false;
    // Reversed curves negate their "N".
    bool reverseNormals = true;
    // 0 the curve normal, 1 to 3 the axes, 4 the custom vector.
    int64_t controlUp = 2;
    math::Vec3f customUp{0, 1, 0};
    bool orientPointAttribs = true;
    bool constantUp = false;
    bool orthoTangent = false;
    bool controlAtEnd = false;
    bool blendTangents = false;
    float blendStrength = 1;
    int64_t blendIterations = 10;
    // The curves' piece attribute, read when usePiece is on.
    bool usePiece = false;
    TrackedString pieceAttrib = "name";
};

struct RigidSettings {
    bool enable = false;
    // kRigidByGroup, kRigidByFraction or kRigidByPieceAttribute.
    int64_t method = kRigidByGroup;
    TrackedString group;
    // 0 primitives, 1 points, 2 edges, 3 vertices.
    int64_t groupType = 0;
    TrackedString pieceAttrib = "name";
    bool soften = false;
    float softenRadius = 1;
    // The falloff of the softening; empty: a smoothstep.
    std::function<double(double)> softenFalloff;
    TrackedString fractionAttrib = "geo_frac";
    bool allowStretch = false;
    bool mask = false;
    float baseMask = 1;
    bool maskByAttrib = false;
    TrackedString maskAttrib = "rigid_mask_attrib";
};

// A taper or twist along the curve: its base, ramp and curve attribute.
struct AlongCurveSettings {
    bool enable = false;
    float base = 0;
    bool rampOn = false;
    // Looked up only when enabled with the ramp on.
    RampLookup ramp;
    bool byAttribute = false;
    TrackedString attribute;
};

struct PathDeformSettings {
    CurveSettings curves;
    TrackedString group;
    // 0 primitives, 1 points, 2 edges, 3 vertices.
    int64_t groupType = 1;
    math::Vec3f forward{0, 0, 1};
    math::Vec3f up{0, 1, 0};
    bool usePiece = false;
    TrackedString pieceAttrib = "name";
    OriginSettings origin{false, true, {0, 0, 0}};
    RigidSettings rigid;
    // Its usePiece is that of these settings.
    RangeSettings ranges{false,
                         1,
                         false,
                         "uniformscale",
                         {0, false, "capturestart"},
                         {1, false, "captureend"},
                         false,
                         false,
                         {1, false, "uncapture_scale"},
                         {1, false, "endpos"},
                         {0, false, "posoffset"},
                         1,
                         0};
    bool startRegion = false;
    bool endRegion = false;
    // 0 to 2; 2 cuts at the curve end.
    int64_t startBehavior = 0;
    int64_t endBehavior = 0;
    bool preserveVolume = false;
    AlongCurveSettings taper{false, 1, false, {}, false, "taper"};
    AlongCurveSettings rotate{false, 0, false, {}, false, "rotate"};
    // Point attributes written on request, their names checked here.
    bool outputUpos = false;
    TrackedString uposAttrib = "curvepos";
    bool outputCurveNum = false;
    TrackedString curveNumAttrib = "curvenum";
    // The attributes that follow the deformation.
    TrackedString attribs = "*";
    bool recomputeNormals = false;
    bool preserveNormalLength = true;
};

// out becomes in deformed along the curves prepared in s, whose working
// part the run fills. False, with the message in error, on a rejected group
// pattern, a missing piece or rigid piece attribute, too many elements or a
// badly named output attribute. The stop is looked at between the steps and
// along the loops over the curve records (kCookInterrupted).
bool deformAlongCurves(Detail& out, const Detail& in, PathDeformScratch& s,
                       const PathDeformSettings& settings, PatternScratch* patterns, TrackedString& error,
                       const CookStop& stop = {});

}  // namespace zv::geo::pathdeform
