/* A host of the C API: builds box -> transform -> merge inside a geometry object,
   cooks the merge and prints its cooked point and primitive counts; then scales the
   transform, keys its x translation at two times and prints the merge's x extent at each. */
#include <stdio.h>
#include <string.h>

#include "zorvan.h"

static int check(ZV_Result r, const char* what) {
    if (r != ZV_RESULT_SUCCESS) {
        fprintf(stderr, "%s failed with result %d\n", what, (int)r);
        return 0;
    }
    return 1;
}

/* The index of the node's parameter called name, or -1. */
static int32_t parmIndex(uint32_t s, ZV_NodeId node, const char* name, ZV_ParmInfo* info) {
    for (int32_t i = 0; zvGetParameters(s, node, info, i, 1) == ZV_RESULT_SUCCESS; ++i) {
        char text[64];
        int32_t length = 0;
        if (zvGetStringBufLength(s, info->nameHandle, &length) == ZV_RESULT_SUCCESS &&
            length <= (int32_t)sizeof text &&
            zvGetString(s, info->nameHandle, text, (int32_t)sizeof text) == ZV_RESULT_SUCCESS &&
            strcmp(text, name) == 0) {
            return i;
        }
    }
    return -1;
}

static int setFloat(uint32_t s, ZV_NodeId node, const char* name, int32_t component, float value) {
    ZV_ParmInfo info;
    if (parmIndex(s, node, name, &info) < 0 || info.floatValueStart < 0) {
        fprintf(stderr, "no float parameter %s\n", name);
        return 0;
    }
    return check(zvSetParmFloatValues(s, node, &value, info.floatValueStart + component, 1), name);
}

static int printExtentAt(uint32_t s, ZV_NodeId node, double seconds) {
    ZV_BoundingBox box;
    if (!check(zvSetTime(s, seconds), "zvSetTime") || !check(zvCookNode(s, node, NULL), "zvCookNode") ||
        !check(zvWaitCook(s, node, -1), "zvWaitCook") ||
        !check(zvGetDetailBoundingBox(s, node, &box), "zvGetDetailBoundingBox")) {
        return 0;
    }
    printf("at %g s: x from %g to %g\n", seconds, box.min[0], box.max[0]);
    return 1;
}

int main(void) {
    int32_t sessionId = 0;
    if (!check(zvCreateSession(&sessionId), "zvCreateSession")) {
        return 1;
    }
    const uint32_t s = (uint32_t)sessionId;

    ZV_NodeId geo = 0, box = 0, xform = 0, merge = 0;
    int ok = check(zvCreateNode(s, 0, "geo", "demo", 0, &geo), "create geo") &&
             check(zvCreateNode(s, geo, "box", "box1", 0, &box), "create box") &&
             check(zvCreateNode(s, geo, "xform", "xform1", 0, &xform), "create xform") &&
             check(zvCreateNode(s, geo, "merge", "merge1", 0, &merge), "create merge") &&
             check(zvConnectNodeInput(s, xform, 0, box, 0), "connect box to xform") &&
             check(zvConnectNodeInput(s, merge, 0, box, 0), "connect box to merge") &&
             check(zvConnectNodeInput(s, merge, 1, xform, 0), "connect xform to merge");

    if (ok) {
        ZV_CookOptions options = zvCookOptions_Create();
        options.maxFaceSize = 0; /* keep whole polygons, so faces count primitives */
        ok = check(zvCookNode(s, merge, &options), "zvCookNode") &&
             check(zvWaitCook(s, merge, -1), "zvWaitCook");
    }

    ZV_GeoInfo info;
    ok = ok && check(zvGetGeoInfo(s, merge, &info), "zvGetGeoInfo");
    if (ok) {
        long long points = 0, primitives = 0;
        for (int32_t part = 0; ok && part < info.partCount; ++part) {
            ZV_PartInfo partInfo;
            ok = check(zvGetPartInfo(s, merge, part, &partInfo), "zvGetPartInfo");
            if (ok) {
                points += partInfo.pointCount;
                primitives += partInfo.faceCount;
            }
        }
        if (ok) {
            printf("box -> xform -> merge: %lld points, %lld primitives\n", points, primitives);
        }
    }

    /* Uniform scale 2, and tx keyed from 0 at 0 s to 3 at 1 s (a write to a keyed value keys it). */
    ZV_ParmInfo t;
    ok = ok && setFloat(s, xform, "scale", 0, 2.0f) && setFloat(s, xform, "t", 0, 0.0f) &&
         parmIndex(s, xform, "t", &t) >= 0 && check(zvAddKeyframe(s, xform, t.id, 0, 0.0), "zvAddKeyframe") &&
         check(zvSetTime(s, 1.0), "zvSetTime") && setFloat(s, xform, "t", 0, 3.0f) &&
         printExtentAt(s, merge, 0.0) && printExtentAt(s, merge, 1.0);

    zvCloseSession(s);
    return ok ? 0 : 1;
}
