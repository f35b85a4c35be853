/*
 * Edits a list at run time by adding, removing and renaming spare templates, and checks that
 * names, parents, child indexes and hook calls stay consistent. A spare folder is placed in a
 * folder set, either one made for it or one it joins, and whether it owns that set decides what a
 * rename touches. A set disappears with its last folder. Indexes shift with each edit, so the
 * tests state the expected position after every step.
 */
#include "nodes/params/builders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv::params {
namespace {

// The folder names no parent and no set; addSpare works both out from its second argument and the
// folder kind.
Template folder(const char* name, int32_t kind) {
    Template t;
    t.type = kTypeFolder;
    t.name = name;
    t.label = name;
    t.folderKind = kind;
    return t;
}

Template toggle(const char* name) {
    return Template(kTypeToggle, 1, name, name, TrackedVector<double>{0});
}

// A list with one declared toggle whose hooks record what enters and leaves.
class SpareEdit : public ::testing::Test {
protected:
    void SetUp() override {
        // This toggle goes in before the hooks are set, so "declared" does not appear in added.
        addToggleParm(list, "declared", "", 0);
        list.setParmAddedHook([&](Parm& p) { added.emplace_back(p.name); });
        list.setParmRemovedHook([&](Parm& p) { removed.emplace_back(p.name); });
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list.count(); ++i) {
            out.emplace_back(list.parmAt(i)->name);
        }
        return out;
    }
    // The pointer is dereferenced unchecked, so the index must be in range.
    const Template& at(int32_t i) const { return *list.templateAt(i); }

    ParmsList list;
    std::vector<std::string> added;
    std::vector<std::string> removed;
};

TEST_F(SpareEdit, RootTabFoldersShareASetAndACollapsibleGetsItsOwn) {
    // The result is the folder's own index, not that of the set: the new set lands at 1 and the
    // folder at 2. The next tab folder joins that set at 3, and the collapsible one gets set 4 and
    // folder 5.
    EXPECT_EQ(list.addSpare(folder("one", kFolderTabs), -1), 2);
    EXPECT_EQ(list.addSpare(folder("two", kFolderTabs), -1), 3);
    EXPECT_EQ(list.addSpare(folder("three", kFolderCollapsible), -1), 5);
    EXPECT_EQ(names(),
              (std::vector<std::string>{"declared", "one_folders", "one", "two", "three_folders", "three"}));
    EXPECT_EQ(added, (std::vector<std::string>{"one_folders", "one", "two", "three_folders", "three"}));

    EXPECT_EQ(at(1).type, kTypeFolderSet);
    EXPECT_TRUE(at(1).spare);
    EXPECT_EQ(at(1).childCount, 2);
    EXPECT_EQ(at(1).childIndex, 1);
    EXPECT_EQ(at(3).parent, 1);
    EXPECT_EQ(at(3).childIndex, 1);
    EXPECT_EQ(at(4).folderKind, kFolderCollapsible);
    // Only direct children of the root count: declared is 0, the shared set 1 and this set 2.
    EXPECT_EQ(at(4).childIndex, 2);
    EXPECT_EQ(at(4).size, 0);
    EXPECT_EQ(at(4).label, "");

    EXPECT_EQ(list.ownFolderSet(2), 1);
    // Folder "two" joined a set made for "one", so it owns none, and neither does a set itself.
    EXPECT_EQ(list.ownFolderSet(3), -1);
    EXPECT_EQ(list.ownFolderSet(5), 4);
    EXPECT_EQ(list.ownFolderSet(1), -1);
}

TEST_F(SpareEdit, DeclaredFolderOwnsNoSet) {
    addFolderParm(list, "decl", "Decl", kFolderTabs);
    // Closing the folder puts what follows back at the root.
    list.endFolder();
    EXPECT_EQ(list.parmAt(1)->name, "decl_folders");
    EXPECT_EQ(list.ownFolderSet(2), -1);
    // A spare tab folder at the root joins the declared set right before it.
    EXPECT_EQ(list.addSpare(folder("extra", kFolderTabs), -1), 3);
    EXPECT_EQ(at(1).childCount, 2);
    EXPECT_EQ(list.ownFolderSet(3), -1);
}

TEST_F(SpareEdit, RemovingTheOnlyFolderTakesItsSetAndContents) {
    const int32_t solo = list.addSpare(folder("solo", kFolderTabs), -1);
    ASSERT_EQ(list.addSpare(toggle("inside"), solo), 3);
    ASSERT_EQ(list.addSpare(toggle("later"), -1), 4);
    // The set takes a place at the root but its folder and contents do not, so "later" is child 2
    // although it sits at index 4.
    ASSERT_EQ(at(4).childIndex, 2);

    EXPECT_TRUE(list.removeSpare(solo));
    // The hook runs for the set first, then the folder, then its contents.
    EXPECT_EQ(removed, (std::vector<std::string>{"solo_folders", "solo", "inside"}));
    EXPECT_EQ(names(), (std::vector<std::string>{"declared", "later"}));
    EXPECT_EQ(at(1).childIndex, 1);
    // The root counter went down with the set: the next root child is the third.
    EXPECT_EQ(list.addSpare(toggle("next"), -1), 2);
    EXPECT_EQ(at(2).childIndex, 2);
}

