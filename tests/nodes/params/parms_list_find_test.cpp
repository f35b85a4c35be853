// findParm through the list's name index, after every kind of change that
// moves, renames or removes parameters.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "nodes/params/builders.h"
#include "nodes/params/parms_list.h"

namespace zv::params {
namespace {

// A size-1 toggle whose label repeats its name and whose default is 0, left as a bare template
// because addSpare and insertSpareAt take one.
Template toggle(const char* name) {
    return Template(kTypeToggle, 1, name, name, TrackedVector<double>{0});
}

// Every parameter's name finds the first parameter of that name in list order.
void expectEveryNameFindsItsFirst(const ParmsList& list) {
    // The scan by position is the reference answer. With the names dup, a, dup, both i = 0 and i =
    // 2 expect the parameter at 0, and comparing pointers rather than names is what tells the
    // duplicates apart.
    for (int32_t i = 0; i < list.count(); ++i) {
        const std::string name(list.parmAt(i)->name);
        const Parm* first = nullptr;
        for (int32_t j = 0; j < list.count() && !first; ++j) {
            if (std::string_view(list.parmAt(j)->name) == name) {
                first = list.parmAt(j);
            }
        }
        EXPECT_EQ(list.findParm(name.c_str()), first) << name;
    }
}

// "before", the multiparm "pt" with children "pt#x" and "pt#y" and three
// instances, then "after".
class FindInstances : public testing::Test {
protected:
    // The resulting indexes are before 0, pt 1, pt1x 2, pt1y 3, pt2x 4, pt2y 5, pt3x 6, pt3y 7 and
    // after 8; the tests below depend on them.
    void SetUp() override {
        addToggleParm(list, "before", "", 0);
        beginMultiparm(list, "pt", "Points", 3, 1);
        addToggleParm(list, "pt#x", "", 0);
        addToggleParm(list, "pt#y", "", 0);
        list.endMultiparm();
        addToggleParm(list, "after", "", 0);
        ASSERT_EQ(list.count(), 9);
    }

    ParmsList list;
};

TEST_F(FindInstances, InsertingInTheMiddleShiftsTheLaterNames) {
    const Parm* oldFirst = list.findParm("pt1x");
    // The second argument is an instance number counted from 1. The new instance takes the name
    // pt1x at index 2, while the old object lives on at index 4 as pt2x, so its pointer can still
    // be compared.
    ASSERT_TRUE(list.insertInstance(1, 1));
    expectEveryNameFindsItsFirst(list);
    EXPECT_EQ(list.findParm("pt1x"), list.parmAt(2));
    EXPECT_NE(list.findParm("pt1x"), oldFirst);
    EXPECT_EQ(list.findParm("pt2x"), oldFirst);
    EXPECT_EQ(list.findParm("pt4y"), list.parmAt(9));
    EXPECT_EQ(list.findParm("after"), list.parmAt(10));
}

TEST_F(FindInstances, RemovingInTheMiddleDropsTheLastNames) {
    const Parm* third = list.findParm("pt3y");
    // Instance 3 takes the number of the removed instance 2, so the object that was pt3y answers
    // to pt2y and no pt3 name is left.
    ASSERT_TRUE(list.removeInstance(1, 2));
    expectEveryNameFindsItsFirst(list);
    EXPECT_EQ(list.findParm("pt2y"), third);
    EXPECT_EQ(list.findParm("pt3x"), nullptr);
    EXPECT_EQ(list.findParm("pt3y"), nullptr);
    // The multiparm itself stays at index 1 with no instances, which brings after up to index 2.
    ASSERT_TRUE(list.setInstanceCount(1, 0));
    EXPECT_EQ(list.findParm("pt1x"), nullptr);
    EXPECT_EQ(list.findParm("after"), list.parmAt(2));
}

TEST_F(FindInstances, RenamingTheMultiparmRenamesItsInstances) {
    // renameSpare refuses a template that is not spare, so the flag is set by hand first.
    list.templateAt(1)->spare = true;
    ASSERT_TRUE(list.renameSpare(1, "dot"));
    expectEveryNameFindsItsFirst(list);
    EXPECT_EQ(list.findParm("pt"), nullptr);
    EXPECT_EQ(list.findParm("pt2x"), nullptr);
    EXPECT_EQ(list.findParm("dot"), list.parmAt(1));
    EXPECT_EQ(list.findParm("dot2x"), list.parmAt(4));
}

TEST(ParmsListFind, EqualNamesFindTheFirstInListOrder) {
    ParmsList list;
    addToggleParm(list, "a", "", 0);
    ASSERT_EQ(list.addSpare(toggle("dup"), -1), 1);
    // A second "dup" placed before the first one becomes the one found.
    ASSERT_EQ(list.insertSpareAt(0, toggle("dup"), -1), 0);
    // The order is now dup, a, dup, so the older dup has moved from index 1 to 2.
    const Parm* front = list.parmAt(0);
    const Parm* back = list.parmAt(2);
    EXPECT_EQ(list.findParm("dup"), front);
    // With a, dup left, the name must pass to the surviving duplicate, now at index 1.
    ASSERT_TRUE(list.removeSpare(0));
    EXPECT_EQ(list.findParm("dup"), back);
    ASSERT_TRUE(list.renameSpare(1, "b"));
    EXPECT_EQ(list.findParm("dup"), nullptr);
    EXPECT_EQ(list.findParm("b"), back);
    expectEveryNameFindsItsFirst(list);
}

TEST(ParmsListFind, ANameChangedOutsideTheListIsNotFoundUnderItsOldName) {
    ParmsList list;
    addToggleParm(list, "rows", "", 0);
    addToggleParm(list, "cols", "", 0);
    // A direct write bypasses renameSpare, so a lookup has to hold up without the list being told
    // of the change. Whether "renamed" is found is not checked.
    list.parmAt(0)->name = "renamed";
    EXPECT_EQ(list.findParm("rows"), nullptr);
    EXPECT_EQ(list.findParm("cols"), list.parmAt(1));
}

}  // namespace
}  // namespace zv::params
