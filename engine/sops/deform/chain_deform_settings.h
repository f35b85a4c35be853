#pragma once
// The chain's settings of its path deformation: its own deformation
// parameters over the deformation's defaults, with the working names the
// chain puts on the geometry it bends.
#include "geo/pathdeform/path_deform.h"
#include "nodes/params/parms_list.h"
#include "nodes/params/ramp.h"

namespace zv::sops::deform {

// The ramps the settings look up; they must outlive the deformation.
struct ChainDeformRamps {
    params::Ramp taper;
    params::Ramp rotate;
    params::Ramp softenFalloff;
};

// What both global modes share: the copies matched to their curves by
// "__curve_num_chain", the chain's end position and offset, taper,
// rotation, softening, rigidity (by piece when rigidByPiece, else on the
// group "__rigid_group"), the curve up vector and the tangent blend
// constants. Never fails: a missing or mistyped chain parameter reads as 0
// or the empty text.
geo::pathdeform::PathDeformSettings chainDeformSettings(const params::ParmsList& chain, bool rigidByPiece,
                                                        ChainDeformRamps& ramps);

}  // namespace zv::sops::deform
