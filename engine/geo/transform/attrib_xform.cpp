/*
 * Moves attribute values by transforms of 12 doubles. AttribXform::prepare narrows one transform
 * to T and derives the normal matrix or quaternion when the kind calls for it; apply then only
 * reads the record, so it must be given the kind and linearWanted the record was prepared with.
 * Normals also have free functions: normalMatrixOf and transformNormal handle one, and
 * transformNormals handles many floats in blocks, falling back on the single versions for singular
 * matrices. xformKindOf decides from storage, type info and tuple size which kind applies.
 */
#include "geo/transform/attrib_xform.h"

#include <algorithm>
#include <cmath>

#include "core/math/mat3.h"
#include "core/math/quaternion.h"
#include "core/type_info.h"

namespace zv::geo {

template <class T>
void AttribXform<T>::prepare(const double* xforms, int64_t i, bool linearWanted, XformKind kind) {
    // Nine doubles of linear part come first, then three of translation: transform 2 starts at
    // double 24 and its translation at 33.
    const double* x = xforms + 12 * i;
    index = i;
    for (int k = 0; k < 3; ++k) {
        translate[k] = static_cast<T>(x[9 + k]);
    }
    // The linear part, normal matrix and rotation keep their earlier contents here, so such a
    // record only serves a Point applied with linearWanted false.
    if (!linearWanted) {
        return;
    }
    math::Mat3<double> m;
    for (int k = 0; k < 9; ++k) {
        m.m[k] = x[k];
        linear[k] = static_cast<T>(x[k]);
    }
    if (kind == XformKind::Quaternion) {
        math::Quat q;
        if (math::determinant(m) != 0) {
            math::Mat3<double> r = math::polarRotation(m);
            // A quaternion cannot express a mirror. Negating all nine elements of a 3x3 matrix
            // flips the sign of its determinant: diag(1, 1, -1) becomes diag(-1, -1, 1), a half
            // turn about z.
            if (math::determinant(r) < 0) {
                for (double& e : r.m) {
                    e = -e;
                }
            }
            q = math::quaternionOf(r);
        }
        rotation[0] = static_cast<T>(q.x);
        rotation[1] = static_cast<T>(q.y);
        rotation[2] = static_cast<T>(q.z);
        rotation[3] = static_cast<T>(q.w);
    } else if (kind == XformKind::Normal) {
        // Works from the doubles in x, not from the narrowed linear, so rounding to T happens only
        // once, at the end.
        normalMatrixOf(x, normalMatrix);
    }
}

namespace {

// Row vector v (3) times the row-by-row 3x3 m, plus w * t when t is given.
template <class T>
void rowTimes(const T* v, const T* m, const T* t, T w, T* out) {
    // out must not overlap v: out[0] is written before v[0] is read for the next column.
    for (int c = 0; c < 3; ++c) {
        out[c] = v[0] * m[c] + v[1] * m[3 + c] + v[2] * m[6 + c];
        if (t) {
            out[c] += w * t[c];
        }
    }
}

// n rescaled to the length of v, the factor formed in single precision.
template <class T>
void keepLengthOf(const T* v, T* n) {
    const float vv = static_cast<float>(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const float nn = static_cast<float>(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A zero result has no direction to scale and would divide by zero, so it stays zero.
    if (nn == 0.0f) {
        return;
    }
    // A single root of the ratio of squared lengths: v = (0, 0, 2) and n = (0, 0, 0.5) give 4 /
    // 0.25 = 16, factor 4, so n becomes (0, 0, 2).
    const T f = static_cast<T>(std::sqrt(vv / nn));
    for (int c = 0; c < 3; ++c) {
        n[c] *= f;
    }
}

}  // namespace

template <class T>
void normalMatrixOf(const double* linear, T* out) {
    math::Mat3<double> a;
    std::copy(linear, linear + 9, a.m);
    const double det = math::determinant(a);
    // Only an exact 0 counts as singular; a tiny determinant is still inverted.
    if (det == 0.0) {
        const math::Mat3<double> identity;
        std::copy(identity.m, identity.m + 9, out);
        return;
    }
    // The transposed cofactors over the determinant, then the mirror sign.
    const double f = 1.0 / det;
    // For diag(1, 1, -1) the inverse is the same matrix and the sign turns it into diag(-1, -1,
    // 1), so the normal (0, 0, 1) stays as it is.
    const double sign = det < 0 ? -1.0 : 1.0;
    const double inverse[9] = {
        (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) * f, -(a(0, 1) * a(2, 2) - a(0, 2) * a(2, 1)) * f,
        (a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1)) * f, -(a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) * f,
        (a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0)) * f, -(a(0, 0) * a(1, 2) - a(0, 2) * a(1, 0)) * f,
        (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0)) * f, -(a(0, 0) * a(2, 1) - a(0, 1) * a(2, 0)) * f,
        (a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0)) * f,
    };
    for (int k = 0; k < 9; ++k) {
        out[k] = static_cast<T>(sign * inverse[k]);
    }
}

