/* A host that describes its own geometry: inside a subnet of a geometry object it sets a 3 x 3 grid of
   quads and an open NURBS curve on two input nodes through the input-geometry calls, merges them, moves
   them up with a transform, cooks the subnet and prints its counts and height. It then saves the subnet as
   an asset, loads that into a second geometry object and prints the loaded subnet's counts. */
#include <stdio.h>
#include <stdlib.h>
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

static ZV_AttributeInfo pointPositions(void) {
    ZV_AttributeInfo info;
    memset(&info, 0, sizeof info);
    info.owner = ZV_ATTROWNER_POINT;
    info.storage = ZV_STORAGETYPE_FLOAT;
    info.tupleSize = 3;
    return info;
}

/* The grid: 16 points on the ground, 9 quads, a primitive attribute "row". */
static int setGrid(uint32_t s, ZV_NodeId node) {
    ZV_PartInfo part;
    memset(&part, 0, sizeof part);
    part.type = ZV_PARTTYPE_MESH;
    part.faceCount = 9;
    part.vertexCount = 36;
    part.pointCount = 16;
    float p[48];
    int32_t counts[9], list[36], rows[9];
    for (int i = 0; i < 16; ++i) {
        p[3 * i] = (float)(i % 4);
        p[3 * i + 1] = 0.0f;
        p[3 * i + 2] = (float)(i / 4);
    }
    for (int f = 0; f < 9; ++f) {
        const int corner = f / 3 * 4 + f % 3;
        counts[f] = 4;
        rows[f] = f / 3;
        list[4 * f] = corner;
        list[4 * f + 1] = corner + 4;
        list[4 * f + 2] = corner + 5;
        list[4 * f + 3] = corner + 1;
    }
    const ZV_AttributeInfo positions = pointPositions();
    ZV_AttributeInfo row;
    memset(&row, 0, sizeof row);
    row.owner = ZV_ATTROWNER_PRIM;
    row.storage = ZV_STORAGETYPE_INT;
    row.tupleSize = 1;
    return check(zvSetPartInfo(s, node, 0, &part), "zvSetPartInfo (grid)") &&
           check(zvSetFaceCounts(s, node, 0, counts, 0, 9), "zvSetFaceCounts") &&
           check(zvSetVertexList(s, node, 0, list, 0, 36), "zvSetVertexList") &&
           check(zvSetAttributeFloatData(s, node, 0, "P", &positions, p, 0, 16), "zvSetAttributeFloatData") &&
           check(zvAddAttribute(s, node, 0, "row", &row), "zvAddAttribute") &&
           check(zvSetAttributeIntData(s, node, 0, "row", &row, rows, 0, 9), "zvSetAttributeIntData") &&
           check(zvCommitGeo(s, node), "zvCommitGeo (grid)");
}

/* The curve: 6 CVs of order 4 above the grid, clamped at both ends. */
static int setCurve(uint32_t s, ZV_NodeId node) {
    ZV_PartInfo part;
    memset(&part, 0, sizeof part);
    part.type = ZV_PARTTYPE_CURVE;
    part.faceCount = 1;
    part.vertexCount = 6;
    part.pointCount = 6;
    ZV_CurveInfo curve;
    memset(&curve, 0, sizeof curve);
    curve.curveType = ZV_CURVETYPE_NURBS;
    curve.curveCount = 1;
    curve.order = 4;
    curve.hasKnots = 1;
    const int32_t count = 6;
    const float knots[10] = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
    float p[18];
    for (int i = 0; i < 6; ++i) {
        p[3 * i] = 0.6f * (float)i;
        p[3 * i + 1] = 1.0f + (float)(i % 2);
        p[3 * i + 2] = 1.5f;
    }
    const ZV_AttributeInfo positions = pointPositions();
    return check(zvSetPartInfo(s, node, 0, &part), "zvSetPartInfo (curve)") &&
           check(zvSetCurveInfo(s, node, 0, &curve), "zvSetCurveInfo") &&
           check(zvSetCurveCounts(s, node, 0, &count, 0, 1), "zvSetCurveCounts") &&
           check(zvSetCurveKnots(s, node, 0, knots, 0, 10), "zvSetCurveKnots") &&
           check(zvSetAttributeFloatData(s, node, 0, "P", &positions, p, 0, 6), "zvSetAttributeFloatData") &&
           check(zvCommitGeo(s, node), "zvCommitGeo (curve)");
}

