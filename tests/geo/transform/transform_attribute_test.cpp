/*
 * Checks how storeXformAttribute writes a 4x4 matrix into a detail attribute, either replacing the
 * stored matrix or multiplying with it, depending on the mode. The fixture owns the detail and can
 * put an attribute named xform there before the call. Plain tests cover empty, invalid and new
 * names; a parameterized one runs a table of storages, tuple sizes and modes. Results are read
 * back as flat lists of doubles and compared exactly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/detail.h"
#include "core/math/mat4.h"
#include "core/strings_table.h"
#include "geo/transform/geo_transform_attribute.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using geo::Storage;

// The entries run from -3 to 4.5 in steps of 0.5. Floats hold these exactly, so exact comparison
// works, and the halves make truncation to integers visible.
math::Mat4 matrixA() {
    math::Mat4 m;
    for (int j = 0; j < 16; ++j) {
        m.m[j] = 0.5 * j - 3;
    }
    return m;
}

// Does not commute with matrixA: entry (0, 0) is -3 + 2 - 6 = -7 for A * B but -3 - 2 = -5 for B *
// A, so a swapped order is caught.
math::Mat4 matrixB() {
    math::Mat4 m;
    m(0, 1) = 2;
    m(2, 0) = -1;
    m(3, 0) = 4;
    m(3, 2) = 7;
    return m;
}

std::vector<double> valuesOf(const geo::Attribute& a) {
    std::vector<double> v;
    for (int64_t c = 0; c < a.tupleSize; ++c) {
        v.push_back(a.getAsDouble(0, c));
    }
    return v;
}

std::vector<double> asValues(const math::Mat4& m) {
    return std::vector<double>(m.m, m.m + 16);
}

class StoreXformTest : public testing::Test {
protected:
    geo::Attribute* find(const char* name) { return detail.findAttribute(AttributeOwner::Detail, name); }
    // When values is given, tuple must not exceed 16, the number of entries read from it. Without
    // values the attribute keeps what addAttribute put there.
    geo::Attribute* existing(Storage storage, int tuple, const math::Mat4* values = nullptr) {
        geo::Attribute* a = detail.addAttribute(AttributeOwner::Detail, "xform", storage, tuple, 8, nullptr);
        if (values) {
            for (int j = 0; j < tuple; ++j) {
                a->setFromDouble(0, j, values->m[j]);
            }
        }
        return a;
    }

    StringsTable strings;
    geo::Detail detail{&strings};
};

TEST_F(StoreXformTest, EmptyNameSucceedsWithoutWriting) {
    // An empty name counts as success, unlike the invalid names below, which return false.
    EXPECT_TRUE(storeXformAttribute(detail, TrackedString(), matrixA(), 0));
    EXPECT_EQ(detail.attributes(AttributeOwner::Detail).live.size(), 0u);
}

TEST_F(StoreXformTest, InvalidNamesFailAndChangeNothing) {
    existing(Storage::Float, 9);
    // A leading digit, a hyphen, a space and a letter outside ASCII are each enough to reject a
    // name.
    for (const char* bad : {"1xform", "x-form", "x form", "xförm"}) {
        EXPECT_FALSE(storeXformAttribute(detail, TrackedString(bad), matrixA(), 0)) << bad;
    }
    EXPECT_EQ(detail.attributes(AttributeOwner::Detail).live.size(), 1u);
    EXPECT_EQ(find("xform")->tupleSize, 9);
}

TEST_F(StoreXformTest, NewAttributeIsSixteenFloatsWithoutTypeInfo) {
    // Mode 2 would multiply onto a stored matrix, but there is none here, so the matrix is stored
    // as it is.
    ASSERT_TRUE(storeXformAttribute(detail, TrackedString("_m2"), matrixA(), 2));
    const geo::Attribute* a = find("_m2");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->storage, Storage::Float);
    EXPECT_EQ(a->tupleSize, 16);
    EXPECT_EQ(a->typeInfo, 0);
    EXPECT_EQ(valuesOf(*a), asValues(matrixA()));
}

struct ModeCase {
    // Becomes the suffix of the test name, so it may hold only letters, digits and underscores and
    // must be unique in the table.
    const char* name;
    Storage storage;
    int tuple;
    int mode;
    Storage storedAs;
    // A plain function pointer, which the lambdas in the table convert to because they capture
    // nothing.
    std::vector<double> (*expected)();
};

class StoreXformModeTest : public StoreXformTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(StoreXformModeTest, CombinesWithTheStoredMatrix) {
    const ModeCase& c = GetParam();
    const math::Mat4 b = matrixB();
    existing(c.storage, c.tuple, c.tuple == 16 ? &b : nullptr);
    ASSERT_TRUE(storeXformAttribute(detail, TrackedString("xform"), matrixA(), c.mode));
    // Still one attribute: even when the storage or size has to change, xform is replaced and no
    // second one is added.
    ASSERT_EQ(detail.attributes(AttributeOwner::Detail).live.size(), 1u);
    const geo::Attribute* a = find("xform");
    EXPECT_EQ(a->storage, c.storedAs);
    EXPECT_EQ(a->tupleSize, 16);
    EXPECT_EQ(valuesOf(*a), c.expected());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, StoreXformModeTest,
    testing::Values(ModeCase{"Replace", Storage::Float, 16, 0, Storage::Float,
                             [] {
                                 return asValues(matrixA());
                             }},
                    ModeCase{"PreMultiply", Storage::Double, 16, 1, Storage::Double,
                             [] {
                                 // With row vectors, the new matrix acts first and the stored one
                                 // second.
                                 return asValues(matrixA() * matrixB());
                             }},
                    ModeCase{"PostMultiply", Storage::Double, 16, 2, Storage::Double,
                             [] {
                                 // Here the stored matrix acts first and the new one second.
                                 return asValues(matrixB() * matrixA());
                             }},
                    ModeCase{"OtherModesPostMultiply", Storage::Double, 16, 7, Storage::Double,
                             [] {
                                 // Mode 7 behaves like mode 2.
                                 return asValues(matrixB() * matrixA());
                             }},
                    ModeCase{"NineComponentsAreReplaced", Storage::Double, 9, 2, Storage::Float,
                             [] {
                                 // Nine components cannot be combined with a 4x4 matrix, so
                                 // despite mode 2 the attribute becomes sixteen floats holding the
                                 // new matrix alone.
                                 return asValues(matrixA());
                             }},
                    ModeCase{"StringsAreReplaced", Storage::String, 16, 2, Storage::Float,
                             [] {
                                 return asValues(matrixA());
                             }},
                    ModeCase{"IntegersStayAndTruncate", Storage::Int, 16, 0, Storage::Int,
                             [] {
                                 std::vector<double> v = asValues(matrixA());
                                 for (double& x : v) {
                                     // The cast drops the fraction toward zero, so -2.5 becomes -2
                                     // and 4.5 becomes 4.
                                     x = static_cast<double>(static_cast<int>(x));
                                 }
                                 return v;
                             }}),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zv
