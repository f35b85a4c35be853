#pragma once

// Reads that the chain and path-deform operators make alike, each from the
// parameter names the operator gives.

#include "geo/pathdeform/path_deform.h"
#include "nodes/params/parms_list.h"
#include "nodes/params/ramp.h"

namespace zv::sops::deform {

// A mapping value: the float parameter's, or with the toggle on the named
// curve attribute's.
geo::pathdeform::CurveValue readCurveValue(const params::ParmsList& list, const char* value,
                                           const char* toggle, const char* attrib);

// The value and slope of a ramp, which must outlive the lookup.
geo::pathdeform::RampLookup rampLookup(const params::Ramp& ramp);

// A taper or twist: its toggle, base value, ramp toggle, ramp, attribute
// scale menu (1 by attribute) and curve attribute. The ramp is read into
// ramp only when both toggles are on.
geo::pathdeform::AlongCurveSettings readAlongCurve(const params::ParmsList& list, const char* enable,
                                                   const char* base, const char* rampOn, const char* rampName,
                                                   const char* byAttrib, const char* attrib,
                                                   params::Ramp& ramp);

}  // namespace zv::sops::deform