/* Builds, inside a new subnet of geo, grid and curve -> merge -> xform (displayed, moved up by 2). */
static int buildShapes(uint32_t s, ZV_NodeId geo, ZV_NodeId* subnet) {
    ZV_NodeId grid = 0, curve = 0, merge = 0, xform = 0;
    ZV_ParmInfo t;
    const float up = 2.0f;
    return check(zvCreateNode(s, geo, "subnet", "shapes", 0, subnet), "create subnet") &&
           check(zvCreateInputNode(s, *subnet, &grid, "grid"), "zvCreateInputNode (grid)") &&
           check(zvCreateInputNode(s, *subnet, &curve, "curve"), "zvCreateInputNode (curve)") &&
           setGrid(s, grid) && setCurve(s, curve) &&
           check(zvCreateNode(s, *subnet, "merge", "merge1", 0, &merge), "create merge") &&
           check(zvCreateNode(s, *subnet, "xform", "xform1", 0, &xform), "create xform") &&
           check(zvConnectNodeInput(s, merge, 0, grid, 0), "connect grid") &&
           check(zvConnectNodeInput(s, merge, 1, curve, 0), "connect curve") &&
           check(zvConnectNodeInput(s, xform, 0, merge, 0), "connect merge") &&
           check(zvSetNodeDisplay(s, xform, 1), "zvSetNodeDisplay") && parmIndex(s, xform, "t", &t) >= 0 &&
           check(zvSetParmFloatValues(s, xform, &up, t.floatValueStart + 1, 1), "set t");
}

/* Cooks node and prints the height of its points and, per part, its points and faces or curves (a mesh part
   holds every point of the geometry, a curve part a point per vertex). */
static int printCounts(uint32_t s, ZV_NodeId node, const char* label) {
    ZV_CookOptions options = zvCookOptions_Create();
    options.maxFaceSize = 0; /* keep whole polygons, so faces count primitives */
    ZV_GeoInfo info;
    ZV_BoundingBox box;
    if (!check(zvCookNode(s, node, &options), "zvCookNode") ||
        !check(zvWaitCook(s, node, -1), "zvWaitCook") ||
        !check(zvGetGeoInfo(s, node, &info), "zvGetGeoInfo") ||
        !check(zvGetDetailBoundingBox(s, node, &box), "zvGetDetailBoundingBox")) {
        return 0;
    }
    printf("%s: %d parts, y from %g to %g\n", label, (int)info.partCount, box.min[1], box.max[1]);
    for (int32_t part = 0; part < info.partCount; ++part) {
        ZV_PartInfo partInfo;
        if (!check(zvGetPartInfo(s, node, part, &partInfo), "zvGetPartInfo")) {
            return 0;
        }
        const int curves = partInfo.type == ZV_PARTTYPE_CURVE;
        printf("  %s part: %d points, %d %s\n", curves ? "curve" : "mesh", (int)partInfo.pointCount,
               (int)partInfo.faceCount, curves ? "curves" : "faces");
    }
    return 1;
}

/* Saves subnet as an asset text and loads it into a new geometry object; writes the loaded subnet's id. */
static int copyAsAsset(uint32_t s, ZV_NodeId subnet, ZV_NodeId* copy) {
    int32_t length = 0;
    ZV_NodeId geo = 0;
    if (!check(zvGetAssetStringBufLength(s, subnet, &length), "zvGetAssetStringBufLength")) {
        return 0;
    }
    char* text = malloc((size_t)length);
    const int ok = text && check(zvGetAssetString(s, text, length), "zvGetAssetString") &&
                   check(zvCreateNode(s, 0, "geo", "copy", 0, &geo), "create geo (copy)") &&
                   check(zvLoadAssetString(s, geo, text, 0, copy), "zvLoadAssetString");
    if (ok) {
        printf("asset: %d bytes\n", (int)length - 1);
    }
    free(text);
    return ok;
}

int main(void) {
    int32_t sessionId = 0;
    if (!check(zvCreateSession(&sessionId), "zvCreateSession")) {
        return 1;
    }
    const uint32_t s = (uint32_t)sessionId;
    ZV_NodeId geo = 0, shapes = 0, copy = 0;
    const int ok = check(zvCreateNode(s, 0, "geo", "host", 0, &geo), "create geo") &&
                   buildShapes(s, geo, &shapes) && printCounts(s, shapes, "grid + curve -> xform") &&
                   copyAsAsset(s, shapes, &copy) && printCounts(s, copy, "loaded asset");
    zvCloseSession(s);
    return ok ? 0 : 1;
}
