#include "sops/transform_parms.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/math/single.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_access.h"

namespace zv {

namespace {

constexpr MenuEntry kTransformOrders[] = {
    {0, "srt", "Scale Rot Trans"}, {1, "str", "Scale Trans Rot"}, {2, "rst", "Rot Scale Trans"},
    {3, "rts", "Rot Trans Scale"}, {4, "tsr", "Trans Scale Rot"}, {5, "trs", "Trans Rot Scale"},
};

constexpr MenuEntry kRotateOrders[] = {
    {0, "xyz", "Rx Ry Rz"}, {1, "xzy", "Rx Rz Ry"}, {2, "yxz", "Ry Rx Rz"},
    {3, "yzx", "Ry Rz Rx"}, {4, "zxy", "Rz Rx Ry"}, {5, "zyx", "Rz Ry Rx"},
};

int32_t readOrder(const SopNode& node, const char* name) {
    if (!name) {
        return 0;
    }
    const int64_t v = params::ParmAccess(node.parms(), name).evalInt(0);
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

math::Vec3<double> readVector(const SopNode& node, const char* name) {
    math::Vec3<double> v;
    if (!name) {
        return v;
    }
    const params::ParmAccess parm(node.parms(), name);
    for (int c = 0; c < 3; ++c) {
        v[c] = math::nearestFloat(parm.evalFloat(c));
    }
    return v;
}

}  // namespace

math::XformParms readXformParms(const SopNode& node, const char* transformOrder, const char* rotateOrder,
                                const char* translate, const char* rotate, const char* scale,
                                const char* shear, const char* uniformScale, const char* pivot,
                                const char* pivotRotate) {
    math::XformParms p;
    p.transformOrder = readOrder(node, transformOrder);
    p.rotateOrder = readOrder(node, rotateOrder);
    p.translate = readVector(node, translate);
    p.rotate = readVector(node, rotate);
    p.scale = readVector(node, scale);
    p.shear = readVector(node, shear);
    p.uniformScale =
        uniformScale ? math::nearestFloat(params::ParmAccess(node.parms(), uniformScale).evalFloat(0)) : 1.0;
    if (pivot && pivotRotate) {
        p.pivot = readVector(node, pivot);
        p.pivotRotate = readVector(node, pivotRotate);
    }
    return p;
}

void addXformOrderMenus(params::ParmsList& list, const char* orderName, const char* orderLabel,
                        const char* rotateName, const char* rotateLabel) {
    const params::ParmHandle order = addMenu(list, orderName, orderLabel, kTransformOrders, 0);
    if (order.tmpl) {
        order.tmpl->joinNext = true;
    }
    const params::ParmHandle rotate = addMenu(list, rotateName, rotateLabel, kRotateOrders, 0);
    if (rotate.tmpl) {
        rotate.tmpl->labelNone = true;
    }
}

}  // namespace zv