TEST_F(SpareEdit, RemovingOneOfTwoFoldersKeepsTheSetDense) {
    list.addSpare(folder("one", kFolderTabs), -1);  // set 1, folder 2
    list.addSpare(folder("two", kFolderTabs), -1);  // 3
    ASSERT_EQ(list.addSpare(toggle("t"), 3), 4);
    ASSERT_EQ(list.addSpare(toggle("tail"), -1), 5);

    // The set was made for "one" but stays, name included, because "two" is still in it. Every
    // index after 2 drops by one, so the parent of "t" goes from 3 to 2, while "tail" remains root
    // child 2 behind the set.
    EXPECT_TRUE(list.removeSpare(2));
    EXPECT_EQ(removed, (std::vector<std::string>{"one"}));
    EXPECT_EQ(names(), (std::vector<std::string>{"declared", "one_folders", "two", "t", "tail"}));
    EXPECT_EQ(at(1).childCount, 1);
    EXPECT_EQ(at(2).parent, 1);
    EXPECT_EQ(at(2).childIndex, 0);
    EXPECT_EQ(at(3).parent, 2);
    EXPECT_EQ(at(4).parent, -1);
    EXPECT_EQ(at(4).childIndex, 2);
}

TEST_F(SpareEdit, OnlySpareTemplatesAreRemovedOrRenamed) {
    list.addSpare(toggle("mine"), -1);
    // Index 0 is declared, and -1 and 2 lie outside the two-entry list; all three are refused
    // without a change.
    for (const int32_t i : {0, -1, 2}) {
        EXPECT_FALSE(list.removeSpare(i)) << i;
        EXPECT_FALSE(list.renameSpare(i, "other")) << i;
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"declared", "mine"}));
    EXPECT_TRUE(removed.empty());
}

TEST_F(SpareEdit, RenamingAFolderRenamesOnlyTheSetItOwns) {
    list.addSpare(folder("one", kFolderTabs), -1);  // set 1, folder 2
    list.addSpare(folder("two", kFolderTabs), -1);  // 3, joined
    // "two" only joined the set, so the set keeps the name it got from "one".
    EXPECT_TRUE(list.renameSpare(3, "second"));
    EXPECT_EQ(names(), (std::vector<std::string>{"declared", "one_folders", "one", "second"}));
    EXPECT_TRUE(list.renameSpare(2, "first"));
    EXPECT_EQ(names(), (std::vector<std::string>{"declared", "first_folders", "first", "second"}));
    EXPECT_EQ(at(1).name, "first_folders");
    EXPECT_EQ(list.ownFolderSet(2), 1);
    // The three calls date from the two additions; renaming reports nothing as added or removed.
    EXPECT_EQ(added.size(), 3u);
    EXPECT_TRUE(removed.empty());
}

TEST_F(SpareEdit, RenamingAMultiparmRenamesItsInstances) {
    Template ramp(kTypeMultiparm, 1, "r", "Ramp #", TrackedVector<double>{0});
    ramp.children.push_back(Template(kTypeFloat, 1, "r#pos", "Position #", TrackedVector<double>{0}));
    // This child does not start with the multiparm's name "r", so the rename must leave it and its
    // instances alone.
    ramp.children.push_back(Template(kTypeToggle, 1, "x#", "X", TrackedVector<double>{0}));
    // The children are put together by hand, so the second one needs its position set explicitly.
    ramp.children[1].childIndex = 1;
    const int32_t i = list.addSpare(std::move(ramp), -1);
    ASSERT_TRUE(list.setInstanceCount(i, 2));
    // With i = 1, index 4 is the position of the second instance; its value shows that renaming
    // keeps the parameter's contents.
    list.parmAt(i + 3)->setNumeric(0, 0.5);

    EXPECT_TRUE(list.renameSpare(i, "grad"));
    EXPECT_EQ(names(), (std::vector<std::string>{"declared", "grad", "grad1pos", "x1", "grad2pos", "x2"}));
    EXPECT_EQ(at(i).children[0].name, "grad#pos");
    EXPECT_EQ(at(i).children[1].name, "x#");
    // An instance records the name of the child template it was made from, and that record has to
    // follow the rename as well.
    EXPECT_EQ(at(i + 3).instanceSource, "grad#pos");
    EXPECT_EQ(at(i + 3).label, "Position #");
    EXPECT_EQ(list.parmAt(i + 3)->evalNumeric(0), 0.5);
    // The end is one past the last instance parameter: the multiparm at 1 plus two instances of
    // two parameters gives 6.
    EXPECT_EQ(list.subtreeEnd(i), 6);
}

}  // namespace
}  // namespace zv::params
