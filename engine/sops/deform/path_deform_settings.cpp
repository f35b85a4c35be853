#include "sops/deform/path_deform_settings.h"

#include <algorithm>
#include <cmath>

#include "nodes/params/parm_reads.h"

namespace zv::path_deform_parms {

namespace {

namespace pd = geo::pathdeform;

pd::CurveValue curveValue(const params::ParmsList& list, const char* value, const char* toggle,
                          const char* attrib) {
    pd::CurveValue v;
    v.byAttribute = params::readToggle(list, toggle);
    if (v.byAttribute) {
        v.attribute = params::readText(list, attrib);
    } else {
        v.value = params::readSingle(list, value);
    }
    return v;
}

pd::RampLookup lookupOf(const params::Ramp& ramp) {
    return {[&ramp](double x) { return ramp.lookup(x); },
            [&ramp](double x) {
                return ramp.derivative(x);
            }};
}

// A taper or twist: its toggle, base value, ramp and curve attribute.
pd::AlongCurve alongCurve(const params::ParmsList& list, const pd::PathDeformScratch& s, const char* enable,
                          const char* base, const char* rampOn, const char* rampName, const char* byAttrib,
                          const char* attrib, params::Ramp& ramp) {
    pd::AlongCurve a;
    a.enable = params::readToggle(list, enable);
    a.base = params::readSingle(list, base);
    a.rampOn = params::readToggle(list, rampOn);
    if (a.enable && a.rampOn) {
        ramp = params::Ramp::fromParms(list, rampName);
        a.ramp = lookupOf(ramp);
    }
    a.byAttribute = params::readInt(list, byAttrib) == 1;
    if (a.enable && a.byAttribute) {
        a.attribute = pd::findCurveAttrib(s, params::readText(list, attrib));
    }
    return a;
}

math::Vec3f normalisedOrZero(const math::Vec3f& v) {
    const float l2 = math::lengthSquared(v);
    return l2 > 0.0f ? v / std::sqrt(l2) : math::Vec3f{0, 0, 0};
}

}  // namespace

pd::RangeSettings readRangeSettings(const params::ParmsList& list, bool usePiece) {
    pd::RangeSettings r;
    r.usePiece = usePiece;
    r.uniformScale = params::readSingle(list, "uniformscale");
    r.scaleByAttribute = params::readInt(list, "uniformscaleoverride") == 1;
    r.scaleAttribute = params::readText(list, "uniformscaleattrib");
    r.captureStart =
        curveValue(list, "geo_capturestart", "geo_capturestartoverride", "geo_capturestartattrib");
    r.captureEnd = curveValue(list, "geo_captureend", "geo_captureendoverride", "geo_captureendattrib");
    r.captureInDistance = params::readInt(list, "geo_offsetunit") == 1;
    r.endRelativeToStart = params::readToggle(list, "geo_endrelativetostart");
    r.uncapturedScale =
        curveValue(list, "geo_uncapturedscale", "geo_uncapturedscaleoverride", "geo_uncapturedscaleattrib");
    r.posEnd = curveValue(list, "curve_posend", "curve_posendoverride", "curve_posendattrib");
    r.posOffset = curveValue(list, "curve_posoffset", "curve_posoffsetoverride", "curve_posoffsetattrib");
    r.endUnit = params::readInt(list, "curve_endunit");
    r.offsetUnit = params::readInt(list, "curve_posoffsetunit");
    return r;
}

void readKernelSettings(const params::ParmsList& list, const geo::Detail& output,
                        const pd::PathDeformScratch& s, KernelRamps& ramps, pd::KernelInputs& in) {
    in.rigidEnable = params::readToggle(list, kRigidEnable);
    in.rigidMethod = params::readMenu(list, kRigidMethod, 0, 2);
    in.fractionAttrib =
        output.findAttribute(geo::AttributeOwner::Point, params::readText(list, "rigid_geofracattrib"));
    in.maskEnable = in.rigidEnable && params::readToggle(list, "rigid_enablemask");
    in.baseMask = params::readSingle(list, "rigid_basemask");
    in.maskByAttrib = params::readInt(list, "rigid_maskattribscale") == 1;
    in.maskAttrib =
        output.findAttribute(geo::AttributeOwner::Point, params::readText(list, "rigid_maskgeoattrib"));
    in.startRegion = params::readToggle(list, "geo_capturestartregion");
    in.endRegion = params::readToggle(list, "geo_captureendregion");
    in.allowStretch = params::readToggle(list, "rigid_allowstretch");
    in.startBehavior = params::readInt(list, "startbehavior");
    in.endBehavior = params::readInt(list, "endbehavior");
    in.constantUp = params::readToggle(list, kCurveConstantUp);
    in.orthoTangent = params::readToggle(list, kCurveOrthoTangent);
    in.controlUp = params::readMenu(list, kCurveControlUp, 0, 4);
    const params::Parm* up = list.findParm(kCurveUpCustom);
    in.customUp =
        normalisedOrZero({params::readSingle(up), params::readSingle(up, 1), params::readSingle(up, 2)});
    in.preserveVolume = params::readToggle(list, "preservevolume");
    in.taper = alongCurve(list, s, "taper_enable", "taper_factor", "taper_enableramp", "taper_ramp",
                          "taper_attribscale", "taper_curveattrib", ramps.taper);
    in.rotate = alongCurve(list, s, "rotate_enable", "rotate_angle", "rotate_enableramp", "rotate_ramp",
                           "rotate_attribscale", "rotate_curveattrib", ramps.rotate);
}

}  // namespace zv::path_deform_parms
