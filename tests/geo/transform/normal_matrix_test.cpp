/*
 * Checks the matrices that carry normals through a transform, down to the last bit. byDefinition
 * works out the expected matrix in the plain way, and linearParts supplies special and random
 * inputs. normalMatrixOf is held against the definition, transformNormal against an AttribXform
 * record, and transformNormals in bulk against transformNormal one by one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/math/mat3.h"
#include "geo/transform/attrib_xform.h"

namespace zv::geo {
namespace {

// The normal matrix by its definition: the inverse, the identity when
// singular, negated when the determinant is negative.
template <class T>
std::vector<T> byDefinition(const double* linear) {
    math::Mat3<double> m;
    std::copy(linear, linear + 9, m.m);
    bool singular = false;
    math::Mat3<double> n = math::inverse(m, &singular);
    if (singular) {
        n = math::Mat3<double>();
    }
    // The sign comes from the matrix given, not from its inverse. A zero determinant counts as
    // positive, so the identity put in for a singular matrix is not negated.
    const double sign = math::determinant(m) < 0 ? -1.0 : 1.0;
    std::vector<T> out(9);
    for (int k = 0; k < 9; ++k) {
        // All the work is done in double and rounded to T once, here. Rounding earlier could
        // change the last bits that the tests compare.
        out[k] = static_cast<T>(sign * n.m[k]);
    }
    return out;
}

template <class T>
bool sameBits(const T* a, const T* b, int count) {
    // Comparing bytes tells -0.0 from 0.0, which == would not, and accepts a NaN whose bits are
    // the same.
    return std::memcmp(a, b, sizeof(T) * count) == 0;
}

// Random single-precision linear parts (as a deformer passes them) and
// the edge cases: identity, mirror, singular, uniform scale.
std::vector<std::vector<double>> linearParts() {
    std::vector<std::vector<double>> parts = {
        {1, 0, 0, 0, 1, 0, 0, 0, 1}, {-1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3, 2, 4, 6, 0, 1, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 2, 0, 0, 0, 2},  {0, 1, 0, 0, 0, 1, 1, 0, 0},
    };
    // The fixed seed gives each call the same parts, so a failure can be repeated.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    for (int i = 0; i < 2000; ++i) {
        std::vector<double> m(9);
        for (double& e : m) {
            // The value is drawn as a float and widened, so turning it back into a float for the
            // bulk test loses nothing.
            e = value(random);
        }
        parts.push_back(m);
    }
    return parts;
}

TEST(NormalMatrix, EqualsTheMirrorSignedInverseBitForBit) {
    for (const std::vector<double>& m : linearParts()) {
        float f[9];
        double d[9];
        normalMatrixOf(m.data(), f);
        normalMatrixOf(m.data(), d);
        EXPECT_TRUE(sameBits(f, byDefinition<float>(m.data()).data(), 9)) << m[0] << " " << m[1];
        EXPECT_TRUE(sameBits(d, byDefinition<double>(m.data()).data(), 9)) << m[0] << " " << m[1];
    }
}

TEST(NormalMatrix, TransformNormalMatchesTheRecord) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    for (const std::vector<double>& m : linearParts()) {
        double xform[12] = {};
        // Fills the nine linear entries; the remaining three stay zero.
        std::copy(m.begin(), m.end(), xform);
        AttribXform<float> record;
        record.prepare(xform, 0, true, XformKind::Normal);
        const float n[3] = {value(random), value(random), value(random)};
        float expected[3];
        record.apply(XformKind::Normal, true, n, expected);
        float normalMatrix[9];
        normalMatrixOf(m.data(), normalMatrix);
        float kept[3];
        transformNormal(normalMatrix, n, kept, true);
        EXPECT_TRUE(sameBits(kept, expected, 3));
    }
}

// In bulk, singular and mirroring parts among them and a partial last
// block, with and without the kept length: the bits of the definition.
TEST(NormalMatrix, BulkTransformMatchesOneByOne) {
    const std::vector<std::vector<double>> parts = linearParts();
    // There are 6 + 2000 = 2006 parts, which no power of two above 2 divides, so blocks of such a
    // size leave a partial one at the end.
    const int64_t count = static_cast<int64_t>(parts.size());
    std::vector<float> linears;
    for (const std::vector<double>& m : parts) {
        linears.insert(linears.end(), m.begin(), m.end());
    }
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    std::vector<float> normals(static_cast<size_t>(3 * count));
    for (float& n : normals) {
        n = value(random);
    }
    // A negative zero as input, whose sign only a comparison of bits can follow.
    normals[0] = -0.0f;
    for (const bool keepLength : {true, false}) {
        SCOPED_TRACE(keepLength ? "kept length" : "free length");
        // The bulk call overwrites its normals, so each mode works on a copy and the originals
        // remain as input for the single transforms.
        std::vector<float> bulk = normals;
        transformNormals(linears.data(), bulk.data(), count, keepLength);
        for (int64_t i = 0; i < count; ++i) {
            const std::vector<float> matrix = byDefinition<float>(parts[i].data());
            float expected[3];
            transformNormal(matrix.data(), normals.data() + 3 * i, expected, keepLength);
            ASSERT_TRUE(sameBits(bulk.data() + 3 * i, expected, 3)) << "normal " << i;
        }
    }
}

}  // namespace
}  // namespace zv::geo
