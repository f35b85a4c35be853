// Object transforms as decomposed records, and the conversions between a
// record and a 4x4 matrix. The API's transform order v names the engine's
// order 5 - v.
#include "capi/capi_call.h"
#include "core/math/single.h"
#include "core/math/trs.h"
#include "nodes/object_node.h"

using namespace zv;
using namespace zv::capi;

namespace {

bool validOrder(int32_t order) {
    return order >= 0 && order <= 5;
}

// The mapping is its own inverse: 0 becomes 5, 2 becomes 3 and 5 becomes 0. The result stays
// within 0 to 5 only if validOrder accepted the argument.
int32_t engineOrder(int32_t apiOrder) {
    return 5 - apiOrder;
}

void writeFloats(float* out, const math::Vec3<double>& v) {
    for (int i = 0; i < 3; ++i) {
        out[i] = math::nearestFloat(v[i]);
    }
}

// Stores the API's order, not the engine's, so that the record can go straight back into
// zvConvertTransformQuatToMatrix.
void writeRecord(const math::TrsQuat& trs, int32_t apiOrder, ZV_Transform& out) {
    writeFloats(out.position, trs.translate);
    // The record keeps the quaternion as x, y, z, w; readRecord must read it in the same order.
    const double quaternion[4] = {trs.rotation.x, trs.rotation.y, trs.rotation.z, trs.rotation.w};
    for (int i = 0; i < 4; ++i) {
        out.rotationQuaternion[i] = math::nearestFloat(quaternion[i]);
    }
    writeFloats(out.scale, trs.scale);
    writeFloats(out.shear, trs.shear);
    out.transformOrder = apiOrder;
}

// Leaves out transformOrder, which the caller has to translate and hand to composeTrs itself.
math::TrsQuat readRecord(const ZV_Transform& in) {
    math::TrsQuat trs;
    trs.translate = {in.position[0], in.position[1], in.position[2]};
    trs.rotation = {in.rotationQuaternion[0], in.rotationQuaternion[1], in.rotationQuaternion[2],
                    in.rotationQuaternion[3]};
    trs.scale = {in.scale[0], in.scale[1], in.scale[2]};
    trs.shear = {in.shear[0], in.shear[1], in.shear[2]};
    return trs;
}

// The object of that id: 210 when the id names no node, 6 when it names
// another kind of node.
ZV_Result findObject(Session& session, ZV_NodeId id, const ObjectNode*& out) {
    const NodeBase* node = session.getNode(id);
    if (!node) {
        return ZV_RESULT_INVALID_NODE;
    }
    // For a node of another kind the cast yields null, so out is null on that failure; for an
    // unknown id it is not touched.
    out = dynamic_cast<const ObjectNode*>(node);
    return out ? ZV_RESULT_SUCCESS : ZV_RESULT_INVALID_ARGUMENT;
}

}  // namespace

ZV_EXPORT ZV_Result zvGetObjectTransform(uint32_t session, ZV_NodeId node, ZV_NodeId relativeTo,
                                         int32_t transformOrder, ZV_Transform* transform) {
    if (!validOrder(transformOrder) || !transform) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withLockedSession(session, [&](Session& s) {
        const ObjectNode* object = nullptr;
        if (const ZV_Result found = findObject(s, node, object); found != ZV_RESULT_SUCCESS) {
            return found;
        }
        math::Mat4 m;
        // An object relative to itself skips both world transforms and leaves m at its default
        // value.
        if (relativeTo != node) {
            m = objectWorldTransform(object);
            // 0 and -1 name no reference object, so the result stays the plain world transform.
            if (relativeTo != 0 && relativeTo != -1) {
                const ObjectNode* other = nullptr;
                if (const ZV_Result found = findObject(s, relativeTo, other); found != ZV_RESULT_SUCCESS) {
                    return found;
                }
                // Multiplying by the inverse expresses the transform in the other object's space.
                // Matrix products do not commute, so the order of the factors matters.
                m = m * math::inverted(objectWorldTransform(other));
            }
        }
        // Reached only after every lookup succeeded, so a failed call leaves *transform unwritten.
        // The engine's order goes to the decomposition, the API's into the record.
        writeRecord(math::decomposeTrs(m, engineOrder(transformOrder)), transformOrder, *transform);
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvConvertTransformQuatToMatrix(uint32_t session, const ZV_Transform* transform,
                                                   float* matrix) {
    // The order is read from the record itself, so the null tests must stand before validOrder.
    if (!transform || !matrix || !validOrder(transform->transformOrder)) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withSession(session, [&](Session&) {
        const math::Mat4 m = math::composeTrs(readRecord(*transform), engineOrder(transform->transformOrder));
        // Elements are copied in the matrix's own storage order, the same one
        // zvConvertMatrixToQuat reads, so both calls share one layout.
        for (int i = 0; i < 16; ++i) {
            matrix[i] = math::nearestFloat(m.m[i]);
        }
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvConvertMatrixToQuat(uint32_t session, const float* matrix, int32_t transformOrder,
                                          ZV_Transform* transform) {
    if (!validOrder(transformOrder) || !matrix || !transform) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withSession(session, [&](Session&) {
        math::Mat4 m;
        for (int i = 0; i < 16; ++i) {
            m.m[i] = matrix[i];
        }
        writeRecord(math::decomposeTrs(m, engineOrder(transformOrder)), transformOrder, *transform);
        return ZV_RESULT_SUCCESS;
    });
}
