#include "nodes/params/builders.h"

#include <gtest/gtest.h>

#include <string>

namespace zv::params {
namespace {

// A node's list with a float vector, scalars, a string vector, a multiparm
// with two instances and a spare folder that owns its set.
class SpareNames : public ::testing::Test {
protected:
    void SetUp() override {
        const double zeros[] = {0, 0, 0};
        addFloatParm(list, "n", "N", zeros, 3);                         // 0
        addFloatParm(list, "m", "M", zeros, 1);                         // 1
        list.add(Template(kTypeString, 3, "s", "S", TrackedString()));  // 2
        beginMultiparm(list, "r", "Ramp", 2, 1);                        // 3
        ramp = list.count() - 1;
        addFloatParm(list, "r#pos", "Position", zeros, 1);
        addFloatParm(list, "r#value", "Value", zeros, 1);
        addToggleParm(list, "keep#", "Keep", 0);
        list.endMultiparm();  // instances 4..9: r1pos r1value keep1 r2pos r2value keep2
        Template folder;
        folder.type = kTypeFolder;
        folder.name = "shape";
        folder.folderKind = kFolderCollapsible;
        shape = list.addSpare(std::move(folder), -1);  // set "shape_folders" at 10, folder at 11
    }

    ParmsList list;
    int32_t ramp = -1;
    int32_t shape = -1;
};

TEST_F(SpareNames, NamesComponentNamesAndMultiparmPatterns) {
    ASSERT_EQ(ramp, 3);
    ASSERT_EQ(list.count(), 12);
    const struct {
        const char* name;
        bool taken;
    } cases[] = {
        {"n", true},
        {"nx", true},
        {"ny", true},
        {"nz", true},
        {"nw", false},
        {"mx", false},
        {"sx", false},
        {"s", true},
        {"r12pos", true},
        {"r0value", true},
        {"rpos", false},
        {"r1pos2", false},
        {"rXpos", false},
        {"keep7", true},
        {"keep", false},
        {"shape", true},
        {"shape_folders", true},
        {"N", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list.nameTaken(c.name, -1), c.taken) << c.name;
    }
}

TEST_F(SpareNames, IgnoredTemplateAndItsOwnSetAreSkipped) {
    EXPECT_FALSE(list.nameTaken("shape", shape));
    EXPECT_FALSE(list.nameTaken("shape_folders", shape));
    EXPECT_TRUE(list.nameTaken("n", shape));
    // Ignoring a template that owns no set skips only that template.
    EXPECT_FALSE(list.nameTaken("m", 1));
    EXPECT_TRUE(list.nameTaken("shape_folders", 1));
}

// Without a multiparm the answers come from the name index.
TEST(SpareNamesWithoutMultiparms, NamesComponentNamesSkipsAndEqualNames) {
    ParmsList list;
    const double zeros[] = {0, 0, 0};
    addFloatParm(list, "n", "N", zeros, 3);                         // 0
    addFloatParm(list, "m", "M", zeros, 1);                         // 1
    list.add(Template(kTypeString, 3, "s", "S", TrackedString()));  // 2
    Template folder;
    folder.type = kTypeFolder;
    folder.name = "shape";
    folder.folderKind = kFolderCollapsible;
    const int32_t shape = list.addSpare(std::move(folder), -1);  // set at 3, folder at 4
    const struct {
        const char* name;
        int32_t ignore;
        bool taken;
    } cases[] = {
        {"n", -1, true},
        {"nx", -1, true},
        {"nz", -1, true},
        {"nw", -1, false},
        {"mx", -1, false},
        {"sx", -1, false},
        {"s", -1, true},
        {"shape", -1, true},
        {"shape_folders", -1, true},
        {"N", -1, false},
        {"", -1, false},
        {"shape", shape, false},
        {"m", 1, false},
        {"shape_folders", shape, false},
        {"nx", 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list.nameTaken(c.name, c.ignore), c.taken) << c.name << " " << c.ignore;
    }
    // A second "m": skipping one of them leaves the other.
    Template other(kTypeToggle, 1, "m", "M", TrackedVector<double>{0});
    ASSERT_GE(list.addSpare(std::move(other), -1), 0);
    EXPECT_TRUE(list.nameTaken("m", 1));
}

TEST_F(SpareNames, InstanceNamesUnderANewNameAreCheckedOutsideTheSubtree) {
    // Children r#pos and r#value follow the rename; keep# does not start with
    // "r" and keeps its name, so "geep1" is no collision.
    addFloatParm(list, "geep1", "", nullptr, 0);
    const Template& r = *list.templateAt(ramp);
    EXPECT_FALSE(list.instanceNamesTaken(r, "g", ramp));
    addFloatParm(list, "g3value", "", nullptr, 0);
    EXPECT_TRUE(list.instanceNamesTaken(r, "g", ramp));
    addFloatParm(list, "h3", "", nullptr, 0);
    EXPECT_FALSE(list.instanceNamesTaken(r, "h", ramp));
    // Its own instances lie inside its subtree and are skipped; with -1 nothing is.
    EXPECT_FALSE(list.instanceNamesTaken(r, "r", ramp));
    EXPECT_TRUE(list.instanceNamesTaken(r, "r", -1));
}

}  // namespace
}  // namespace zv::params
