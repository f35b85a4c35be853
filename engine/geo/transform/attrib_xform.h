#pragma once
// Attribute values that follow a PointXform: positions move, directions
// turn, normals turn with the inverse transpose, orientations compose and
// matrices multiply. Row vectors: a value v maps to v * M (+ t).
#include <cstdint>

#include "core/attribute.h"

namespace zv::geo {

// How a value is transformed, with the tuple size it reads and writes.
enum class XformKind : int32_t {
    None = 0,        // copied unchanged
    Point = 1,       // 3: linear part and translation (or translation only)
    HPoint = 2,      // 4: (x, y, z) with a weight w
    Vector = 3,      // 3: linear part only
    Normal = 4,      // 3: inverse transpose of the linear part, length kept
    Quaternion = 5,  // 4: (x, y, z, w) composed with the rotation part
    Matrix3 = 6,     // 9: row by row, times the linear part
    Matrix4 = 7,     // 16: row by row, translation in the last row, times the affine transform
};

// One PointXform prepared for transforming values of type T (float or
// double). Each task keeps its own record.
template <class T>
struct AttribXform {
    // The transform the record was last prepared from; -1 none.
    int64_t index = -1;
    T linear[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    T translate[3] = {0, 0, 0};
    // Inverse of the linear part, negated when it mirrors.
    T normalMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Unit quaternion (x, y, z, w) of the rotation part.
    T rotation[4] = {0, 0, 0, 1};

    // Fills the record from transform i of xforms (12 doubles each). Without
    // linearWanted only the translation is taken; otherwise the linear part,
    // and the normal matrix or rotation when kind needs them.
    void prepare(const double* xforms, int64_t i, bool linearWanted, XformKind kind);
    // Writes the transformed in into out (separate buffers), as many
    // components as kind names; None and unknown kinds write nothing.
    void apply(XformKind kind, bool linearWanted, const T* in, T* out) const;
};

extern template struct AttribXform<float>;
extern template struct AttribXform<double>;

// The normal matrix of a row-by-row 3x3 linear part: its inverse, negated
// when it mirrors; the identity when it is singular.
template <class T>
void normalMatrixOf(const double* linear, T* out);

// n (3) times the normal matrix into out, rescaled to the length of n when
// keepLength.
template <class T>
void transformNormal(const T* normalMatrix, const T* n, T* out, bool keepLength);

// count normals (3 each) in place, each by the normal matrix of its own
// row-by-row 3x3 linear part (9 each): the bits of normalMatrixOf and
// transformNormal per normal, computed a block at a time.
void transformNormals(const float* linears, float* normals, int64_t count, bool keepLength);

// The kind of an attribute of this storage, type info and tuple size: only
// float and double points, hpoints, vectors, normals, quaternions and 3x3
// or 4x4 matrices have one.
XformKind xformKindOf(Storage storage, int32_t typeInfo, int64_t tupleSize);

}  // namespace zv::geo
