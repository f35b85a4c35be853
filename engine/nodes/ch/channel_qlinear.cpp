// The qlinear key function: the three rotation angles of a parameter
// interpolated as one quaternion.
#include <cmath>

#include "core/math/mat4.h"
#include "core/math/quaternion.h"
#include "core/math/xform.h"
#include "nodes/ch/channel.h"
#include "nodes/node_base.h"
#include "nodes/params/numeric.h"
#include "nodes/params/parm.h"
#include "nodes/params/type_codes.h"

namespace zv::ch {
namespace {

double dot(const math::Quat& a, const math::Quat& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

math::Quat weighted(const math::Quat& a, double wa, const math::Quat& b, double wb) {
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

math::Quat quaternionOfAngles(const math::Vec3d& degrees, int32_t order) {
    return math::quaternionOf(math::linear3(math::rotate(degrees, order)));
}

// The node's rotate order: its first "rOrd" parameter when that is integer-like.
int32_t rotateOrderOf(const NodeBase* node) {
    if (!node) {
        return 0;
    }
    const params::Parm* order = node->findParm("rOrd");
    if (!order || !params::isIntegerValued(order->type) || order->size < 1) {
        return 0;
    }
    return params::toInt32(order->evalNumeric(0));
}

}  // namespace

// Each of the three rotation channels runs this for itself: it builds the full angle triples at
// both ends of its own segment, blends them as quaternions and returns just its own component.
double Channel::qlinear(const Key& left, const Key& right, double u) {
    // A rotation needs three components; for any other size the segment is linear.
    if (!parm_ || parm_->size != 3) {
        return left.value + u * (right.inValue - left.value);
    }

    math::Vec3d a;
    math::Vec3d b;
    for (int k = 0; k < 3; ++k) {
        const auto slot = static_cast<size_t>(k);
        Channel* other = parm_->channelSlots[slot];
        if (k == component_) {
            a[k] = left.value;
            b[k] = right.inValue;
        } else if (other && other->isKeyed()) {
            // The null context makes a sibling's qlinear segments linear here. Passing the sibling
            // itself could send the channels back and forth through each other's qlinear.
            a[k] = evaluateKeys(other->keys_, left.time, nullptr);
            b[k] = evaluateKeys(other->keys_, right.time, nullptr);
        } else if (other) {
            // An expression has no keys to read at the two times, so its current value serves both
            // ends.
            a[k] = b[k] = other->evaluate();
        } else {
            a[k] = b[k] = parm_->type == params::kTypeString ? 0.0 : parm_->values[slot];
        }
    }

    const int32_t order = rotateOrderOf(node_);
    const math::Quat q0 = quaternionOfAngles(a, order);
    math::Quat q1 = quaternionOfAngles(b, order);
    double d = dot(q0, q1);
    // q and -q are the same rotation; flipping q1 when the dot product is negative makes the blend
    // take the shorter arc.
    if (d < 0) {
        q1 = {-q1.x, -q1.y, -q1.z, -q1.w};
        d = -d;
    }
    math::Quat q;
    // Almost equal quaternions are blended linearly: sin(theta) would be a divisor close to zero,
    // and a dot product rounded above 1 would make acos return NaN.
    if (d > 0.9999999) {
        q = {q0.x + u * (q1.x - q0.x), q0.y + u * (q1.y - q0.y), q0.z + u * (q1.z - q0.z),
             q0.w + u * (q1.w - q0.w)};
    } else {
        const double theta = std::acos(d);
        const double s = std::sin(theta);
        q = weighted(q0, std::sin((1 - u) * theta) / s, q1, std::sin(u * theta) / s);
    }

    math::XformParms parms;
    parms.transformOrder = math::kSrt;
    // The angles must come back in the same rotate order that built q0 and q1.
    parms.rotateOrder = order;
    parms.rotate = a + (b - a) * u;
    math::explodeXform(math::fromLinear3(math::rotationOf(q)), parms, true);
    return parms.rotate[component_];
}

}  // namespace zv::ch
