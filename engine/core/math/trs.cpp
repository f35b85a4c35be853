/*
 * Composes a matrix from translation, quaternion, scale and shear, and splits one back into them;
 * both directions look up the same order text.
 */
#include "core/math/trs.h"

#include "core/math/xform.h"
#include "core/math/xform_split.h"

namespace zv::math {

Mat4 composeTrs(const TrsQuat& trs, int32_t transformOrder) {
    // Scale and shear form one step, with the scale applied first whatever the order.
    return xform_split::stepProduct(transformOrderText(transformOrder),
                                    scale(trs.scale) * shearMatrix(trs.shear),
                                    fromLinear3(rotationOf(trs.rotation)), translate(trs.translate));
}

TrsQuat decomposeTrs(const Mat4& m, int32_t transformOrder) {
    const char* order = transformOrderText(transformOrder);
    const Mat3<double> a = linear3(m);
    const xform_split::LinearSplit split = xform_split::splitLinear(a, xform_split::scaleFirst(order));
    TrsQuat out;
    out.scale = split.scale;
    out.shear = split.shear;
    out.rotation = quaternionOf(split.q);
    // Uses the unsplit 3x3 part and the rotation just found, so it has to follow splitLinear.
    out.translate = xform_split::translationOf({m(3, 0), m(3, 1), m(3, 2)}, a, split.q, order);
    return out;
}

}  // namespace zv::math