template <class T>
void transformNormal(const T* normalMatrix, const T* n, T* out, bool keepLength) {
    // Takes n against the rows of the matrix, which multiplies by its transpose; the stored
    // inverse therefore needs no transposing. A scale of (2, 1, 1) sends (1, 1, 0) to (0.5, 1, 0)
    // before any rescaling.
    for (int j = 0; j < 3; ++j) {
        out[j] = n[0] * normalMatrix[3 * j] + n[1] * normalMatrix[3 * j + 1] + n[2] * normalMatrix[3 * j + 2];
    }
    if (keepLength) {
        keepLengthOf(n, out);
    }
}

namespace {

// Normals per block, which fixes the size of the stack buffers and the row length of the
// component-major arrays.
constexpr int64_t kNormalBlock = 64;

// Normals 0 .. count (at most a block) by their normal matrices into out
// (component-major), without branches so that the loop vectorises: the
// operations and their order are normalMatrixOf's and the product's, except
// for a singular part (det 0), which the caller redoes.
void normalBlock(const float* linears, const float* normals, int64_t count, float (*out)[kNormalBlock],
                 double* dets) {
    // Component-major copies, so that the arithmetic runs over whole vectors.
    double a[9][kNormalBlock];
    float v[3][kNormalBlock];
    for (int64_t i = 0; i < count; ++i) {
        for (int k = 0; k < 9; ++k) {
            a[k][i] = linears[9 * i + k];
        }
        for (int k = 0; k < 3; ++k) {
            v[k][i] = normals[3 * i + k];
        }
    }
    for (int64_t i = 0; i < count; ++i) {
        const double a0 = a[0][i], a1 = a[1][i], a2 = a[2][i], a3 = a[3][i], a4 = a[4][i], a5 = a[5][i],
                     a6 = a[6][i], a7 = a[7][i], a8 = a[8][i];
        const double det = a0 * (a4 * a8 - a5 * a7) - a1 * (a3 * a8 - a5 * a6) + a2 * (a3 * a7 - a4 * a6);
        // With det 0 this is not finite and the results of this normal are meaningless; the stored
        // det tells the caller to replace them.
        const double f = 1.0 / det;
        // The comparison counts as 0 or 1, giving 1 or -1 without a branch.
        const double sign = 1.0 - 2.0 * (det < 0);
        // Grouping and the rounding of each element to float must stay as in normalMatrixOf, or
        // the two paths would differ in their last bits.
        const float m0 = static_cast<float>(sign * ((a4 * a8 - a5 * a7) * f));
        const float m1 = static_cast<float>(sign * (-(a1 * a8 - a2 * a7) * f));
        const float m2 = static_cast<float>(sign * ((a1 * a5 - a2 * a4) * f));
        const float m3 = static_cast<float>(sign * (-(a3 * a8 - a5 * a6) * f));
        const float m4 = static_cast<float>(sign * ((a0 * a8 - a2 * a6) * f));
        const float m5 = static_cast<float>(sign * (-(a0 * a5 - a2 * a3) * f));
        const float m6 = static_cast<float>(sign * ((a3 * a7 - a4 * a6) * f));
        const float m7 = static_cast<float>(sign * (-(a0 * a7 - a1 * a6) * f));
        const float m8 = static_cast<float>(sign * ((a0 * a4 - a1 * a3) * f));
        const float n0 = v[0][i], n1 = v[1][i], n2 = v[2][i];
        out[0][i] = n0 * m0 + n1 * m1 + n2 * m2;
        out[1][i] = n0 * m3 + n1 * m4 + n2 * m5;
        out[2][i] = n0 * m6 + n1 * m7 + n2 * m8;
        dets[i] = det;
    }
}

}  // namespace

void transformNormals(const float* linears, float* normals, int64_t count, bool keepLength) {
    for (int64_t first = 0; first < count; first += kNormalBlock) {
        // The last block may be short: 150 normals run as 64, 64 and 22.
        const int64_t size = std::min(kNormalBlock, count - first);
        float out[3][kNormalBlock];
        double dets[kNormalBlock];
        float* block = normals + 3 * first;
        normalBlock(linears + 9 * first, block, size, out, dets);
        for (int64_t i = 0; i < size; ++i) {
            // n still holds the input normal, because the block wrote to out. Both the singular
            // case and the length step need it, so it is overwritten last.
            float* n = block + 3 * i;
            float value[3] = {out[0][i], out[1][i], out[2][i]};
            if (dets[i] == 0.0) {
                double linear[9];
                std::copy(linears + 9 * (first + i), linears + 9 * (first + i) + 9, linear);
                float normalMatrix[9];
                normalMatrixOf(linear, normalMatrix);
                // The matrix is the identity here, so value becomes n again. Length is left to the
                // shared step below.
                transformNormal(normalMatrix, n, value, false);
            }
            if (keepLength) {
                keepLengthOf(n, value);
            }
            std::copy(value, value + 3, n);
        }
    }
}

