/*
 * Checks what happens between beginMultiparm and endMultiparm. While a multiparm is open, added
 * templates, folders included, are collected as its children and get no parameters; the end call
 * then creates the default instances right after the multiparm, with '#' replaced by the instance
 * number. Links between children are indexes into the child array, and in the instances they
 * become list indexes. Separate cases cover an end call with nothing open, a folder left open at
 * the end, and the name replacement itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodes/params/builders.h"
#include "nodes/params/parms_list.h"
#include "nodes/params/template_at.h"

namespace zv::params {
namespace {

std::vector<std::string> parmNames(const ParmsList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.count(); ++i) {
        names.emplace_back(list.parmAt(i)->name);
    }
    return names;
}

TEST(MultiparmDeclaration, ChildrenWaitForEndThenDefaultInstancesFollowTheMultiparm) {
    ParmsList list;
    addToggleParm(list, "before", "Before", 0);
    const ParmHandle mp = beginMultiparm(list, "pts", "Points", 2, 1);
    ASSERT_EQ(mp.parm, list.parmAt(1));
    EXPECT_EQ(mp.tmpl->type, kTypeMultiparm);
    EXPECT_EQ(mp.tmpl->size, 1);
    EXPECT_EQ(mp.parm->values, (TrackedVector<double>{2.0}));

    const double zero[] = {0.0, 0.0, 0.0};
    const ParmHandle child = addFloatParm(list, "pt#", "Point #", zero, 3);
    // An open multiparm yields a template but no parameter, so callers must expect a null `parm`
    // in the handle.
    EXPECT_EQ(child.parm, nullptr);
    EXPECT_EQ(child.tmpl, &mp.tmpl->children[0]);
    addToggleParm(list, "on#", "On", 1);
    EXPECT_EQ(list.count(), 2) << "child templates get no parameters while the multiparm is open";
    ASSERT_EQ(mp.tmpl->children.size(), 2u);
    // Here -1 means directly under the multiparm, not the root of the list.
    EXPECT_EQ(mp.tmpl->children[1].parent, -1);
    EXPECT_EQ(mp.tmpl->children[1].childIndex, 1);

    list.endMultiparm();
    EXPECT_EQ(parmNames(list), (std::vector<std::string>{"before", "pts", "pt1", "on1", "pt2", "on2"}));
    // Two instances of two children each; `childCount` covers the instances, not the child
    // templates.
    EXPECT_EQ(mp.tmpl->childCount, 4);
    EXPECT_EQ(mp.parm->values[0], 2.0);
    // The instance keeps the name of the template it came from, hash included.
    EXPECT_EQ(at(list, 5).instanceSource, "on#");
    EXPECT_EQ(at(list, 5).label, "On");
    EXPECT_EQ(at(list, 5).parent, 1);

    addToggleParm(list, "after", "After", 0);
    ASSERT_EQ(list.count(), 7) << "after the end, templates are parameters again";
    EXPECT_EQ(at(list, 6).parent, -1);
    EXPECT_EQ(at(list, 6).childIndex, 2);
}

TEST(MultiparmDeclaration, EndWithNothingOpenDoesNothing) {
    ParmsList list;
    addToggleParm(list, "t", "T", 0);
    list.endMultiparm();
    EXPECT_EQ(list.count(), 1);
    addToggleParm(list, "u", "U", 0);
    EXPECT_EQ(list.count(), 2);
}

// Child positions restart at 0 inside the multiparm, so "enable#" is child 0 although three
// entries are already in the list.
TEST(MultiparmDeclaration, FoldersInsideAMultiparmAreChildTemplates) {
    ParmsList list;
    addFolderParm(list, "main", "Main", kFolderTabs);             // set 0, folder 1
    beginMultiparm(list, "layers", "Layers", 2, 1);               // 2, inside "main"
    addToggleParm(list, "enable#", "Enable", 1);                  // child 0
    addFolderParm(list, "opts#", "Options", kFolderCollapsible);  // set child 1, folder child 2
    addToggleParm(list, "a#", "A", 0);                            // child 3
    addToggleParm(list, "b#", "B", 0);                            // child 4
    list.endFolder();
    // Outside a multiparm a tab folder could join the set of a closed tab folder beside it; here
    // each one gets its own.
    addFolderParm(list, "more#", "More", kFolderTabs);  // a new set, child 5; folder child 6
    list.endFolder();
    list.endMultiparm();
    addToggleParm(list, "tail", "Tail", 0);  // still inside "main"

    const Template& mp = at(list, 2);
    EXPECT_EQ(mp.parent, 1);
    ASSERT_EQ(mp.children.size(), 7u);
    const auto& c = mp.children;
    EXPECT_EQ(c[1].type, kTypeFolderSet);
    EXPECT_EQ(c[1].name, "opts#_folders");
    EXPECT_EQ(c[1].parent, -1);
    EXPECT_EQ(c[1].childIndex, 1);
    EXPECT_EQ(c[1].childCount, 1);
    EXPECT_EQ(c[2].type, kTypeFolder);
    EXPECT_EQ(c[2].parent, 1);
    EXPECT_EQ(c[2].childIndex, 0);
    EXPECT_EQ(c[2].childCount, 2);
    EXPECT_EQ(c[3].parent, 2);
    EXPECT_EQ(c[4].parent, 2);
    EXPECT_EQ(c[4].childIndex, 1);
    EXPECT_EQ(c[5].type, kTypeFolderSet) << "tab folders inside a multiparm never join a set";
    EXPECT_EQ(c[5].parent, -1);
    // Directly under the multiparm, `childIndex` is the position in the child array, so it is 5
    // although only two siblings come before it.
    EXPECT_EQ(c[5].childIndex, 5);
    EXPECT_EQ(c[6].parent, 5);

    // Instance 2 starts at 2 + 1 + 7 = 10; its links point into its own block.
    ASSERT_EQ(list.count(), 2 + 1 + 2 * 7 + 1);
    EXPECT_EQ(at(list, 11).name, "opts2_folders");
    EXPECT_EQ(at(list, 11).parent, 2);
    // Each instance shifts the position by the seven child templates, so the set that is 1 in the
    // first instance is 8 in the second.
    EXPECT_EQ(at(list, 11).childIndex, 1 + 7);
    EXPECT_EQ(at(list, 12).parent, 11);
    EXPECT_EQ(at(list, 13).name, "a2");
    EXPECT_EQ(at(list, 13).parent, 12);
    EXPECT_EQ(at(list, 14).childIndex, 1);
    EXPECT_EQ(at(list, 16).parent, 15);
    EXPECT_EQ(at(list, 17).name, "tail");
    EXPECT_EQ(at(list, 17).parent, 1);
    EXPECT_EQ(at(list, 1).childCount, 2) << "the multiparm and the tail are the folder's children";
}

TEST(MultiparmDeclaration, FolderLeftOpenInOneMultiparmDoesNotLeakIntoTheNext) {
    ParmsList list;
    beginMultiparm(list, "first", "First", 0, 1);
    addFolderParm(list, "f#", "F", kFolderSimple);
    addToggleParm(list, "x#", "X", 0);
    // Closing the multiparm must also drop its open folder; otherwise "y#" below would get a
    // folder of "first" as its parent.
    list.endMultiparm();  // the folder is still open
    const ParmHandle second = beginMultiparm(list, "second", "Second", 1, 1);
    addToggleParm(list, "y#", "Y", 0);
    list.endMultiparm();
    ASSERT_EQ(second.tmpl->children.size(), 1u);
    EXPECT_EQ(second.tmpl->children[0].parent, -1);
    // "first" has no default instances and so adds only itself.
    EXPECT_EQ(parmNames(list), (std::vector<std::string>{"first", "second", "y1"}));
}

struct NameCase {
    const char* text;
    int32_t n;
    const char* expected;
};

class InstanceName : public testing::TestWithParam<NameCase> {};

// Each '#' is replaced by the whole number, and text without one comes back unchanged.
TEST_P(InstanceName, ReplacesEveryHash) {
    EXPECT_EQ(instanceName(GetParam().text, GetParam().n), GetParam().expected);
}

// The numbers include one with two digits, zero, and a negative one, which keeps its minus sign:
// "k#" with -4 gives "k-4".
INSTANTIATE_TEST_SUITE_P(Texts, InstanceName,
                         testing::Values(NameCase{"pt#", 3, "pt3"}, NameCase{"#a#b#", 12, "12a12b12"},
                                         NameCase{"plain", 5, "plain"}, NameCase{"k#", 0, "k0"},
                                         NameCase{"k#", -4, "k-4"}, NameCase{"", 1, ""}));

}  // namespace
}  // namespace zv::params
