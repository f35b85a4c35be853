#pragma once
// The path deform parameters as the settings of the path deformation,
// gathered once per cook on the cook thread.
#include "geo/pathdeform/path_deform.h"
#include "nodes/params/parms_list.h"
#include "nodes/params/ramp.h"

namespace zv::sops::deform {

// The ramps the settings look up; they must outlive the deformation.
struct SettingsRamps {
    params::Ramp taper;
    params::Ramp rotate;
    params::Ramp softenFalloff;
};

// The curve preparation's settings.
geo::pathdeform::CurveSettings readCurveSettings(const params::ParmsList& list);

geo::pathdeform::PathDeformSettings readSettings(const params::ParmsList& list, SettingsRamps& ramps);

}  // namespace zv::sops::deform
