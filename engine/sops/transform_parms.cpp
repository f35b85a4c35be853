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

namespace {}  // namespace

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
    p.uniformScale = uniformScale ? math::nearestFloat(params::readFloat(node.parms(), uniformScale)) : 1.0;
    if (pivot && pivotRotate) {
        p.pivot = params::readVector<double>(node.parms(), pivot);
        p.pivotRotate = params::readVector<double>(node.parms(), pivotRotate);
    }
    return p;
}

void addXformOrderMenus(params::ParmsList& list, const char* orderName, const char* orderLabel,
                        const char* rotateName, const char* rotateLabel) {
    const params::ParmHandle order = addMenu(list, orderName, orderLabel, menus::kTransformOrder, 0);
    if (order.tmpl) {
        order.tmpl->joinNext = true;
    }
    const params::ParmHandle rotate = addMenu(list, rotateName, rotateLabel, menus::kRotateOrder, 0);
    if (rotate.tmpl) {
        rotate.tmpl->labelNone = true;
    }
}

}  // namespace zv
