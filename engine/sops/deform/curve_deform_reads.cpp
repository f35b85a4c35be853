/*
 * Builds curve values, ramp lookups and along-curve settings from parameter names that the caller
 * passes in. readAlongCurve parses a ramp into the caller's object and hands it to rampLookup,
 * whose two functions keep a reference to it.
 */
#include "sops/deform/curve_deform_reads.h"

#include "nodes/params/parm_reads.h"

namespace zv::sops::deform {

namespace pd = geo::pathdeform;

pd::CurveValue readCurveValue(const params::ParmsList& list, const char* value, const char* toggle,
                              const char* attrib) {
    pd::CurveValue v;
    v.byAttribute = params::readToggle(list, toggle);
    // Only the chosen source is read and the other field keeps its default, so byAttribute tells
    // which of the two counts.
    if (v.byAttribute) {
        v.attribute = params::readText(list, attrib);
    } else {
        v.value = params::readSingle(list, value);
    }
    return v;
}

pd::RampLookup rampLookup(const params::Ramp& ramp) {
    return {[&ramp](double x) { return ramp.lookup(x); },
            [&ramp](double x) {
                return ramp.derivative(x);
            }};
}

pd::AlongCurveSettings readAlongCurve(const params::ParmsList& list, const char* enable, const char* base,
                                      const char* rampOn, const char* rampName, const char* byAttrib,
                                      const char* attrib, params::Ramp& ramp) {
    pd::AlongCurveSettings a;
    a.enable = params::readToggle(list, enable);
    a.base = params::readSingle(list, base);
    a.rampOn = params::readToggle(list, rampOn);
    // The ramp goes into the caller's object because a local one would be gone by the time the
    // lookups are called.
    if (a.enable && a.rampOn) {
        ramp = params::Ramp::fromParms(list, rampName);
        a.ramp = rampLookup(ramp);
    }
    a.byAttribute = params::readInt(list, byAttrib) == 1;
    a.attribute = params::readText(list, attrib);
    return a;
}

}  // namespace zv::sops::deform
