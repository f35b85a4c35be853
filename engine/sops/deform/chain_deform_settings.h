#pragma once
// The chain's deformation settings handed to its private path deformer, one
// parameter at a time and by name.
#include "nodes/params/parms_list.h"
#include "sops/deform/path_deform.h"
#include "sops/internal_node.h"

namespace zv {

// Where the deformer finds each copy on its curve: the piece attribute
// "__curve_num_chain", the end position and the position offset.
void writePlacementSettings(const params::ParmsList& chain, InternalNode<PathDeform>& deformer);

// Taper, rotation, the three ramps key by key, rigidity (rigid_method 2 when
// rigidByPiece, else 0, on the group "__rigid_group"), the up vector and the
// tangent blend constants. Never fails: a missing or mistyped chain parameter
// gives 0 or the empty text, a parameter the deformer lacks is skipped.
void copyDeformSettings(const params::ParmsList& chain, InternalNode<PathDeform>& deformer,
                        bool rigidByPiece);

}  // namespace zv
