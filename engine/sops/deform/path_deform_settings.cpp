#include "sops/deform/path_deform_settings.h"

#include <algorithm>
#include <cmath>

#include "nodes/params/parm_access.h"

namespace zv::path_deform_parms {

namespace {

namespace pd = geo::pathdeform;

bool readBool(const params::ParmsList& list, const char* name) {
    return params::ParmAccess(list, name).evalBool(0);
}

int64_t readInt(const params::ParmsList& list, const char* name) {
    return params::ParmAccess(list, name).evalInt(0);
}

float readFloat(const params::ParmsList& list, const char* name) {
    return static_cast<float>(params::ParmAccess(list, name).evalFloat(0));
}

const TrackedString& readString(const params::ParmsList& list, const char* name) {
    return params::ParmAccess(list, name).evalString(0);
}

pd::CurveValue curveValue(const params::ParmsList& list, const char* value, const char* toggle,
                          const char* attrib) {
    pd::CurveValue v;
    v.byAttribute = readBool(list, toggle);
    if (v.byAttribute) {
        v.attribute = readString(list, attrib);
    } else {
        v.value = readFloat(list, value);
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
    a.enable = readBool(list, enable);
    a.base = readFloat(list, base);
    a.rampOn = readBool(list, rampOn);
    if (a.enable && a.rampOn) {
        ramp = params::Ramp::fromParms(list, rampName);
        a.ramp = lookupOf(ramp);
    }
    a.byAttribute = readInt(list, byAttrib) == 1;
    if (a.enable && a.byAttribute) {
        a.attribute = pd::findCurveAttrib(s, readString(list, attrib));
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
    r.uniformScale = readFloat(list, "uniformscale");
    r.scaleByAttribute = readInt(list, "uniformscaleoverride") == 1;
    r.scaleAttribute = readString(list, "uniformscaleattrib");
    r.captureStart =
        curveValue(list, "geo_capturestart", "geo_capturestartoverride", "geo_capturestartattrib");
    r.captureEnd = curveValue(list, "geo_captureend", "geo_captureendoverride", "geo_captureendattrib");
    r.captureInDistance = readInt(list, "geo_offsetunit") == 1;
    r.endRelativeToStart = readBool(list, "geo_endrelativetostart");
    r.uncapturedScale =
        curveValue(list, "geo_uncapturedscale", "geo_uncapturedscaleoverride", "geo_uncapturedscaleattrib");
    r.posEnd = curveValue(list, "curve_posend", "curve_posendoverride", "curve_posendattrib");
    r.posOffset = curveValue(list, "curve_posoffset", "curve_posoffsetoverride", "curve_posoffsetattrib");
    r.endUnit = readInt(list, "curve_endunit");
    r.offsetUnit = readInt(list, "curve_posoffsetunit");
    return r;
}

void readKernelSettings(const params::ParmsList& list, const geo::Detail& output,
                        const pd::PathDeformScratch& s, KernelRamps& ramps, pd::KernelInputs& in) {
    in.rigidEnable = readBool(list, kRigidEnable);
    in.rigidMethod = std::clamp<int64_t>(readInt(list, kRigidMethod), 0, 2);
    in.fractionAttrib =
        output.findAttribute(geo::AttributeOwner::Point, readString(list, "rigid_geofracattrib"));
    in.maskEnable = in.rigidEnable && readBool(list, "rigid_enablemask");
    in.baseMask = readFloat(list, "rigid_basemask");
    in.maskByAttrib = readInt(list, "rigid_maskattribscale") == 1;
    in.maskAttrib = output.findAttribute(geo::AttributeOwner::Point, readString(list, "rigid_maskgeoattrib"));
    in.startRegion = readBool(list, "geo_capturestartregion");
    in.endRegion = readBool(list, "geo_captureendregion");
    in.allowStretch = readBool(list, "rigid_allowstretch");
    in.startBehavior = readInt(list, "startbehavior");
    in.endBehavior = readInt(list, "endbehavior");
    in.constantUp = readBool(list, kCurveConstantUp);
    in.orthoTangent = readBool(list, kCurveOrthoTangent);
    in.controlUp = std::clamp<int64_t>(readInt(list, kCurveControlUp), 0, 4);
    const params::ParmAccess up(list, kCurveUpCustom);
    in.customUp = normalisedOrZero({static_cast<float>(up.evalFloat(0)), static_cast<float>(up.evalFloat(1)),
                                    static_cast<float>(up.evalFloat(2))});
    in.preserveVolume = readBool(list, "preservevolume");
    in.taper = alongCurve(list, s, "taper_enable", "taper_factor", "taper_enableramp", "taper_ramp",
                          "taper_attribscale", "taper_curveattrib", ramps.taper);
    in.rotate = alongCurve(list, s, "rotate_enable", "rotate_angle", "rotate_enableramp", "rotate_ramp",
                           "rotate_attribscale", "rotate_curveattrib", ramps.rotate);
}

}  // namespace zv::path_deform_parms
