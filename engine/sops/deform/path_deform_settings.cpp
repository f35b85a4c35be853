/*
 * Translates the parameter list into the plain settings structures that the path deformation works
 * from. readSettings is the full path: it takes the curve part from readCurveSettings, which can
 * also be called alone, and the rigidity and range parts from local helpers. Ramps are the
 * exception to plain values, since they are stored in the caller's SettingsRamps and the settings
 * refer to them there. Names must match those given in declareParms, whether they come from
 * constants or are spelled out.
 */
#include "sops/deform/path_deform_settings.h"

#include "geo/pathdeform/path_deform_setup.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "sops/deform/curve_deform_reads.h"
#include "sops/deform/path_deform_parms.h"

namespace zv::sops::deform {

namespace {

namespace pd = geo::pathdeform;

// A direction menu; a missing or non-integer one gives +X.
math::Vec3f readDirection(const params::ParmsList& list, const char* menu, const char* vector,
                          const math::Vec3f& fallback) {
    const params::Parm* a = list.findParm(menu);
    // The type and size are checked before readInt touches the parameter. This exit does not use
    // fallback, which is only handed on to axisDirection below.
    if (!a || !params::isIntegerValued(a->type) || a->size < 1) {
        return {1, 0, 0};
    }
    return pd::axisDirection(params::readInt(a), params::readVector(list, vector), fallback);
}

pd::RangeSettings readRangeSettings(const params::ParmsList& list) {
    pd::RangeSettings r;
    r.uniformScale = params::readSingle(list, "uniformscale");
    // The menu's value 1 means scaling by attribute; any other value leaves the flag false. The
    // distance unit and the rigid mask menu are reduced to flags in the same way.
    r.scaleByAttribute = params::readInt(list, "uniformscaleoverride") == 1;
    r.scaleAttribute = params::readText(list, "uniformscaleattrib");
    // The three names are the value, its override toggle and the attribute name, in the order in
    // which the row declares them.
    r.captureStart =
        readCurveValue(list, "geo_capturestart", "geo_capturestartoverride", "geo_capturestartattrib");
    r.captureEnd = readCurveValue(list, "geo_captureend", "geo_captureendoverride", "geo_captureendattrib");
    r.captureInDistance = params::readInt(list, "geo_offsetunit") == 1;
    r.endRelativeToStart = params::readToggle(list, "geo_endrelativetostart");
    r.uncapturedScale = readCurveValue(list, "geo_uncapturedscale", "geo_uncapturedscaleoverride",
                                       "geo_uncapturedscaleattrib");
    r.posEnd = readCurveValue(list, "curve_posend", "curve_posendoverride", "curve_posendattrib");
    r.posOffset = readCurveValue(list, "curve_posoffset", "curve_posoffsetoverride", "curve_posoffsetattrib");
    // Both units are passed on as raw menu values, so the deformation has to number them as
    // kEndUnitMenu and kOffsetUnitMenu do.
    r.endUnit = params::readInt(list, "curve_endunit");
    r.offsetUnit = params::readInt(list, "curve_posoffsetunit");
    return r;
}

pd::RigidSettings readRigidSettings(const params::ParmsList& list, SettingsRamps& ramps) {
    pd::RigidSettings r;
    r.enable = params::readToggle(list, kRigidEnable);
    // The bounds 0 and 2 are the first and last values of kRigidMethodMenu, so a fourth method
    // needs the upper bound raised.
    r.method = params::readMenu(list, kRigidMethod, 0, 2);
    r.group = params::readText(list, kRigidGroup);
    r.groupType = params::readInt(list, kRigidGroupType);
    r.pieceAttrib = params::readText(list, kRigidPieceAttrib);
    r.soften = params::readToggle(list, kSoftenEnable);
    r.softenRadius = params::readSingle(list, kSoftenRadius);
    // The ramp is built only when it can matter: rigidity on, the group method chosen, softening
    // on and its ramp enabled. Otherwise softenFalloff keeps its default state and
    // ramps.softenFalloff is untouched.
    if (r.enable && r.method == pd::kRigidByGroup && r.soften &&
        params::readToggle(list, kSoftenEnableRamp)) {
        ramps.softenFalloff = params::Ramp::fromParms(list, kSoftenFalloffRamp);
        // The lambda holds a reference to the ramp in the caller's SettingsRamps, not a copy.
        // Copies of the settings share that one ramp, and refilling it changes what all of them
        // look up.
        r.softenFalloff = [&falloff = ramps.softenFalloff](double t) {
            return falloff.lookup(t);
        };
    }
    r.fractionAttrib = params::readText(list, "rigid_geofracattrib");
    r.allowStretch = params::readToggle(list, "rigid_allowstretch");
    r.mask = params::readToggle(list, "rigid_enablemask");
    r.baseMask = params::readSingle(list, "rigid_basemask");
    r.maskByAttrib = params::readInt(list, "rigid_maskattribscale") == 1;
    r.maskAttrib = params::readText(list, "rigid_maskgeoattrib");
    return r;
}

}  // namespace

pd::CurveSettings readCurveSettings(const params::ParmsList& list) {
    pd::CurveSettings c;
    c.group = params::readText(list, kCurveGroup);
    c.reverse = params::readToggle(list, kCurveReverse);
    c.reverseNormals = params::readToggle(list, kCurveReverseN);
    // The bounds must cover the values of kCurveUpMenu, whose default entry is 2.
    c.controlUp = params::readMenu(list, kCurveControlUp, 0, 4);
    c.customUp = params::readVector(list, kCurveUpCustom);
    c.orientPointAttribs = params::readToggle(list, kCurveOrientPointAttribs);
    c.constantUp = params::readToggle(list, kCurveConstantUp);
    c.orthoTangent = params::readToggle(list, kCurveOrthoTangent);
    c.controlAtEnd = params::readToggle(list, kCurveControlAtEnd);
    c.blendTangents = params::readToggle(list, kEnableTangentBlend);
    c.blendStrength = params::readSingle(list, kTangentBlendStrength);
    const params::Parm* iterations = list.findParm(kTangentBlendIter);
    // A missing, non-integer or empty parameter gives 0 iterations here, not the declared default
    // of 10.
    const bool readable = iterations && params::isIntegerValued(iterations->type) && iterations->size > 0;
    c.blendIterations = readable ? params::readInt(iterations) : 0;
    c.usePiece = params::readToggle(list, kUsePiece);
    c.pieceAttrib = params::readText(list, kPieceAttrib);
    return c;
}

// Fills ramps as a side effect, so the caller has to keep that object alive with the result and
// should not reuse it for another read while the first settings are in use.
pd::PathDeformSettings readSettings(const params::ParmsList& list, SettingsRamps& ramps) {
    pd::PathDeformSettings s;
    s.curves = readCurveSettings(list);
    s.group = params::readText(list, kGroup);
    s.groupType = params::readInt(list, kGroupType);
    s.forward = readDirection(list, kGeoControlAxis, kGeoAxisVector, {0, 0, 1});
    s.up = readDirection(list, kGeoControlUp, kGeoUpVector, {0, 1, 0});
    // The piece matching choice is stored twice, here and in s.curves, because the curve settings
    // can also be read on their own. Both copies come from the same two parameters.
    s.usePiece = params::readToggle(list, kUsePiece);
    s.pieceAttrib = params::readText(list, kPieceAttrib);
    s.origin.custom = params::readInt(list, kGeoOrigin) == 1;
    s.origin.centerOnCurve = params::readToggle(list, kGeoCenterOnCurve);
    s.origin.offset = params::readVector(list, kGeoOriginPos);
    s.rigid = readRigidSettings(list, ramps);
    s.ranges = readRangeSettings(list);
    s.startRegion = params::readToggle(list, "geo_capturestartregion");
    s.endRegion = params::readToggle(list, "geo_captureendregion");
    s.startBehavior = params::readInt(list, "startbehavior");
    s.endBehavior = params::readInt(list, "endbehavior");
    s.preserveVolume = params::readToggle(list, "preservevolume");
    // The names go in as enable, base value, ramp switch, ramp, attribute menu and attribute name.
    // Taper and rotation each pass their own ramp, so that neither read replaces the other's.
    s.taper = readAlongCurve(list, "taper_enable", "taper_factor", "taper_enableramp", "taper_ramp",
                             "taper_attribscale", "taper_curveattrib", ramps.taper);
    s.rotate = readAlongCurve(list, "rotate_enable", "rotate_angle", "rotate_enableramp", "rotate_ramp",
                              "rotate_attribscale", "rotate_curveattrib", ramps.rotate);
    s.outputUpos = params::readToggle(list, kOutputUpos);
    s.uposAttrib = params::readText(list, kUposAttrib);
    s.outputCurveNum = params::readToggle(list, kOutputCurveNum);
    s.curveNumAttrib = params::readText(list, kCurveNumAttrib);
    s.attribs = params::readText(list, kAttribs);
    s.recomputeNormals = params::readToggle(list, kRecomputeN);
    s.preserveNormalLength = params::readToggle(list, kPreserveNLength);
    return s;
}

}  // namespace zv::sops::deform
