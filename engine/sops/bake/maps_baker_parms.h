#pragma once

// The parameter interface of the maps baker.

#include "nodes/params/parm_handle.h"
#include "nodes/params/parms_list.h"

namespace zv::sops::bake {

// An unlabelled, invisible "Format" menu of 0 "Default", 1 "JPG", 2 "PNG",
// 3 "TGA" and 4 "EXR", from one entry table that every node shares.
params::ParmHandle addMapFormatMenu(params::ParmsList& list, const char* name);

// Every parameter of the node, in declaration order.
void declareMapsBakerParms(params::ParmsList& list);

}  // namespace zv::sops::bake
