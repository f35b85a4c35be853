/*
 * Checks how a parameter list, kept as one flat array in which each parent comes before its
 * descendants, answers tree questions and takes in spare parameters. The fixture rebuilds the same
 * thirteen entries for each test. Some tests only query that list and compare the answers with
 * tables of indices; the others insert through addSpare or insertSpareAt and then look at order,
 * parent indices and child counts. The expected numbers are positions in the fixture's list, so
 * any entry added to SetUp shifts the tables as well.
 */
#include "nodes/params/builders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv::params {
namespace {

// A declared folder tree with a multiparm whose instances hold a folder:
//  0 a | 1 outer_folders, 2 outer { 3 b, 4 inner_folders, 5 inner { 6 c }, 7 d }
//  8 items { 9 tab1_folders, 10 tab1 { 11 on1 } } | 12 z
class SpareTree : public ::testing::Test {
protected:
    void SetUp() override {
        addToggleParm(list, "a", "", 0);
        addFolderParm(list, "outer", "Outer", kFolderTabs);
        addToggleParm(list, "b", "", 0);
        addFolderParm(list, "inner", "Inner", kFolderSimple);
        addToggleParm(list, "c", "", 0);
        list.endFolder();
        addToggleParm(list, "d", "", 0);
        list.endFolder();
        // The # in the child names below stands for the instance number: with one instance
        // starting at 1, "tab#" and "on#" turn up in the list as tab1 and on1.
        beginMultiparm(list, "items", "Items", 1, 1);
        addFolderParm(list, "tab#", "Tab #", kFolderTabs);
        addToggleParm(list, "on#", "", 0);
        list.endFolder();
        list.endMultiparm();
        addToggleParm(list, "z", "", 0);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no index table runs
        // against a list of another shape.
        ASSERT_EQ(list.count(), 13);
        ASSERT_EQ(list.parmAt(10)->name, "tab1");
    }

    static Template toggle(const char* name) {
        return Template(kTypeToggle, 1, name, name, TrackedVector<double>{0});
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list.count(); ++i) {
            out.emplace_back(list.parmAt(i)->name);
        }
        return out;
    }

    ParmsList list;
};

TEST_F(SpareTree, SubtreeEnds) {
    // Each pair is an index and the exclusive end of its subtree. Outer at 2 covers 3 to 7 and so
    // ends at 8, its set at 1 ends there too, a leaf ends one past itself, and -1 stands for the
    // whole list.
    const int32_t cases[][2] = {{-1, 13}, {0, 1}, {1, 8},  {2, 8},   {4, 7},
                                {5, 7},   {6, 7}, {8, 12}, {10, 12}, {12, 13}};
    for (const auto& c : cases) {
        EXPECT_EQ(list.subtreeEnd(c[0]), c[1]) << c[0];
    }
}

TEST_F(SpareTree, ProperAncestors) {
    // Ancestry is strict, so 6 is not inside itself. The root -1 contains each real entry, but not
    // index 13, which is past the end, nor itself.
    const struct {
        int32_t i, a;
        bool inside;
    } cases[] = {
        {6, 5, true},   {6, 4, true},    {6, 2, true},    {6, 1, true},  {6, -1, true},
        {6, 6, false},  {7, 5, false},   {0, 2, false},   {11, 8, true}, {11, 10, true},
        {12, 8, false}, {13, -1, false}, {-1, -1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list.isInside(c.i, c.a), c.inside) << c.i << " in " << c.a;
    }
}

