#pragma once

// Reading a transform from a node's parameters, and declaring the order
// menus that go with it.

#include "core/math/xform.h"
#include "nodes/params/parms_list.h"
#include "nodes/sop_node.h"

namespace zv {

// Each name may be null. Orders read integer-valued parameters, the vectors
// and the uniform scale float parameters, component by component; whatever
// is missing reads as 0. A null uniform-scale name keeps 1; pivot and pivot
// rotation are read only when both names are given. Float values are
// rounded to single precision.
math::XformParms readXformParms(const SopNode& node, const char* transformOrder, const char* rotateOrder,
                                const char* translate, const char* rotate, const char* scale,
                                const char* shear, const char* uniformScale, const char* pivot,
                                const char* pivotRotate);

// The transform-order menu (joined with the next parameter) and the
// rotate-order menu (without label), both defaulting to 0.
void addXformOrderMenus(params::ParmsList& list, const char* orderName, const char* orderLabel,
                        const char* rotateName, const char* rotateLabel);

// The transform that the xform and toy operators declare alike: the order
// menus "xOrd" and "rOrd", "t", "r", "s", "shear", "scale", then the
// collapsible folder "parmgroup_pivotxform" holding "p" and "pr".
void addXformBlock(params::ParmsList& list);
// readXformParms of that block.
math::XformParms readXformBlock(const SopNode& node);

}  // namespace zv
