#pragma once
// The path deform parameters that the mapping ranges and the deformation
// kernel read, gathered once per cook on the cook thread.
#include "core/detail.h"
#include "geo/pathdeform/path_kernel.h"
#include "geo/pathdeform/path_ranges.h"
#include "nodes/params/parms_list.h"
#include "nodes/params/ramp.h"
#include "sops/deform/path_deform_parms.h"

namespace zv::path_deform_parms {

geo::pathdeform::RangeSettings readRangeSettings(const params::ParmsList& list, bool usePiece);

// The ramps the kernel looks up; they must outlive its run.
struct KernelRamps {
    params::Ramp taper;
    params::Ramp rotate;
};

// Everything of the kernel but the scratch, the positions, the flags, the
// output attributes, the Jacobians and the alignment.
void readKernelSettings(const params::ParmsList& list, const geo::Detail& output,
                        const geo::pathdeform::PathDeformScratch& s, KernelRamps& ramps,
                        geo::pathdeform::KernelInputs& in);

}  // namespace zv::path_deform_parms