// The header only declares these templates, so a further value type needs its own instantiation
// here.
template void normalMatrixOf<float>(const double*, float*);
template void normalMatrixOf<double>(const double*, double*);
template void transformNormal<float>(const float*, const float*, float*, bool);
template void transformNormal<double>(const double*, const double*, double*, bool);

template <class T>
void AttribXform<T>::apply(XformKind kind, bool linearWanted, const T* in, T* out) const {
    switch (kind) {
        case XformKind::Point:
            if (linearWanted) {
                rowTimes(in, linear, translate, T(1), out);
            } else {
                for (int c = 0; c < 3; ++c) {
                    out[c] = in[c] + translate[c];
                }
            }
            break;
        case XformKind::HPoint: {
            const T w = in[3];
            // The weight goes in before the transform and out after it: (1, 2, 3) with w = 2 and a
            // pure translation (1, 0, 0) gives (2, 4, 6), then (4, 4, 6), then (2, 2, 3). With w =
            // 0 everything is already zero and the division is skipped.
            const T p[3] = {in[0] * w, in[1] * w, in[2] * w};
            rowTimes(p, linear, translate, w, out);
            if (w != 0) {
                for (int c = 0; c < 3; ++c) {
                    out[c] /= w;
                }
            }
            out[3] = w;
            break;
        }
        case XformKind::Vector:
            rowTimes(in, linear, static_cast<const T*>(nullptr), T(0), out);
            break;
        case XformKind::Normal:
            transformNormal(normalMatrix, in, out, true);
            break;
        case XformKind::Quaternion: {
            const T qx = rotation[0];
            const T qy = rotation[1];
            const T qz = rotation[2];
            const T qw = rotation[3];
            // Quaternion product with the rotation on the left; the identity (0, 0, 0, 1) as input
            // yields the rotation itself. The order matters, as the product does not commute.
            out[0] = qw * in[0] + qx * in[3] + qy * in[2] - qz * in[1];
            out[1] = qw * in[1] + qy * in[3] + qz * in[0] - qx * in[2];
            out[2] = qw * in[2] + qz * in[3] + qx * in[1] - qy * in[0];
            out[3] = qw * in[3] - qx * in[0] - qy * in[1] - qz * in[2];
            break;
        }
        case XformKind::Matrix3:
            for (int k = 0; k < 3; ++k) {
                rowTimes(in + 3 * k, linear, static_cast<const T*>(nullptr), T(0), out + 3 * k);
            }
            break;
        case XformKind::Matrix4:
            for (int k = 0; k < 4; ++k) {
                // Each row's fourth element weighs the translation: a row ending in 0 only takes
                // the linear part, one ending in 1 is moved as well.
                rowTimes(in + 4 * k, linear, translate, in[4 * k + 3], out + 4 * k);
                out[4 * k + 3] = in[4 * k + 3];
            }
            break;
        default:
            break;
    }
}

template struct AttribXform<float>;
template struct AttribXform<double>;

XformKind xformKindOf(Storage storage, int32_t typeInfo, int64_t tupleSize) {
    if (storage != Storage::Float && storage != Storage::Double) {
        return XformKind::None;
    }
    switch (typeInfo) {
        case kTypeInfoPoint:
            return tupleSize == 3 ? XformKind::Point : XformKind::None;
        case kTypeInfoHPoint:
            return tupleSize == 4 ? XformKind::HPoint : XformKind::None;
        case kTypeInfoVector:
            return tupleSize == 3 ? XformKind::Vector : XformKind::None;
        case kTypeInfoNormal:
            return tupleSize == 3 ? XformKind::Normal : XformKind::None;
        case kTypeInfoQuaternion:
            return tupleSize == 4 ? XformKind::Quaternion : XformKind::None;
        // Both matrix type infos accept both sizes; the tuple size alone picks the kind.
        case kTypeInfoMatrix3:
        case kTypeInfoMatrix:
            if (tupleSize == 9) {
                return XformKind::Matrix3;
            }
            return tupleSize == 16 ? XformKind::Matrix4 : XformKind::None;
        default:
            return XformKind::None;
    }
}

}  // namespace zv::geo
