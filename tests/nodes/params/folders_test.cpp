/*
 * Checks how folder declarations turn into entries of the flat list. Opening a folder appends a
 * folder set and then the folder itself, unless it can join the set of the folder just closed;
 * parameters added before the matching endFolder become children of the innermost open folder.
 * Entries are tied together by `parent`, a list index or -1 at the top level, and by `childIndex`,
 * the place among siblings. The tests check those numbers after each sequence of calls.
 */
#include "nodes/params/builders.h"
#include "nodes/params/template_at.h"

#include <gtest/gtest.h>

namespace zv::params {
namespace {

TEST(Folders, RootTabFolderCreatesSetThenFolder) {
    ParmsList list;
    const ParmHandle folder = addFolderParm(list, "main", "Main", kFolderTabs);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(at(list, 0).type, kTypeFolderSet);
    // With no set name given, the name is the folder's own with "_folders" appended.
    EXPECT_EQ(at(list, 0).name, "main_folders");
    EXPECT_EQ(at(list, 0).label, "");
    EXPECT_EQ(at(list, 0).size, 0);
    EXPECT_EQ(at(list, 0).parent, -1);
    EXPECT_EQ(at(list, 0).folderKind, kFolderTabs);
    // The handle returned is for the folder at index 1, not for the set created just before it.
    EXPECT_EQ(folder.tmpl, list.templateAt(1));
    EXPECT_EQ(at(list, 1).type, kTypeFolder);
    EXPECT_EQ(at(list, 1).label, "Main");
    EXPECT_EQ(at(list, 1).parent, 0);
    EXPECT_EQ(at(list, 1).childIndex, 0);
    EXPECT_EQ(at(list, 0).childCount, 1);
    EXPECT_EQ(list.parmAt(0)->size, 0);
    EXPECT_EQ(list.parmAt(1)->size, 0);
}

TEST(Folders, GivenSetNameIsUsed) {
    ParmsList list;
    // The last argument replaces the derived name, which would have been "a_folders".
    addFolderParm(list, "a", "A", kFolderTabs, "stdswitcher");
    EXPECT_EQ(at(list, 0).name, "stdswitcher");
}

// A folder is a child of its set, and the set is the child of whatever encloses it. "outer"
// therefore takes a single place at the root, and "after", at list index 9, is only root child 2.
TEST(Folders, ParametersGoIntoInnermostOpenFolder) {
    ParmsList list;
    addToggleParm(list, "before", "", 0);                  // 0, root child 0
    addFolderParm(list, "outer", "Outer", kFolderTabs);    // set 1 (root child 1), folder 2
    addToggleParm(list, "a", "", 0);                       // 3
    addFolderParm(list, "inner", "Inner", kFolderSimple);  // set 4, folder 5
    addToggleParm(list, "b", "", 0);                       // 6
    addToggleParm(list, "c", "", 0);                       // 7
    list.endFolder();
    addToggleParm(list, "d", "", 0);  // 8, back in outer
    list.endFolder();
    addToggleParm(list, "after", "", 0);  // 9, root child 2
    ASSERT_EQ(list.count(), 10);
    EXPECT_EQ(at(list, 0).childIndex, 0);
    EXPECT_EQ(at(list, 1).childIndex, 1);
    EXPECT_EQ(at(list, 3).parent, 2);
    EXPECT_EQ(at(list, 3).childIndex, 0);
    EXPECT_EQ(at(list, 4).parent, 2);
    EXPECT_EQ(at(list, 4).childIndex, 1);
    EXPECT_EQ(at(list, 5).parent, 4);
    EXPECT_EQ(at(list, 6).parent, 5);
    EXPECT_EQ(at(list, 7).parent, 5);
    EXPECT_EQ(at(list, 7).childIndex, 1);
    EXPECT_EQ(at(list, 5).childCount, 2);
    EXPECT_EQ(at(list, 8).parent, 2);
    EXPECT_EQ(at(list, 8).childIndex, 2);
    // Direct children only: "a", the inner set and "d". The toggles "b" and "c" count for folder
    // 5.
    EXPECT_EQ(at(list, 2).childCount, 3);
    EXPECT_EQ(at(list, 9).parent, -1);
    EXPECT_EQ(at(list, 9).childIndex, 2);
}

TEST(Folders, ConsecutiveTabFoldersShareOneSet) {
    ParmsList list;
    addFolderParm(list, "one", "One", kFolderTabs);
    addToggleParm(list, "x", "", 0);
    list.endFolder();
    addFolderParm(list, "two", "Two", kFolderTabs);
    list.endFolder();
    // The set, folder "one", "x" and folder "two": the second tab folder adds no set of its own,
    // even though "x" lies between the two folders in the list, because "x" is inside the first.
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(at(list, 0).childCount, 2);
    EXPECT_EQ(at(list, 1).parent, 0);
    EXPECT_EQ(at(list, 3).type, kTypeFolder);
    EXPECT_EQ(at(list, 3).parent, 0);
    EXPECT_EQ(at(list, 3).childIndex, 1);
}

struct BreakCase {
    const char* name;
    int firstKind;
    int secondKind;
    bool separatorBetween;
    bool nested;  // second folder declared inside another folder
    // Leaves out the set of the enclosing "host" folder, which is there only to provide another
    // level.
    int expectedSets;
};

class FolderSets : public testing::TestWithParam<BreakCase> {};

// Two folders share a set only when both are tabs or both are radio tabs, they are at the same
// level and nothing was declared between them. Collapsible and simple folders get a set each, even
// side by side.
TEST_P(FolderSets, JoinOnlyAdjacentTabsOfOneKindAtOneLevel) {
    const BreakCase& c = GetParam();
    ParmsList list;
    addFolderParm(list, "one", "One", c.firstKind);
    list.endFolder();
    if (c.separatorBetween) {
        addSeparatorParm(list, "sep");
    }
    if (c.nested) {
        // Left open, so that "two" is declared one level below "one". In that case the list holds
        // the sets of "one", "host" and "two", and the loop counts 2 because it skips
        // "host_folders".
        addFolderParm(list, "host", "Host", kFolderSimple);
    }
    addFolderParm(list, "two", "Two", c.secondKind);
    int sets = 0;
    for (int i = 0; i < list.count(); ++i) {
        const int32_t type = at(list, i).type;
        if ((type == kTypeFolderSet || type == kTypeRadioFolderSet) && at(list, i).name != "host_folders") {
            ++sets;
        }
    }
    EXPECT_EQ(sets, c.expectedSets);
}

// The last argument builds the test names from the name field, so these must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderSets,
    testing::Values(BreakCase{"Tabs", kFolderTabs, kFolderTabs, false, false, 1},
                    BreakCase{"RadioTabs", kFolderRadio, kFolderRadio, false, false, 1},
                    BreakCase{"SeparatorBetween", kFolderTabs, kFolderTabs, true, false, 2},
                    BreakCase{"Collapsible", kFolderCollapsible, kFolderCollapsible, false, false, 2},
                    BreakCase{"Simple", kFolderSimple, kFolderSimple, false, false, 2},
                    BreakCase{"KindsDiffer", kFolderTabs, kFolderRadio, false, false, 2},
                    BreakCase{"OtherLevel", kFolderTabs, kFolderTabs, false, true, 2}),
    [](const testing::TestParamInfo<BreakCase>& info) { return info.param.name; });

TEST(Folders, RadioKindMakesSetWithOneComponent) {
    ParmsList list;
    addFolderParm(list, "r", "R", kFolderRadio);
    EXPECT_EQ(at(list, 0).type, kTypeRadioFolderSet);
    EXPECT_EQ(at(list, 0).folderKind, kFolderRadio);
    // Unlike a tab set, whose size is 0, a radio set is a parameter with one stored value.
    EXPECT_EQ(list.parmAt(0)->size, 1);
    EXPECT_EQ(list.parmAt(0)->values.size(), 1u);
    EXPECT_EQ(at(list, 1).folderKind, kFolderRadio);
}

TEST(Folders, EndFolderWithNothingOpenDoesNothing) {
    ParmsList list;
    list.endFolder();
    addFolderParm(list, "a", "A", kFolderTabs);
    list.endFolder();
    list.endFolder();
    addToggleParm(list, "t", "", 0);
    // The surplus endFolder calls leave the level at the root: the toggle has no parent, and it is
    // child 1 because the set is child 0.
    EXPECT_EQ(at(list, 2).parent, -1);
    EXPECT_EQ(at(list, 2).childIndex, 1);
}

}  // namespace
}  // namespace zv::params