TEST_F(SpareTree, LastDirectChildren) {
    // Only direct children count: the set at 1 gives its folder 2, although its subtree runs on to
    // 7. A leaf and an index past the end both give -1.
    const int32_t cases[][2] = {{-1, 12}, {2, 7}, {1, 2}, {5, 6}, {6, -1}, {8, 9}, {10, 11}, {13, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(list.lastChild(c[0]), c[1]) << c[0];
    }
}

TEST_F(SpareTree, OnlyTheRootAndFoldersOutsideInstancesHoldSpares) {
    // Entry 10 is a folder but belongs to a multiparm instance, so it is refused. The folder set
    // at 1 and the multiparm at 8 have children yet take no spares either.
    const struct {
        int32_t i;
        bool holds;
    } cases[] = {{-1, true}, {2, true},  {5, true},   {10, false}, {1, false},
                 {0, false}, {8, false}, {13, false}, {-2, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(list.canHoldSpare(c.i), c.holds) << c.i;
    }
}

TEST_F(SpareTree, SpareGoesAfterTheFolderLastDescendant) {
    // The subtree of outer ends at 8, so the new toggle lands there and items moves from 8 to 9.
    const int32_t x = list.addSpare(toggle("x"), 2);
    ASSERT_EQ(x, 8);
    EXPECT_EQ(names(),
              (std::vector<std::string>{"a", "outer_folders", "outer", "b", "inner_folders", "inner", "c",
                                        "d", "x", "items", "tab1_folders", "tab1", "on1", "z"}));
    const Template& t = *list.templateAt(x);
    EXPECT_TRUE(t.spare);
    EXPECT_EQ(t.parent, 2);
    // The children of outer are b, the inner set and d, with indices 0 to 2. The inner folder is a
    // child of its set and is not counted here.
    EXPECT_EQ(t.childIndex, 3);
    EXPECT_EQ(list.templateAt(2)->childCount, 4);
    // Parents behind the insertion moved with their templates.
    EXPECT_EQ(list.templateAt(10)->parent, 9);
    EXPECT_EQ(list.templateAt(11)->parent, 10);
    EXPECT_EQ(list.templateAt(12)->parent, 11);
    EXPECT_EQ(list.templateAt(13)->parent, -1);
    EXPECT_EQ(list.subtreeEnd(9), 13);
}

TEST_F(SpareTree, RefusedParentsChangeNothing) {
    for (const int32_t q : {10, 1, 0, 8, 13, -2}) {
        EXPECT_EQ(list.addSpare(toggle("x"), q), -1) << q;
        // A folder is tried as well because it brings a set entry with it; a refusal that came too
        // late could leave that set behind and raise the count.
        Template folder;
        folder.type = kTypeFolder;
        // Assigned from a string: GCC 12 under the sanitizers reports a false -Wrestrict for a literal here.
        folder.name = TrackedString("f");
        EXPECT_EQ(list.addSpare(std::move(folder), q), -1) << q;
    }
    EXPECT_EQ(list.count(), 13);
    EXPECT_EQ(list.templateAt(2)->childCount, 3);
}

TEST_F(SpareTree, InsertAtShiftsLaterParentsAndRefusesBadPlaces) {
    int added = 0;
    list.setParmAddedHook([&](Parm&) { ++added; });
    // The refused places are positions before the start and beyond 13, the end of the list, then
    // the toggle b as a parent, and a parent below the root's -1.
    for (const auto& pq : {std::pair{-1, -1}, std::pair{14, -1}, std::pair{3, 3}, std::pair{3, -2}}) {
        EXPECT_EQ(list.insertSpareAt(pq.first, toggle("x"), pq.second), -1) << pq.first << " " << pq.second;
    }
    EXPECT_EQ(added, 0);
    EXPECT_EQ(list.count(), 13);

    EXPECT_EQ(list.insertSpareAt(3, toggle("x"), 2), 3);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(list.parmAt(3)->name, "x");
    EXPECT_EQ(list.templateAt(4)->parent, 2);  // b
    EXPECT_EQ(list.templateAt(6)->parent, 5);  // inner
    EXPECT_EQ(list.templateAt(7)->parent, 6);  // c
    EXPECT_TRUE(list.isInside(7, 2));
    // The child index follows the order of adding, not the position: x stands before b in the list
    // but is the fourth child of outer, hence 3.
    EXPECT_EQ(list.templateAt(3)->childIndex, 3);
}

}  // namespace
}  // namespace zv::params
