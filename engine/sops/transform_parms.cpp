/*
 * Declares the parameters of a transform on a node and reads them back into a math::XformParms.
 * The block functions share one set of name constants, so what addXformBlock declares is what
 * readXformBlock looks up. The functions below them take the names from the caller, which lets an
 * operator with other names use them without the block.
 */
#include "sops/transform_parms.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/math/single.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/shared_menus.h"

namespace zv {

namespace {
constexpr const char* kOrder = "xOrd";
constexpr const char* kRotateOrder = "rOrd";
constexpr const char* kTranslate = "t";
constexpr const char* kRotate = "r";
constexpr const char* kScale = "s";
constexpr const char* kShear = "shear";
constexpr const char* kUniformScale = "scale";
constexpr const char* kPivot = "p";
constexpr const char* kPivotRotate = "pr";

}  // namespace

math::XformParms readXformParms(const SopNode& node, const char* transformOrder, const char* rotateOrder,
                                const char* translate, const char* rotate, const char* scale,
                                const char* shear, const char* uniformScale, const char* pivot,
                                const char* pivotRotate) {
    math::XformParms p;
    p.transformOrder = params::readInt32(node.parms(), transformOrder);
    p.rotateOrder = params::readInt32(node.parms(), rotateOrder);
    p.translate = params::readVector<double>(node.parms(), translate);
    p.rotate = params::readVector<double>(node.parms(), rotate);
    p.scale = params::readVector<double>(node.parms(), scale);
    p.shear = params::readVector<double>(node.parms(), shear);
    // A missing name gives 1 rather than 0, which leaves the size unchanged. A value that was read
    // is rounded to the nearest float but kept as a double, so 0.1 becomes about 0.10000000149.
    p.uniformScale = uniformScale ? math::nearestFloat(params::readFloat(node.parms(), uniformScale)) : 1.0;
    // With just one of the two names given, neither is read and both members keep the defaults of
    // XformParms.
    if (pivot && pivotRotate) {
        p.pivot = params::readVector<double>(node.parms(), pivot);
        p.pivotRotate = params::readVector<double>(node.parms(), pivotRotate);
    }
    return p;
}

void addXformOrderMenus(params::ParmsList& list, const char* orderName, const char* orderLabel,
                        const char* rotateName, const char* rotateLabel) {
    const params::ParmHandle order = addMenu(list, orderName, orderLabel, params::kTransformOrder, 0);
    // The handle may come without a template, so the flag is set only when there is one. Joining
    // acts on the next parameter declared, so the rotate menu has to follow directly.
    if (order.tmpl) {
        order.tmpl->joinNext = true;
    }
    const params::ParmHandle rotate = addMenu(list, rotateName, rotateLabel, params::kRotateOrder, 0);
    if (rotate.tmpl) {
        rotate.tmpl->labelNone = true;
    }
}

// The defaults describe a transform that changes nothing: zero offsets, angles and shear, and a
// scale of 1.
void addXformBlock(params::ParmsList& list) {
    addXformOrderMenus(list, kOrder, "Transform Order", kRotateOrder, "Rotate Order");
    params::addFloatParm(list, kTranslate, "Translate", {0, 0, 0}).setRange(-1, 1, 0, 0);
    params::addFloatParm(list, kRotate, "Rotate", {0, 0, 0}).setRange(0, 360, 0, 0);
    params::addFloatParm(list, kScale, "Scale", {1, 1, 1}).setRange(-1, 1, 0, 0);
    params::addFloatParm(list, kShear, "Shear", {0, 0, 0}).setRange(0, 10, 0, 0);
    params::addFloatParm(list, kUniformScale, "Uniform Scale", 1.0).setRange(0, 10, 0, 0);
    // What is declared from here to endFolder lies inside the folder, so the two pivot parameters
    // must stay between these calls.
    params::addFolderParm(list, "parmgroup_pivotxform", "Pivot Transform", params::kFolderCollapsible);
    params::addFloatParm(list, kPivot, "Pivot Translate", {0, 0, 0}).setRange(-1, 1, 0, 0);
    params::addFloatParm(list, kPivotRotate, "Pivot Rotate", {0, 0, 0}).setRange(0, 360, 0, 0);
    list.endFolder();
}

math::XformParms readXformBlock(const SopNode& node) {
    // All nine names have the same type, so a swapped pair would compile and silently read the
    // wrong parameter. Keep them in the order of the declaration.
    return readXformParms(node, kOrder, kRotateOrder, kTranslate, kRotate, kScale, kShear, kUniformScale,
                          kPivot, kPivotRotate);
}

}  // namespace zv
