#pragma once
// The parameter interface of the sweep operator.
#include "nodes/params/parms_list.h"

namespace zv::sweep_parms {

// Declares the 110 templates in their order.
void declareParms(params::ParmsList& list);

}  // namespace zv::sweep_parms
