/*
 * Tests the free functions that read a typed value from a parameter, found by name in a list or
 * passed as a pointer. A read that does not suit the parameter's type, component or name returns
 * off, 0 or the shared empty text instead of reporting an error. A table checks the variants
 * against each other, and further tests cover the narrower results: menus clamped to a range given
 * by the caller, 32-bit integers that saturate and single floats that may become infinite.
 */
#include "nodes/params/parm_reads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "nodes/params/builders.h"

namespace zv::params {
namespace {

// One parameter of every readable kind, each holding a non-zero value.
class ParmReads : public testing::Test {
protected:
    ParmReads() {
        const int ints[] = {7, -3};
        const double floats[] = {1.0, 2.5};
        const MenuItem items[] = {{0, "a", "A"}, {4, "b", "B"}};
        addIntParm(list, "count", "", ints, 2);
        addFloatParm(list, "scale", "", floats, 2);
        addStringParm(list, "path", "", "op:/x");
        addToggleParm(list, "enable", "", 1);
        // Selects the item whose value is 4, the second of two; the integer read returns this
        // value and not the position 1.
        addMenuParm(list, "mode", "", items, 2, 4);
        addSeparatorParm(list, "sep");
        addToggleParm(list, "off", "", 0);
    }
    ParmsList list;
};

// Each row fixes the result of every kind of read, including those that must fail: "scale" holds
// 1.0 but reads as 0 through readInt.
struct ReadCase {
    const char* name;
    int32_t component;
    bool asToggle;
    int64_t asInt;
    double asFloat;
    const char* asText;
};

class ParmReadTable : public ParmReads, public testing::WithParamInterface<ReadCase> {};

TEST_P(ParmReadTable, TypedReadsByName) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(readToggle(list, c.name, c.component), c.asToggle);
    EXPECT_EQ(readInt(list, c.name, c.component), c.asInt);
    EXPECT_EQ(readInt32(list, c.name, c.component), c.asInt);
    EXPECT_EQ(readFloat(list, c.name, c.component), c.asFloat);
    EXPECT_EQ(readSingle(list, c.name, c.component), static_cast<float>(c.asFloat));
    EXPECT_EQ(readText(list, c.name, c.component), c.asText);
    // The pointer variants get whatever findParm returns, and for each row they must give the same
    // results as the reads by name.
    const Parm* parm = list.findParm(c.name);
    EXPECT_EQ(readToggle(parm, c.component), c.asToggle);
    EXPECT_EQ(readInt(parm, c.component), c.asInt);
    EXPECT_EQ(readFloat(parm, c.component), c.asFloat);
    EXPECT_EQ(readText(parm, c.component), c.asText);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, ParmReadTable,
    testing::Values(ReadCase{"count", 0, true, 7, 0.0, ""}, ReadCase{"count", 1, true, -3, 0.0, ""},
                    ReadCase{"count", 2, false, 0, 0.0, ""}, ReadCase{"count", -1, false, 0, 0.0, ""},
                    ReadCase{"scale", 0, false, 0, 1.0, ""}, ReadCase{"scale", 1, false, 0, 2.5, ""},
                    ReadCase{"path", 0, false, 0, 0.0, "op:/x"}, ReadCase{"path", 1, false, 0, 0.0, ""},
                    ReadCase{"enable", 0, true, 1, 0.0, ""}, ReadCase{"off", 0, false, 0, 0.0, ""},
                    ReadCase{"mode", 0, true, 4, 0.0, ""}, ReadCase{"sep", 0, false, 0, 0.0, ""},
                    ReadCase{"missing", 0, false, 0, 0.0, ""}),
    [](const testing::TestParamInfo<ReadCase>& info) {
        // Shifts the component by one, since -1 would put a minus sign into the test name, which
        // GoogleTest does not allow.
        return std::string(info.param.name) + "_" + std::to_string(info.param.component + 1);
    });

// Compares addresses, so a missing name, a wrong type, a null parameter and a null name must each
// return the one shared object. A reference to a temporary would fail here.
TEST_F(ParmReads, FailedTextReadsShareOneEmptyText) {
    EXPECT_EQ(&readText(list, "missing"), &emptyText());
    EXPECT_EQ(&readText(list, "count"), &emptyText());
    EXPECT_EQ(&readText(nullptr), &emptyText());
    EXPECT_EQ(&readText(list, nullptr), &emptyText());
    EXPECT_TRUE(emptyText().empty());
}

TEST_F(ParmReads, ReadsTakeTheFirstParameterOfTheName) {
    addToggleParm(list, "count", "", 0);
    // The component is left out and means 0, hence the 7 of the first "count"; the toggle added
    // later would read as 0.
    EXPECT_EQ(readInt(list, "count"), 7);
}

TEST_F(ParmReads, ToggleOfFloatIsOffEvenAtOne) {
    // Proves that the value is 1, so it is the float type that makes the toggle read as off.
    EXPECT_EQ(list.findParm("scale")->evalNumeric(0), 1.0);
    EXPECT_FALSE(readToggle(list, "scale"));
}

// The last two arguments of readMenu are the inclusive bounds of the result. The menu holds 4, so
// bounds 0 to 2 give 2 and bounds 5 to 9 give 5. A missing parameter reads as 0 and is then
// clamped as well, which gives 1 for bounds 1 to 3.
TEST_F(ParmReads, MenusClampAndIntsSaturate) {
    EXPECT_EQ(readMenu(list, "mode", 0, 2), 2);
    EXPECT_EQ(readMenu(list, "mode", 5, 9), 5);
    EXPECT_EQ(readMenu(list, "missing", 1, 3), 1);
    EXPECT_EQ(readMenu(list, "count", -9, 9), 7);
    // 1e12 fits into 64 bits but not into 32, so readInt returns it whole while readInt32 stops at
    // its limit instead of wrapping round.
    list.findParm("count")->setNumeric(0, 1e12);
    EXPECT_EQ(readInt(list, "count"), 1000000000000);
    EXPECT_EQ(readInt32(list, "count"), std::numeric_limits<int32_t>::max());
    list.findParm("count")->setNumeric(0, -1e12);
    EXPECT_EQ(readInt32(list, "count"), std::numeric_limits<int32_t>::min());
}

TEST_F(ParmReads, SingleReadsRoundAndKeepInfinities) {
    list.findParm("scale")->setNumeric(0, 0.1);
    EXPECT_EQ(readSingle(list, "scale"), 0.1f);
    // The double itself is finite; it exceeds the range of float and becomes an infinity of the
    // same sign.
    list.findParm("scale")->setNumeric(0, 1e300);
    EXPECT_EQ(readSingle(list, "scale"), std::numeric_limits<float>::infinity());
    list.findParm("scale")->setNumeric(1, -1e300);
    EXPECT_EQ(readSingle(list, "scale", 1), -std::numeric_limits<float>::infinity());
}

TEST_F(ParmReads, ReadsFollowStores) {
    list.findParm("count")->setNumeric(0, 0.0);
    // An empty text is a valid stored value here, unlike the empty results of failed reads above.
    list.findParm("path")->setString(0, "");
    EXPECT_FALSE(readToggle(list, "count"));
    EXPECT_EQ(readInt(list, "count"), 0);
    EXPECT_EQ(readText(list, "path"), "");
}

}  // namespace
}  // namespace zv::params
