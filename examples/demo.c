/* A host of the C API: builds box -> transform -> merge inside a geometry object,
   cooks the merge and prints its cooked point and primitive counts; then scales the
   transform, keys its x translation at two times and prints the merge's x extent at each;
   then a grid -> attribute wrangle whose snippet raises the grid into a wave, with the
   heights of the first points; last, the grid extruded with an inset and three divisions,
   vertex normals and a side group, with its counts, the normals' size and the group's size. */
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

static int setInt(uint32_t s, ZV_NodeId node, const char* name, int32_t value) {
    ZV_ParmInfo info;
    if (parmIndex(s, node, name, &info) < 0 || info.intValueStart < 0) {
        fprintf(stderr, "no integer parameter %s\n", name);
        return 0;
    }
    return check(zvSetParmIntValues(s, node, &value, info.intValueStart, 1), name);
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

/* Grid -> attribwrangle: prints the cooked x and height of the first four points; the
   grid's id goes to *gridOut. */
static int printWrangleHeights(uint32_t s, ZV_NodeId geo, ZV_NodeId* gridOut) {
    ZV_NodeId grid = 0, wrangle = 0;
    ZV_ParmInfo snippet;
    int32_t state = 0;
    if (!check(zvCreateNode(s, geo, "grid", "grid1", 0, &grid), "create grid") ||
        !check(zvCreateNode(s, geo, "attribwrangle", "wave", 0, &wrangle), "create attribwrangle") ||
        !check(zvConnectNodeInput(s, wrangle, 0, grid, 0), "connect grid to attribwrangle")) {
        return 0;
    }
    *gridOut = grid;
    const int32_t parm = parmIndex(s, wrangle, "snippet", &snippet);
    if (parm < 0 || !check(zvSetParmStringValue(s, wrangle, "@P.y = sin(@P.x) * 0.5;", parm, 0), "snippet") ||
        !check(zvCookNode(s, wrangle, NULL), "zvCookNode") ||
        !check(zvWaitCook(s, wrangle, -1), "zvWaitCook") ||
        !check(zvGetCookState(s, wrangle, &state), "zvGetCookState")) {
        return 0;
    }
    if (state != 3) {
        fprintf(stderr, "the wrangle cook ended in state %d\n", (int)state);
        return 0;
    }
    float p[12];
    ZV_AttributeInfo info;
    memset(&info, 0, sizeof info);
    info.owner = ZV_ATTROWNER_POINT;
    if (!check(zvGetAttributeFloatData(s, wrangle, 0, "P", &info, 3, p, 0, 4), "zvGetAttributeFloatData")) {
        return 0;
    }
    printf("grid -> attribwrangle heights:");
    for (int i = 0; i < 4; ++i) {
        printf(" (%.4f, %.4f)", p[3 * i], p[3 * i + 1]);
    }
    printf("\n");
    return 1;
}

/* Grid -> polyextrude (distance 0.5, inset 0.1, 3 divisions, vertex normals, side group): prints the
   cooked counts, the components of vertex "N" and the number of faces in "extrudeSide". */
static int printExtrusionCounts(uint32_t s, ZV_NodeId geo, ZV_NodeId grid) {
    ZV_NodeId extrude = 0;
    if (!check(zvCreateNode(s, geo, "polyextrude", "extrude1", 0, &extrude), "create polyextrude") ||
        !check(zvConnectNodeInput(s, extrude, 0, grid, 0), "connect grid to polyextrude") ||
        !setFloat(s, extrude, "dist", 0, 0.5f) || !setFloat(s, extrude, "inset", 0, 0.1f) ||
        !setInt(s, extrude, "divs", 3) || !setInt(s, extrude, "addvertexnomrals", 1) ||
        !setInt(s, extrude, "outputsidegrp", 1)) {
        return 0;
    }
    ZV_CookOptions options = zvCookOptions_Create();
    options.maxFaceSize = 0;
    ZV_PartInfo part;
    ZV_AttributeInfo normals;
    if (!check(zvCookNode(s, extrude, &options), "zvCookNode") ||
        !check(zvWaitCook(s, extrude, -1), "zvWaitCook") ||
        !check(zvGetPartInfo(s, extrude, 0, &part), "zvGetPartInfo") ||
        !check(zvGetAttributeInfo(s, extrude, 0, "N", ZV_ATTROWNER_VERTEX, &normals), "zvGetAttributeInfo")) {
        return 0;
    }
    enum { kMaxFaces = 256 };
    int32_t members[kMaxFaces];
    if (part.faceCount > kMaxFaces) {
        fprintf(stderr, "%d faces do not fit the membership window\n", (int)part.faceCount);
        return 0;
    }
    if (!check(zvGetGroupMembership(s, extrude, 0, ZV_GROUPTYPE_PRIM, "extrudeSide", NULL, members, 0,
                                    part.faceCount),
               "zvGetGroupMembership")) {
        return 0;
    }
    int sides = 0;
    for (int32_t i = 0; i < part.faceCount; ++i) {
        sides += members[i] != 0;
    }
    printf("grid -> polyextrude: %d points, %d primitives\n", (int)part.pointCount, (int)part.faceCount);
    printf("vertex N: %d components; extrudeSide: %d faces\n", normals.exists ? (int)normals.tupleSize : 0,
           sides);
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
    ZV_NodeId grid = 0;
    ok = ok && printWrangleHeights(s, geo, &grid) && printExtrusionCounts(s, geo, grid);

    zvCloseSession(s);
    return ok ? 0 : 1;
}
