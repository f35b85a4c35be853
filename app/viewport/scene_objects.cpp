/*
 * Copies camera and light nodes of an engine session into plain records, and writes a navigated
 * camera back to its node. Both readers check the node, reset the record, then fill in the world
 * matrix and the parameters, so a successful read keeps nothing of an earlier node. Missing
 * parameters fall back to defaults. Writing goes the other way: the matrix is split into a
 * translation and three angles, which are set on the parameters the node has.
 */
#include "viewport/scene_objects.h"

#include <zorvan.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/capi.h"
#include "viewport/node_parms.h"

namespace zorvan3DView {

namespace {

// The object's world transform; the identity stays when the engine cannot give it.
void readWorldMatrix(unsigned session, int nodeId, float* matrix) {
    ZV_Transform transform{};
    // The conversion fills a local array first, so a failure partway cannot leave the caller's
    // matrix half written.
    float m[16];
    if (zvGetObjectTransform(session, nodeId, -1, 5, &transform) == ZV_RESULT_SUCCESS &&
        zvConvertTransformQuatToMatrix(session, &transform, m) == ZV_RESULT_SUCCESS) {
        std::memcpy(matrix, m, sizeof(m));
    }
}

bool nodeExists(unsigned session, int nodeId) {
    return nodeId >= 0 && CApi(session).nodeInfo(nodeId).has_value();
}

}  // namespace

bool readSceneCamera(unsigned session, int nodeId, zorvan3DView::SceneCamera& out) {
    // On this path out is left as the caller passed it.
    if (!nodeExists(session, nodeId)) {
        return false;
    }
    out = zorvan3DView::SceneCamera{};
    out.nodeId = nodeId;
    readWorldMatrix(session, nodeId, out.matrix);
    const NodeParms parms = NodeParms::fetch(session, nodeId);
    out.ortho = parms.intValue("projection", 0).value_or(0) == 1;
    out.focal = parms.floatValue("focal", 0).value_or(out.focal);
    out.aperture = parms.floatValue("aperture", 0).value_or(out.aperture);
    out.orthowidth = parms.floatValue("orthowidth", 0).value_or(out.orthowidth);
    const int x = parms.intValue("res", 0).value_or(1280);
    const int y = parms.intValue("res", 1).value_or(720);
    const float pixelAspect = parms.floatValue("aspect", 0).value_or(1.0f);
    // A zero or negative size or pixel aspect leaves the default aspect in place and avoids
    // dividing by zero. 1280 x 720 with square pixels gives about 1.78.
    if (x > 0 && y > 0 && pixelAspect > 0.0f) {
        out.aspect = pixelAspect * static_cast<float>(x) / static_cast<float>(y);
    }
    out.nearClip = parms.floatValue("near", 0).value_or(out.nearClip);
    out.farClip = parms.floatValue("far", 0).value_or(out.farClip);
    out.iconscale = parms.floatValue("iconscale", 0).value_or(out.iconscale);
    if (parms.intValue("use_dcolor", 0).value_or(0) != 0) {
        for (int c = 0; c < 3; ++c) {
            out.color[c] = parms.floatValue("dcolor", c).value_or(1.0f);
        }
    }
    // The display parameter counts only while tdisplay is on; otherwise the record keeps its
    // default.
    if (parms.intValue("tdisplay", 0).value_or(0) != 0) {
        out.display = parms.intValue("display", 0).value_or(1) != 0;
    }
    return true;
}

bool readSceneLight(unsigned session, int nodeId, zorvan3DView::SceneLight& out) {
    if (!nodeExists(session, nodeId)) {
        return false;
    }
    out = zorvan3DView::SceneLight{};
    out.nodeId = nodeId;
    readWorldMatrix(session, nodeId, out.matrix);
    const NodeParms parms = NodeParms::fetch(session, nodeId);
    const int type = parms.intValue("light_type", 0).value_or(0);
    // A type outside the range 0 to Sun is stored as 0.
    out.type = type >= 0 && type <= zorvan3DView::SceneLight::Sun ? type : 0;
    out.enabled = parms.intValue("light_enable", 0).value_or(1) != 0;
    for (int c = 0; c < 3; ++c) {
        out.color[c] = parms.floatValue("light_color", c).value_or(1.0f);
    }
    for (int c = 0; c < 2; ++c) {
        out.areaSize[c] = parms.floatValue("areasize", c).value_or(1.0f);
    }
    out.coneEnabled = parms.intValue("coneenable", 0).value_or(0) != 0;
    out.coneAngle = parms.floatValue("coneangle", 0).value_or(45.0f);
    out.coneDelta = parms.floatValue("conedelta", 0).value_or(10.0f);
    out.iconscale = parms.floatValue("iconscale", 0).value_or(1.0f);
    if (parms.intValue("tdisplay", 0).value_or(0) != 0) {
        out.display = parms.intValue("display", 0).value_or(1) != 0;
    }
    return true;
}

void writeSceneCameraView(unsigned session, const zorvan3DView::SceneCamera& camera) {
    const NodeParms parms = NodeParms::fetch(session, camera.nodeId);
    // The translation sits at 12 to 14, so elements 0 to 2, 4 to 6 and 8 to 10 are the turned X, Y
    // and Z axes. The angles below expect these axes to have unit length.
    const float* m = camera.matrix;
    const float t[3] = {m[12], m[13], m[14]};
    // Angles of a rotation about X, then Y, then Z (Rz Ry Rx).
    constexpr float kDegrees = 57.29578f;
    // With that rotation order m[2] is minus the sine of the Y angle. Rounding can push it
    // slightly past 1, where asin would return NaN.
    const float sy = std::clamp(-m[2], -1.0f, 1.0f);
    const float ry = std::asin(sy);
    float rx = 0.0f;
    float rz = 0.0f;
    if (std::fabs(sy) < 0.99999f) {
        rx = std::atan2(m[6], m[10]);
        rz = std::atan2(m[1], m[0]);
    } else {
        // Near 90 degrees about Y the X and Z turns share one axis, and the elements used above
        // are close to 0. X therefore stays 0 and Z takes the whole turn, read from the Y axis.
        rz = std::atan2(-m[4], m[5]);
    }
    const float r[3] = {rx * kDegrees, ry * kDegrees, rz * kDegrees};
    // A parameter that is missing or has a negative float index is skipped, and the others are
    // still written.
    if (const ZV_ParmInfo* parm = parms.find("t"); parm != nullptr && parm->floatValueStart >= 0) {
        zvSetParmFloatValues(session, camera.nodeId, t, parm->floatValueStart, 3);
    }
    if (const ZV_ParmInfo* parm = parms.find("r"); parm != nullptr && parm->floatValueStart >= 0) {
        zvSetParmFloatValues(session, camera.nodeId, r, parm->floatValueStart, 3);
    }
    // The width is written only for an orthographic camera; a perspective one leaves the node's
    // value alone.
    if (const ZV_ParmInfo* parm = parms.find("orthowidth");
        camera.ortho && parm != nullptr && parm->floatValueStart >= 0) {
        zvSetParmFloatValues(session, camera.nodeId, &camera.orthowidth, parm->floatValueStart, 1);
    }
}

}  // namespace zorvan3DView
