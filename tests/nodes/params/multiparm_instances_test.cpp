/*
 * Tests how a multiparm in a ParmsList turns its child templates into numbered instances, and how
 * inserting, removing and recounting keep the list consistent. The tests build a list with
 * beginMultiparm, the children and endMultiparm, then change the instances by the multiparm's list
 * index. Templates and parameters run in parallel under one index, so a change must shift both,
 * along with the parent indexes of whatever follows. Parameters keep their identity and values
 * when they move, while names, conditions and defaults in the templates are derived again from the
 * new instance number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodes/params/builders.h"
#include "nodes/params/parms_list.h"
#include "nodes/params/template_at.h"

namespace zv::params {
namespace {

// Checks on the way that template i and parameter i carry the same name, so each comparison of
// names also proves that the two sequences still line up. The check is not fatal: after a mismatch
// the loop goes on and the full list of names is still returned.
std::vector<std::string> checkedParmNames(const ParmsList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.count(); ++i) {
        EXPECT_EQ(list.parmAt(i)->name, at(list, i).name) << "parameter and template " << i;
        names.emplace_back(list.parmAt(i)->name);
    }
    return names;
}

// A list with "light_contrib" (children "light_contribenable#" and
// "light_contribname#") at index 0, no instances, and a toggle after it.
class LightContrib : public testing::Test {
protected:
    // The hooks store the name a parameter has at the moment of the call, so the tests can tell
    // whether a hook ran before or after renumbering. They go in before the list is built, which
    // is why the names gathered while building are cleared at the end.
    void SetUp() override {
        list.setParmAddedHook([this](Parm& p) { added.emplace_back(p.name); });
        list.setParmRemovedHook([this](Parm& p) { removed.emplace_back(p.name); });
        mp = beginMultiparm(list, "light_contrib", "Contributions", 0, 1);
        addToggleParm(list, "light_contribenable#", "Component #", 1);
        list.add(Template(kTypeString, 1, "light_contribname#", "Component #", TrackedString("diffuse#")));
        list.endMultiparm();
        addToggleParm(list, "after", "After", 0);
        added.clear();
    }

    ParmsList list;
    // Taken once in SetUp and read after later insertions and removals, so the tests rely on its
    // template and parameter pointers staying valid while the list grows and shrinks.
    ParmHandle mp;
    std::vector<std::string> added;
    std::vector<std::string> removed;
};

TEST_F(LightContrib, CountCreatesInstancesInChildOrder) {
    ASSERT_TRUE(list.setInstanceCount(0, 2));
    EXPECT_EQ(checkedParmNames(list),
              (std::vector<std::string>{"light_contrib", "light_contribenable1", "light_contribname1",
                                        "light_contribenable2", "light_contribname2", "after"}));
    // childIndex runs on through the instances instead of restarting in each one: the second
    // instance's children have 2 and 3. With two children, (i + 1) / 2 gives instance numbers 1,
    // 1, 2, 2 for indexes 1 to 4. The label keeps its "#", unlike the name.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(at(list, i).label, "Component #");
        EXPECT_TRUE(at(list, i).isInstance);
        EXPECT_EQ(at(list, i).parent, 0);
        EXPECT_EQ(at(list, i).childIndex, i - 1);
        EXPECT_EQ(at(list, i).instanceNumber, (i + 1) / 2);
    }
    // The instance remembers the child's name with the "#" still in it, next to its own numbered
    // name.
    EXPECT_EQ(at(list, 2).instanceSource, "light_contribname#");
    EXPECT_EQ(list.parmAt(4)->strings, (TrackedVector<TrackedString>{"diffuse2"}));
    EXPECT_EQ(at(list, 4).stringDefaults, (TrackedVector<TrackedString>{"diffuse2"}));
    EXPECT_EQ(mp.tmpl->childCount, 4);
    EXPECT_EQ(mp.parm->values[0], 2.0);
    EXPECT_EQ(added, (std::vector<std::string>{"light_contribenable1", "light_contribname1",
                                               "light_contribenable2", "light_contribname2"}));
    // The parameter after the instances moved from index 1 to 5 but stays at the top level.
    EXPECT_EQ(at(list, 5).parent, -1);

    // A negative count is taken as 0 and still succeeds. Removal goes from the last instance to
    // the first, but within an instance the children go in child order.
    ASSERT_TRUE(list.setInstanceCount(0, -3));
    EXPECT_EQ(checkedParmNames(list), (std::vector<std::string>{"light_contrib", "after"}));
    EXPECT_EQ(mp.parm->values[0], 0.0);
    EXPECT_EQ(removed, (std::vector<std::string>{"light_contribenable2", "light_contribname2",
                                                 "light_contribenable1", "light_contribname1"}));
}

TEST_F(LightContrib, InsertingInFrontRenumbersLaterInstancesAndKeepsTheirValues) {
    ASSERT_TRUE(list.setInstanceCount(0, 2));
    // Raw pointers, to show later that the same Parm objects move to new indexes instead of being
    // rebuilt with copied values.
    Parm* oldFirst = list.parmAt(1);
    Parm* oldSecondName = list.parmAt(4);
    oldFirst->setNumeric(0, 0.0);
    oldSecondName->setString(0, "specular");
    added.clear();
    const uint64_t version = mp.parm->dirtyLink.version;

    // One new instance of two children pushes the old ones up by two, so index 1 becomes 3 and
    // index 4 becomes 6.
    ASSERT_TRUE(list.insertInstance(0, 1));
    // The added hook already sees the final numbered names, and it is not called for the instances
    // that merely moved.
    EXPECT_EQ(added, (std::vector<std::string>{"light_contribenable1", "light_contribname1"}));
    EXPECT_EQ(list.parmAt(3), oldFirst);
    EXPECT_EQ(oldFirst->name, "light_contribenable2");
    EXPECT_EQ(oldFirst->values[0], 0.0);
    EXPECT_EQ(list.parmAt(6), oldSecondName);
    EXPECT_EQ(oldSecondName->name, "light_contribname3");
    EXPECT_EQ(oldSecondName->strings[0], "specular");
    EXPECT_EQ(at(list, 6).instanceNumber, 3);
    EXPECT_EQ(at(list, 6).childIndex, 5);
    // The template's default follows the new number, while the value stored above stays
    // "specular".
    EXPECT_EQ(at(list, 6).stringDefaults[0], "diffuse3");
    EXPECT_EQ(list.parmAt(1)->values[0], 1.0) << "the new instance takes the child's defaults";
    EXPECT_EQ(list.parmAt(2)->strings[0], "diffuse1");
    EXPECT_EQ(mp.parm->values[0], 3.0);
    EXPECT_GT(mp.parm->dirtyLink.version, version);

    // Instance 2 is the former first one. Its parameters are reported under the numbers they had
    // when removed, and the old second instance drops back from index 6 to 4 and from number 3 to
    // 2.
    ASSERT_TRUE(list.removeInstance(0, 2));
    EXPECT_EQ(removed, (std::vector<std::string>{"light_contribenable2", "light_contribname2"}));
    EXPECT_EQ(list.parmAt(4), oldSecondName);
    EXPECT_EQ(oldSecondName->name, "light_contribname2");
    EXPECT_EQ(mp.parm->values[0], 2.0);
}

// With two instances, positions 1 to 3 are valid for inserting and 1 to 2 for removing. The
// multiparm and its four instance parameters fill indexes 0 to 4, so "after" is at 5 and 6 lies
// past the end. A refused call must leave the names, count, version and hooks untouched.
TEST_F(LightContrib, BadPositionsAndIndexesChangeNothing) {
    ASSERT_TRUE(list.setInstanceCount(0, 2));
    const std::vector<std::string> before = checkedParmNames(list);
    const uint64_t version = mp.parm->dirtyLink.version;
    added.clear();
    EXPECT_FALSE(list.insertInstance(0, 4));  // count + 2
    EXPECT_FALSE(list.insertInstance(0, 0));
    EXPECT_FALSE(list.removeInstance(0, 0));
    EXPECT_FALSE(list.removeInstance(0, 3));
    EXPECT_FALSE(list.insertInstance(5, 1));  // "after" is no multiparm
    EXPECT_FALSE(list.insertInstance(-1, 1));
    EXPECT_FALSE(list.removeInstance(6, 1));
    EXPECT_FALSE(list.setInstanceCount(5, 1));
    EXPECT_FALSE(list.setInstanceCount(6, 1));
    EXPECT_EQ(checkedParmNames(list), before);
    EXPECT_EQ(mp.parm->values[0], 2.0);
    EXPECT_EQ(mp.parm->dirtyLink.version, version);
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(removed.empty());
}

TEST_F(LightContrib, AppendingAtCountPlusOne) {
    ASSERT_TRUE(list.setInstanceCount(0, 1));
    // Position count + 1 is the one place past the last instance that is accepted. The new pair
    // lands at indexes 3 and 4, still in front of "after".
    ASSERT_TRUE(list.insertInstance(0, 2));
    EXPECT_EQ(at(list, 3).name, "light_contribenable2");
    EXPECT_EQ(at(list, 5).name, "after");
}

// The last argument of beginMultiparm is the number of the first instance and the one before it
// the starting count, so two instances exist as soon as endMultiparm returns.
TEST(MultiparmInstances, FirstInstanceZeroNumbersFromZero) {
    ParmsList list;
    beginMultiparm(list, "pts", "Points", 2, 0);
    addIntParm(list, "pt#", "Point", nullptr, 0);
    list.endMultiparm();
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(at(list, 1).name, "pt0");
    EXPECT_EQ(at(list, 2).name, "pt1");
    EXPECT_EQ(at(list, 2).instanceNumber, 1);
}

// Within a condition only names that contain "#" get the instance number; "mode" and the compared
// values stay as written. Index 4 is the second child of the second instance: 1 + 1 * 2 + 1.
TEST(MultiparmInstances, ConditionsNameTheirOwnInstance) {
    ParmsList list;
    beginMultiparm(list, "attribs", "Attributes", 2, 1);
    addToggleParm(list, "attribenabled#", "Enable", 1);
    addToggleParm(list, "attribname#", "Name", 0)
        .disableWhen("{ attribenabled# == 0 }")
        .hideWhen("{ mode == 1 } { attribenabled# == 2 }");
    list.endMultiparm();
    EXPECT_EQ(at(list, 4).disableWhen, "{ attribenabled2 == 0 }");
    EXPECT_EQ(at(list, 4).hideWhen, "{ mode == 1 } { attribenabled2 == 2 }");
    EXPECT_EQ(at(list, 2).disableWhen, "{ attribenabled1 == 0 }");
    ASSERT_TRUE(list.insertInstance(0, 1));
    EXPECT_EQ(at(list, 4).disableWhen, "{ attribenabled2 == 0 }") << "the old first instance is number 2 now";
    EXPECT_EQ(at(list, 6).disableWhen, "{ attribenabled3 == 0 }");
}

// Parents are absolute list indexes, so they must move with the templates they point to. Three
// instances of two children fill indexes 1 to 6; removing one moves everything behind them down by
// two, and the folder's parent goes from 8 to 6.
TEST(MultiparmInstances, RemovingShiftsTheParentsOfLaterTemplates) {
    ParmsList list;
    beginMultiparm(list, "items", "Items", 3, 1);
    addToggleParm(list, "a#", "A", 0);
    addToggleParm(list, "b#", "B", 0);
    list.endMultiparm();
    addFolderParm(list, "extra", "Extra", kFolderSimple);  // set 7, folder 8
    addToggleParm(list, "inside", "Inside", 0);            // 9
    list.endFolder();
    ASSERT_EQ(at(list, 9).parent, 8);

    ASSERT_TRUE(list.removeInstance(0, 1));
    ASSERT_EQ(at(list, 7).name, "inside");
    EXPECT_EQ(at(list, 7).parent, 6);
    EXPECT_EQ(at(list, 6).parent, 5);
    EXPECT_EQ(at(list, 5).parent, -1);
    EXPECT_EQ(at(list, 1).name, "a1");
    EXPECT_EQ(at(list, 1).childIndex, 0);

    // Two instances are left, so position 3 appends, and the shift by two is undone.
    ASSERT_TRUE(list.insertInstance(0, 3));
    EXPECT_EQ(at(list, 9).name, "inside");
    EXPECT_EQ(at(list, 9).parent, 8);
}

TEST(MultiparmInstances, WithoutChildTemplatesTheCountIsOnlyStored) {
    ParmsList list;
    const ParmHandle mp = beginMultiparm(list, "n", "N", 0, 1);
    list.endMultiparm();
    // There is nothing to repeat, so both calls fail. The version of 1 below shows that they did
    // not dirty the parameter either.
    EXPECT_FALSE(list.insertInstance(0, 1));
    EXPECT_FALSE(list.removeInstance(0, 1));

    ASSERT_TRUE(list.setInstanceCount(0, 4));
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(mp.parm->values[0], 4.0);
    const uint64_t version = mp.parm->dirtyLink.version;
    EXPECT_EQ(version, 1u);
    ASSERT_TRUE(list.setInstanceCount(0, 4));
    EXPECT_EQ(mp.parm->dirtyLink.version, version) << "the same count does not dirty";
    ASSERT_TRUE(list.setInstanceCount(0, -2));
    EXPECT_EQ(mp.parm->values[0], 0.0);
}

// Rows of instance defaults hold the numeric components of every child in
// child order: a float of 2, a type-11 set (1), a folder (none), a toggle.
TEST(MultiparmInstances, DefaultRowsFeedInstancesByPosition) {
    ParmsList list;
    const ParmHandle mp = beginMultiparm(list, "keys", "Keys", 0, 1);
    const double d[] = {0.5, 0.5};
    // This child supplies the first two numbers of a row, the radio set the third and the toggle
    // the fourth. Each instance therefore takes four templates but also four numbers, although the
    // folder has none.
    addFloatParm(list, "k#pos", "Position", d, 2);
    addFolderParm(list, "tab#", "Tab", kFolderRadio);  // children 1 (set) and 2 (folder)
    list.endFolder();
    addToggleParm(list, "k#on", "On", 1);
    list.endMultiparm();
    // Set while the count is still 0, so that the rows are in place when the instances are
    // created.
    mp.tmpl->instanceDefaults = {{1.0, 2.0, 3.0, 4.0}, {5.0, 6.0}};

    ASSERT_TRUE(list.setInstanceCount(0, 3));
    ASSERT_EQ(list.count(), 1 + 3 * 4);
    EXPECT_EQ(list.parmAt(1)->values, (TrackedVector<double>{1.0, 2.0}));
    EXPECT_EQ(list.parmAt(2)->values, (TrackedVector<double>{3.0})) << "the radio set takes one entry";
    EXPECT_EQ(list.parmAt(4)->values, (TrackedVector<double>{4.0}));
    EXPECT_EQ(at(list, 4).defaults, (TrackedVector<double>{4.0}));
    // A short row leaves the child's own defaults where it ends.
    EXPECT_EQ(list.parmAt(5)->values, (TrackedVector<double>{5.0, 6.0}));
    // The second row ended after the position, so the set falls back to its own 0 and the toggle
    // to its own 1.
    EXPECT_EQ(list.parmAt(6)->values, (TrackedVector<double>{0.0}));
    EXPECT_EQ(list.parmAt(8)->values, (TrackedVector<double>{1.0}));
    // No row: the child's defaults.
    EXPECT_EQ(list.parmAt(9)->values, (TrackedVector<double>{0.5, 0.5}));

    // Defaults follow positions: after removing instance 1, the old second
    // instance keeps its values but its template takes the first row.
    ASSERT_TRUE(list.removeInstance(0, 1));
    EXPECT_EQ(at(list, 1).defaults, (TrackedVector<double>{1.0, 2.0}));
    EXPECT_EQ(list.parmAt(1)->values, (TrackedVector<double>{5.0, 6.0}));
    // This was the third instance and had no row; as the second one it takes the second row.
    EXPECT_EQ(at(list, 5).defaults, (TrackedVector<double>{5.0, 6.0}));
}

TEST(MultiparmInstances, RenumberingTwiceChangesNothing) {
    ParmsList list;
    beginMultiparm(list, "m", "M", 2, 1);
    addFolderParm(list, "f#", "F", kFolderSimple);
    addToggleParm(list, "t#", "T", 0).disableWhen("{ t# == 1 }");
    list.endFolder();
    list.endMultiparm();
    // Holds copies, so the second pass cannot change what it is compared with.
    std::vector<Template> once;
    list.renumberInstances(0);
    for (int i = 0; i < list.count(); ++i) {
        once.push_back(at(list, i));
    }
    list.renumberInstances(0);
    for (int i = 0; i < list.count(); ++i) {
        EXPECT_EQ(at(list, i).name, once[i].name);
        EXPECT_EQ(at(list, i).parent, once[i].parent);
        EXPECT_EQ(at(list, i).childIndex, once[i].childIndex);
        EXPECT_EQ(at(list, i).disableWhen, once[i].disableWhen);
        EXPECT_EQ(at(list, i).defaults, once[i].defaults);
    }
    // Each instance is a folder set, its folder and a toggle, so the second one fills indexes 4 to
    // 6 and its toggle belongs to the folder at 5, not to the one at 2.
    EXPECT_EQ(once[6].name, "t2");
    EXPECT_EQ(once[6].parent, 5);
}

}  // namespace
}  // namespace zv::params
