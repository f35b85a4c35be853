// The type info tag an attribute stores and reports (point, normal, color,
// ...); the values are those of the C API.
#pragma once

#include <cstdint>

namespace zv::geo {

enum TypeInfo : int32_t {
    kTypeInfoInvalid = -1,
    kTypeInfoNone = 0,
    kTypeInfoPoint = 1,
    kTypeInfoHPoint = 2,
    kTypeInfoVector = 3,
    kTypeInfoNormal = 4,
    kTypeInfoColor = 5,
    kTypeInfoQuaternion = 6,
    kTypeInfoMatrix3 = 7,
    kTypeInfoMatrix = 8,
    kTypeInfoSt = 9,
    kTypeInfoHidden = 10,
    kTypeInfoBox2 = 11,
    kTypeInfoBox = 12,
    kTypeInfoTexture = 13,
};

}  // namespace zv::geo
