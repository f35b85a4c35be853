// The records a host describes its geometry with, field for field those of
// the C API (ZV_PartInfo, ZV_CurveInfo, ZV_AttributeInfo; checked in
// capi/c_types_check.cpp).
#pragma once

#include <cstdint>

namespace zv::geo::input {

// type: 0 mesh, 1 curves. faceCount counts faces of a mesh, curves of a
// curve part. The other fields are kept and not read.
struct InputPartInfo {
    int32_t id;
    int32_t nameHandle;
    int32_t type;
    int32_t faceCount;
    int32_t vertexCount;
    int32_t pointCount;
    int32_t attributeCounts[4];
    uint8_t hasGeoChanged;
    uint8_t reserved0[3];
};

// curveType: 0 linear, 1 NURBS, 2 Bezier. order 0: set per curve.
struct InputCurveInfo {
    int32_t curveType;
    int32_t curveCount;
    int32_t vertexCount;
    int32_t knotCount;
    uint8_t isPeriodic;
    uint8_t isRational;
    uint8_t reserved0[2];
    int32_t order;
    uint8_t hasKnots;
    uint8_t isClosed;
    uint8_t reserved1[2];
};

// owner: 0 vertex, 1 point, 2 primitive, 3 detail (the C API's order).
// storage: 0 int, 1 64-bit int, 2 float, 3 double, 4 string, 5 to 7 int.
struct InputAttributeInfo {
    int32_t exists;
    int32_t owner;
    int32_t storage;
    int32_t ownerCopy;
    int32_t count;
    int32_t tupleSize;
    int64_t totalValueCount;
    int32_t typeInfo;
    int32_t reserved0;
};

// Group types: point, primitive, edge.
inline constexpr int32_t kInputGroupPoint = 0;
inline constexpr int32_t kInputGroupPrimitive = 1;
inline constexpr int32_t kInputGroupEdge = 2;

}  // namespace zv::geo::input
