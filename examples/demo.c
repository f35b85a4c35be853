/* A host of the C API: builds box -> transform -> merge inside a geometry object,
   cooks the merge and prints its cooked point and primitive counts. */
#include <stdio.h>

#include "zorvan.h"

static int check(ZV_Result r, const char* what) {
    if (r != ZV_RESULT_SUCCESS) {
        fprintf(stderr, "%s failed with result %d\n", what, (int)r);
        return 0;
    }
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

    zvCloseSession(s);
    return ok ? 0 : 1;
}
