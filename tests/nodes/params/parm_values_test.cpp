/*
 * Tests the values a Parm stores: how many components its type gives it, what setNumeric and
 * setString accept, and when a store counts as a change. A numeric store is clamped to the strict
 * bounds, truncated for the integer-like types and only then compared with the old value; a
 * difference raises the version of the parameter's dirty link. Bad indexes and unsuitable types
 * are ignored without an error. The last tests link parameters to a node and its readers, to check
 * that one change marks each link downstream exactly once.
 */
#include "nodes/params/parm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>

#include "nodes/params/builders.h"
#include "nodes/params/parms_list.h"

namespace zv::params {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Not exactly representable: the conversion rounds 2^63 - 1 up to 2^63, the value a saturated
// store leaves behind. The minimum, -2^63, is exact.
const double kValuesInt64Max = static_cast<double>(std::numeric_limits<int64_t>::max());
const double kInt64Min = static_cast<double>(std::numeric_limits<int64_t>::min());

// Shortens the tests that need no range. Without defaults the stored values start at 0.
Template numeric(int32_t type, int32_t size, TrackedVector<double> defaults = {}) {
    return Template(type, size, "p", "P", std::move(defaults));
}

TEST(ParmValues, EvalNumericRejectsStringsAndBadIndexes) {
    ParmsList list;
    const double d[] = {4.0, 5.0};
    Parm& f = *addFloatParm(list, "f", "F", d, 2).parm;
    // The text looks like a number on purpose: evalNumeric must return 0 for it and not parse it
    // to 3.
    Parm& s = *list.add(Template(kTypeString, 1, "s", "S", TrackedString("3"))).parm;
    EXPECT_EQ(f.evalNumeric(1), 5.0);
    EXPECT_EQ(f.evalNumeric(-1), 0.0);
    EXPECT_EQ(f.evalNumeric(2), 0.0);
    EXPECT_EQ(s.evalNumeric(0), 0.0);
}

// Pairs the size asked for in the template with the number of components the parameter really
// gets. Some types ignore the size: type 11 asks for 5 and gets 1, and types 5 to 8 and 12 ask for
// 3 and get none, as does the unknown code -1.
struct ComponentCase {
    int32_t type;
    int32_t size;
    int32_t components;
};

class ComponentCount : public testing::TestWithParam<ComponentCase> {};

TEST_P(ComponentCount, FollowsTheType) {
    const ComponentCase& c = GetParam();
    Template t = numeric(c.type, c.size);
    const Parm p(t);
    EXPECT_EQ(p.size, c.components);
    EXPECT_EQ(p.channelSlots.size(), static_cast<size_t>(c.components));
    // Strings keep their text elsewhere, so the size of values is not checked for them; the
    // channel slots are there for every component of any type in the table.
    if (c.type != kTypeString) {
        EXPECT_EQ(p.values.size(), static_cast<size_t>(c.components));
    }
}

INSTANTIATE_TEST_SUITE_P(Types, ComponentCount,
                         testing::Values(ComponentCase{0, 3, 3}, ComponentCase{1, 4, 4},
                                         ComponentCase{2, 2, 2}, ComponentCase{3, 1, 1},
                                         ComponentCase{4, 1, 1}, ComponentCase{5, 3, 0},
                                         ComponentCase{6, 3, 0}, ComponentCase{7, 3, 0},
                                         ComponentCase{8, 3, 0}, ComponentCase{9, 2, 2},
                                         ComponentCase{10, 1, 1}, ComponentCase{11, 5, 1},
                                         ComponentCase{12, 3, 0}, ComponentCase{-1, 3, 0}));

// What setNumeric leaves behind for every type code with a component; the default is 0.5.
struct TypeCase {
    int32_t type;
    double afterPositive;  // after storing 2.7
    double afterNegative;  // after storing -2.7
};

class TypeCodes : public testing::TestWithParam<TypeCase> {};

// The second store starts from the result of the first. Truncation goes toward zero, so -2.7 gives
// -2 and not -3. A multiparm ignores both stores and keeps its default of 0.5, since its count is
// not set this way.
TEST_P(TypeCodes, StoresTruncatesOrIgnores) {
    const TypeCase& c = GetParam();
    Parm p(numeric(c.type, 1, {0.5}));
    p.setNumeric(0, 2.7);
    EXPECT_EQ(p.evalNumeric(0), c.afterPositive);
    p.setNumeric(0, -2.7);
    EXPECT_EQ(p.evalNumeric(0), c.afterNegative);
}

INSTANTIATE_TEST_SUITE_P(Codes, TypeCodes,
                         testing::Values(TypeCase{kTypeInt, 2.0, -2.0}, TypeCase{kTypeFloat, 2.7, -2.7},
                                         TypeCase{kTypeToggle, 2.0, -2.0}, TypeCase{kTypeMenu, 2.0, -2.0},
                                         TypeCase{kTypeButton, 2.0, -2.0}, TypeCase{kTypeMultiparm, 0.5, 0.5},
                                         TypeCase{kTypeRadioFolderSet, 2.0, -2.0}));

TEST(ParmValues, StoresOnlyFromSettableTypes) {
    // Runs one code past each end of the table above, so that unknown types are shown to ignore a
    // store as well.
    for (int32_t type = -1; type <= 13; ++type) {
        Parm p(numeric(type, 1, {0.5}));
        const uint64_t before = p.dirtyLink.version.load();
        p.setNumeric(0, 3.0);
        const bool settable = type == 0 || type == 1 || type == 3 || type == 4 || type == 9 || type == 11;
        EXPECT_EQ(p.dirtyLink.version.load() - before, settable ? 1u : 0u) << "type " << type;
        // Types without components have no values[0] to read, and strings hold no numbers there.
        // The stored 3.0 is whole, so truncation plays no part in this test.
        if (p.size > 0 && type != kTypeString) {
            EXPECT_EQ(p.values[0], settable ? 3.0 : 0.5) << type;
        }
    }
}

struct ClampCase {
    const char* name;
    int32_t type;
    Range range;
    double input;
    double stored;
};

class Clamping : public testing::TestWithParam<ClampCase> {};

// The default of 0.25 differs from every expected result, so each row must raise the version to
// exactly 1. This also shows that a default is kept as given: were it truncated to 0 for an
// integer, storing NaN, which gives 0, would be no change.
TEST_P(Clamping, StoreIsClampedThenTruncated) {
    const ClampCase& c = GetParam();
    Parm p(Template(c.type, 1, "p", "P", TrackedVector<double>{0.25}, &c.range));
    p.setNumeric(0, c.input);
    // NaN is unequal to itself, so it needs its own check.
    if (std::isnan(c.stored)) {
        EXPECT_TRUE(std::isnan(p.evalNumeric(0)));
    } else {
        EXPECT_EQ(p.evalNumeric(0), c.stored);
    }
    EXPECT_EQ(p.dirtyLink.version.load(), 1u);
}

// The lower bound is applied first and the upper one last: with the inverted range 5 to 1, an
// input of 3 rises to 5 and then falls to 1. A flag counts as strict only if it is exactly 1. NaN
// takes the strict bound, which is why an integer with a strict minimum of 3 stores 3 and not the
// 0 that truncating NaN would give.
INSTANTIATE_TEST_SUITE_P(
    Ranges, Clamping,
    testing::Values(ClampCase{"HintsOnly", kTypeFloat, {0, 1, 0, 0}, 7.0, 7.0},
                    ClampCase{"MaxOnlyKeepsLow", kTypeFloat, {0, 1, 0, 1}, -5.0, -5.0},
                    ClampCase{"MaxOnlyClampsHigh", kTypeFloat, {0, 1, 0, 1}, 7.0, 1.0},
                    ClampCase{"MinOnly", kTypeFloat, {0, 1, 1, 0}, -5.0, 0.0},
                    ClampCase{"StrictFlagMustBeOne", kTypeFloat, {0, 1, 2, -1}, -5.0, -5.0},
                    ClampCase{"InvertedRangeGivesMax", kTypeFloat, {5, 1, 1, 1}, 3.0, 1.0},
                    ClampCase{"NaNTakesMin", kTypeFloat, {-1, 1, 1, 0}, kNaN, -1.0},
                    ClampCase{"NaNTakesMax", kTypeFloat, {-1, 1, 0, 1}, kNaN, 1.0},
                    ClampCase{"NaNUnclamped", kTypeFloat, {-1, 1, 0, 0}, kNaN, kNaN},
                    ClampCase{"InfinityClamped", kTypeFloat, {-1, 1, 1, 1}, -kInf, -1.0},
                    ClampCase{"IntClampThenTruncate", kTypeInt, {0.5, 9.5, 1, 1}, 12.0, 9.0},
                    ClampCase{"IntTruncates", kTypeInt, {0, 0, 0, 0}, -2.9, -2.0},
                    ClampCase{"IntNaN", kTypeInt, {0, 0, 0, 0}, kNaN, 0.0},
                    ClampCase{"IntPlusInfinity", kTypeInt, {0, 0, 0, 0}, kInf, kValuesInt64Max},
                    ClampCase{"IntMinusInfinity", kTypeInt, {0, 0, 0, 0}, -kInf, kInt64Min},
                    ClampCase{"IntHuge", kTypeInt, {0, 0, 0, 0}, 1e300, kValuesInt64Max},
                    ClampCase{"IntHugeNegative", kTypeInt, {0, 0, 0, 0}, -1e300, kInt64Min},
                    ClampCase{"ToggleHuge", kTypeToggle, {0, 0, 0, 0}, 1e300, kValuesInt64Max},
                    ClampCase{"MenuNaN", kTypeMenu, {0, 0, 0, 0}, kNaN, 0.0},
                    ClampCase{"IntNaNWithStrictMin", kTypeInt, {3, 8, 1, 0}, kNaN, 3.0}),
    [](const testing::TestParamInfo<ClampCase>& info) { return info.param.name; });

// clamp applies only the range, while conform also truncates, as a store does. Neither needs a
// store to happen, and both work on a const parameter.
TEST(ParmValues, ClampAndConformAreUsableOnTheirOwn) {
    const Range range{0.0, 10.0, 1, 1};
    const Parm p(Template(kTypeInt, 1, "p", "P", TrackedVector<double>{}, &range));
    EXPECT_EQ(p.clamp(12.5), 10.0);
    EXPECT_EQ(p.clamp(-3.0), 0.0);
    EXPECT_EQ(p.conform(2.7), 2.0);
    EXPECT_EQ(p.conform(-2.7), 0.0);
}

TEST(ParmValues, SameValueDirtiesOnce) {
    Parm p(numeric(kTypeFloat, 2, {0.0, 0.0}));
    p.setNumeric(1, 4.0);
    // The second store of 4 finds the same value and leaves the version at 1, so readers are not
    // made to update for nothing.
    p.setNumeric(1, 4.0);
    EXPECT_EQ(p.dirtyLink.version.load(), 1u);
    p.setNumeric(0, 0.0);
    EXPECT_EQ(p.dirtyLink.version.load(), 1u) << "storing the default is no change";
    EXPECT_FALSE(p.values[0] != 0.0);
}

TEST(ParmValues, TruncatedEqualValueIsNoChange) {
    Parm p(numeric(kTypeInt, 1, {2.0}));
    // The comparison comes after truncation: 2.6 becomes 2, which is already stored. Comparing the
    // raw input would dirty the link.
    p.setNumeric(0, 2.6);
    EXPECT_EQ(p.dirtyLink.version.load(), 0u);
    EXPECT_FALSE(p.dirtyLink.dirty);
}

// As NaN compares unequal to everything, each store of it counts as a change, even when NaN is
// already there.
TEST(ParmValues, NaNNeverEqualsStoredNaN) {
    Parm p(numeric(kTypeFloat, 1));
    p.setNumeric(0, kNaN);
    p.setNumeric(0, kNaN);
    EXPECT_EQ(p.dirtyLink.version.load(), 2u);
}

TEST(ParmValues, SetNumericIgnoresBadIndexes) {
    Parm p(numeric(kTypeFloat, 2, {1.0, 2.0}));
    p.setNumeric(-1, 9.0);
    p.setNumeric(2, 9.0);
    EXPECT_EQ(p.values, (TrackedVector<double>{1.0, 2.0}));
    EXPECT_EQ(p.dirtyLink.version.load(), 0u);
}

// Strings follow the same rules as numbers: an equal text or a bad index changes nothing, and a
// bad index reads as an empty text.
TEST(ParmValues, StringsSetAndGet) {
    Parm s(Template(kTypeString, 2, "s", "S", TrackedString("a")));
    s.setString(1, "b");
    EXPECT_EQ(s.getString(0), "a");
    EXPECT_EQ(s.getString(1), "b");
    EXPECT_EQ(s.dirtyLink.version.load(), 1u);
    s.setString(1, "b");
    EXPECT_EQ(s.dirtyLink.version.load(), 1u) << "unchanged text";
    // The explicit length keeps the zero byte and what follows it. A comparison that stopped at
    // the zero byte would take this for the old "b".
    s.setString(1, TrackedString("b\0c", 3));
    EXPECT_EQ(s.dirtyLink.version.load(), 2u) << "length and bytes are compared";
    s.setString(2, "x");
    s.setString(-1, "x");
    EXPECT_EQ(s.dirtyLink.version.load(), 2u);
    EXPECT_EQ(s.getString(2), "");
    EXPECT_EQ(s.getString(-1), "");
    s.setNumeric(0, 1.0);
    EXPECT_EQ(s.dirtyLink.version.load(), 2u) << "strings take no numbers";
}

// The opposite of storing a number into a string: a float parameter ignores text, and reading text
// from it gives an empty one.
TEST(ParmValues, SetStringIgnoresOtherTypes) {
    Parm f(numeric(kTypeFloat, 1));
    f.setString(0, "x");
    EXPECT_EQ(f.getString(0), "");
    EXPECT_EQ(f.dirtyLink.version.load(), 0u);
}

// A parameter list wired like a node's: each parameter feeds the node's link,
// and the node feeds a network of readers.
class ParmPropagation : public testing::Test {
protected:
    ParmPropagation() {
        // Runs for every parameter added later, so the tests need no wiring of their own between
        // parameter and node.
        list.setParmAddedHook([this](Parm& p) { linkDirtyLinks(p.dirtyLink, node); });
    }
    // Declared before the list, so it outlives the parameters whose links lead to it.
    DirtyLink node;
    ParmsList list;
};

TEST_F(ParmPropagation, ChangeMarksEverythingDownstreamOnce) {
    const double d[] = {1.0};
    Parm& a = *addFloatParm(list, "a", "A", d, 1).parm;
    Parm& b = *addFloatParm(list, "b", "B", d, 1).parm;
    // node -> {r1, r2} -> r3 -> {r4, r5} -> r6: a diamond of diamonds.
    std::deque<DirtyLink> readers(6);
    linkDirtyLinks(node, readers[0]);
    linkDirtyLinks(node, readers[1]);
    linkDirtyLinks(readers[0], readers[2]);
    linkDirtyLinks(readers[1], readers[2]);
    linkDirtyLinks(readers[2], readers[3]);
    linkDirtyLinks(readers[2], readers[4]);
    linkDirtyLinks(readers[3], readers[5]);
    linkDirtyLinks(readers[4], readers[5]);

    a.setNumeric(0, 2.0);
    EXPECT_EQ(a.dirtyLink.version.load(), 1u);
    EXPECT_EQ(node.version.load(), 1u);
    for (const DirtyLink& r : readers) {
        EXPECT_EQ(r.version.load(), 1u);
        EXPECT_TRUE(r.dirty);
    }
    // Marking only follows links in their own direction, from a parameter to the node and on to
    // the readers, so the other parameter of the same node stays as it was.
    EXPECT_EQ(b.dirtyLink.version.load(), 0u) << "siblings are upstream of the node, not below it";
    EXPECT_FALSE(b.dirtyLink.dirty);
}

TEST_F(ParmPropagation, StringChangeReachesTheNode) {
    Parm& s = *list.add(Template(kTypeString, 1, "s", "S", TrackedString("a"))).parm;
    // Storing the text that is already there must not reach the node; only the store of "b" below
    // does.
    s.setString(0, "a");
    EXPECT_EQ(node.version.load(), 0u);
    s.setString(0, "b");
    EXPECT_EQ(node.version.load(), 1u);
    EXPECT_TRUE(node.dirty);
}

}  // namespace
}  // namespace zv::params
