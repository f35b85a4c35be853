/*
 * Shares parameter names as constants, so that code looking up a value uses the same text as the
 * code declaring it. declareParms must have run on a list before lookups by these names can find
 * their parameters there. Some names have no constant, such as "uniformscale", and are spelled out
 * both in the declaration and in the settings reader.
 */
#pragma once
// The parameters of the path deform operator: their declaration and the
// names that its cook, curve preparation and button read.
#include <cstdint>

#include "nodes/params/parms_list.h"

namespace zv::sops::deform {

inline constexpr const char* kGroup = "group";
inline constexpr const char* kGroupType = "grouptype";
inline constexpr const char* kCurveGroup = "curvegroup";
inline constexpr const char* kUsePiece = "usepiece";
inline constexpr const char* kPieceAttrib = "pieceattrib";
// The condition text in path_deform_parms.cpp spells this name out, as it does for kUsePiece,
// kCurveReverse, kGeoOrigin and others. Changing a string here means changing those conditions
// too.
inline constexpr const char* kEnableDeformations = "enabledeformations";
inline constexpr const char* kGeoControlAxis = "geo_controlaxis";
inline constexpr const char* kGeoAxisVector = "geo_axisvector";
inline constexpr const char* kGeoControlUp = "geo_controlup";
inline constexpr const char* kGeoUpVector = "geo_upvector";
inline constexpr const char* kCurveControlUp = "curve_controlup";
inline constexpr const char* kCurveOrientPointAttribs = "curve_orientpointattribs";
inline constexpr const char* kCurveConstantUp = "curve_constantup";
inline constexpr const char* kCurveOrthoTangent = "curve_orthotangent";
inline constexpr const char* kCurveControlAtEnd = "curve_controlatend";
inline constexpr const char* kCurveUpCustom = "curve_upcustom";
inline constexpr const char* kInitGeoAlign = "initgeoalignfromcurve";
inline constexpr const char* kCurveReverse = "curve_reverse";
// The string differs from the constant's name: this is the toggle labelled "Reverse N Attribute on
// Curve".
inline constexpr const char* kCurveReverseN = "curve_reversetangentattrib";
inline constexpr const char* kEnableTangentBlend = "enabletangentblend";
inline constexpr const char* kTangentBlendStrength = "tangentblendstrength";
inline constexpr const char* kTangentBlendIter = "tangentblenditer";
inline constexpr const char* kGeoOrigin = "geo_origin";
inline constexpr const char* kGeoOriginPos = "geo_originpos";
// From here to kPreserveNLength the declarations use literals instead of these constants. A string
// changed only here would make the reader look for a parameter that was never declared.
inline constexpr const char* kGeoCenterOnCurve = "geo_centeroncurve";
inline constexpr const char* kRigidEnable = "rigid_enable";
inline constexpr const char* kRigidMethod = "rigid_method";
inline constexpr const char* kRigidGroup = "rigid_group";
inline constexpr const char* kRigidGroupType = "rigid_grouptype";
inline constexpr const char* kRigidPieceAttrib = "rigidpieceattrib";
inline constexpr const char* kSoftenEnable = "soften_enable";
inline constexpr const char* kSoftenRadius = "soften_radius";
inline constexpr const char* kSoftenEnableRamp = "soften_enableramp";
inline constexpr const char* kSoftenFalloffRamp = "soften_fallofframp";
inline constexpr const char* kOutputUpos = "outputupos";
inline constexpr const char* kUposAttrib = "uposattrib";
inline constexpr const char* kOutputCurveNum = "outputcurvenum";
inline constexpr const char* kCurveNumAttrib = "curvenumattrib";
inline constexpr const char* kAttribs = "attribs";
inline constexpr const char* kRecomputeN = "recomputeN";
inline constexpr const char* kPreserveNLength = "preserveNlength";

// Values of "rigid_method".
inline constexpr int64_t kRigidByGroup = 0;
// Both numbers must match the entry values of kRigidMethodMenu, where 1 is the geometry fraction
// attribute.
inline constexpr int64_t kRigidByPieceAttribute = 2;

// Declares every parameter in order, with the folders that hold them.
void declareParms(params::ParmsList& list);

}  // namespace zv::sops::deform
