/*
 * Tests ParmAccess, which finds a parameter by name and reads one component as a bool, integer,
 * float or string. A read succeeds only when the parameter's type suits it; a wrong type, a bad
 * component or a missing name yields false, 0 or the empty string without an error. The fixture
 * builds one list, a table runs the four reads against each row, and the remaining tests cover
 * duplicate names, null input and reads after a store.
 */
#include "nodes/params/parm_access.h"

#include <gtest/gtest.h>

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
        list.add(Template(kTypeString, 1, "path", "", TrackedString("op:/x")));
        addToggleParm(list, "enable", "", 1);
        // The 4 is an item's value, not its position: it selects the second item, and reading the
        // menu as an integer returns 4.
        addMenuParm(list, "mode", "", items, 2, 4);
        addSeparatorParm(list, "sep");
        addToggleParm(list, "off", "", 0);
    }
    ParmsList list;
};

// One row gives the results of all four reads of a component, so it also states which reads must
// fail. For "count" that holds 7, the float read is 0.0 because integers are not converted.
struct ReadCase {
    const char* name;
    int32_t component;
    bool asBool;
    int64_t asInt;
    double asFloat;
    const char* asString;
};

class ParmReadTable : public ParmReads, public testing::WithParamInterface<ReadCase> {};

TEST_P(ParmReadTable, TypedReadsByName) {
    const ReadCase& c = GetParam();
    const ParmAccess access(list, c.name);
    EXPECT_EQ(access.evalBool(c.component), c.asBool);
    EXPECT_EQ(access.evalInt(c.component), c.asInt);
    EXPECT_EQ(access.evalFloat(c.component), c.asFloat);
    EXPECT_EQ(access.evalString(c.component), c.asString);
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
        // Test names may not contain a minus sign, so the component is shifted by one: component
        // -1 of "count" becomes "count_0".
        return std::string(info.param.name) + "_" + std::to_string(info.param.component + 1);
    });

// Addresses are compared, not text, so returning some other empty string would fail here. An
// access built from null takes the same path as a missing name or a wrong type.
TEST_F(ParmReads, FailedStringReadsShareOneEmptyString) {
    EXPECT_EQ(&ParmAccess(list, "missing").evalString(0), &ParmAccess::kEmpty());
    EXPECT_EQ(&ParmAccess(list, "count").evalString(0), &ParmAccess::kEmpty());
    EXPECT_EQ(&ParmAccess(nullptr).evalString(0), &ParmAccess::kEmpty());
    EXPECT_TRUE(ParmAccess::kEmpty().empty());
}

TEST_F(ParmReads, AccessHoldsTheFirstParameterOfTheName) {
    // The list accepts a second parameter of the same name. Lookup must still return the one at
    // index 0, although the later one has another type.
    addToggleParm(list, "count", "", 0);
    EXPECT_EQ(ParmAccess(list, "count").parm(), list.parmAt(0));
    EXPECT_EQ(ParmAccess(list, nullptr).parm(), nullptr);
}

TEST_F(ParmReads, BoolOfFloatIsFalseEvenAtOne) {
    // Shows that the stored value is really 1, so the false below comes from the type and not from
    // the value.
    EXPECT_EQ(list.findParm("scale")->evalNumeric(0), 1.0);
    EXPECT_FALSE(ParmAccess(list, "scale").evalBool(0));
}

TEST_F(ParmReads, ReadsFollowStores) {
    list.findParm("count")->setNumeric(0, 0.0);
    list.findParm("path")->setString(0, "");
    EXPECT_FALSE(ParmAccess(list, "count").evalBool(0));
    EXPECT_EQ(ParmAccess(list, "count").evalInt(0), 0);
    EXPECT_EQ(ParmAccess(list, "path").evalString(0), "");
}

}  // namespace
}  // namespace zv::params
