/*
 * Builds small lists through the builder helpers and compares the resulting parameters with the
 * templates they came from. The tests cover how defaults and ranges are carried over, how indexes
 * and names are looked up, and when the hooks run. Each test has its own list, and a hook is set
 * before the parameters it is meant to see are added.
 */
#include "nodes/params/parms_list.h"

#include <gtest/gtest.h>

#include "nodes/params/builders.h"

namespace zv::params {
namespace {

TEST(ParmsList, ParametersAreMadeFromTheirTemplates) {
    ParmsList list;
    const double defaults[] = {1.0, 2.0, 3.0};
    // The strict upper limit of 2.5 lies below the third default, so a stored 3.0 shows that
    // creation does not clamp.
    addFloatParm(list, "t", "Translate", defaults, 3).setRange(0.0, 2.5, 0, 1);
    // One default string serves a parameter of size 2, so it is repeated to fill both components.
    list.add(Template(kTypeString, 2, "s", "Text", TrackedString("hi")));
    ASSERT_EQ(list.count(), 2);
    const Parm& f = *list.parmAt(0);
    EXPECT_EQ(f.name, "t");
    EXPECT_EQ(f.label, "Translate");
    EXPECT_EQ(f.size, 3);
    EXPECT_EQ(f.values, (TrackedVector<double>{1.0, 2.0, 3.0})) << "defaults are stored unclamped";
    EXPECT_EQ(f.channelSlots, (TrackedVector<ch::Channel*>{nullptr, nullptr, nullptr}));
    EXPECT_EQ(f.manager, nullptr);
    EXPECT_EQ(f.occupiedSlots.load(), 0);
    EXPECT_TRUE(f.strings.empty());
    EXPECT_EQ(f.dirtyLink.version.load(), 0u);
    EXPECT_FALSE(f.dirtyLink.dirty);
    const Parm& s = *list.parmAt(1);
    EXPECT_EQ(s.strings, (TrackedVector<TrackedString>{"hi", "hi"}));
    EXPECT_TRUE(s.values.empty());
    EXPECT_EQ(s.channelSlots.size(), 2u);
}

TEST(ParmsList, RangeOnlyCopiedWhenTemplateHasOne) {
    Template t(kTypeFloat, 1, "f", "F", TrackedVector<double>{});
    // Assigning the limits directly leaves the template without its range flag, so the parameter
    // keeps 0.0 and 0 instead of taking these values.
    t.min = 1.0;
    t.max = 2.0;
    t.minStrict = 1;
    ParmsList list;
    const Parm& p = *list.add(std::move(t)).parm;
    EXPECT_FALSE(p.hasRange);
    EXPECT_EQ(p.min, 0.0);
    EXPECT_EQ(p.minStrict, 0);
}

TEST(ParmsList, OutOfRangeIndexesGiveNull) {
    ParmsList list;
    addToggleParm(list, "t", "T", 0);
    EXPECT_EQ(list.parmAt(-1), nullptr);
    EXPECT_EQ(list.parmAt(1), nullptr);
    EXPECT_EQ(list.templateAt(1), nullptr);
    EXPECT_NE(list.templateAt(0), nullptr);
}

TEST(ParmsList, AddedHookSeesEveryNewParameterInOrder) {
    ParmsList list;
    std::vector<Parm*> seen;
    list.setParmAddedHook([&](Parm& p) { seen.push_back(&p); });
    addToggleParm(list, "a", "", 0);
    // A folder brings its folder set along, so these three calls make four parameters: a, the set,
    // f and s.
    addFolderParm(list, "f", "F", kFolderTabs);
    addSeparatorParm(list, "s");
    ASSERT_EQ(seen.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(seen[i], list.parmAt(i));
    }
}

TEST(ParmsList, HandlesStayValidWhileTheListGrows) {
    ParmsList list;
    // The handle holds plain pointers to the template and the parameter, so growth must not move
    // either object.
    const ParmHandle first = addToggleParm(list, "first", "", 1);
    for (int i = 0; i < 200; ++i) {
        addToggleParm(list, "more", "", 0);
    }
    EXPECT_EQ(first.tmpl, list.templateAt(0));
    EXPECT_EQ(first.parm, list.parmAt(0));
    EXPECT_EQ(first.parm->name, "first");
}

TEST(ParmsList, FindParmMatchesWholeNameAndPrefersLowerIndex) {
    ParmsList list;
    addToggleParm(list, "group", "", 0);
    addToggleParm(list, "dup", "", 0);
    addToggleParm(list, "dup", "", 1);
    EXPECT_EQ(list.findParm("dup"), list.parmAt(1));
    EXPECT_EQ(list.findParm("group"), list.parmAt(0));
    // A prefix, a longer name and another letter case all miss. Empty text misses too, because no
    // parameter here has an empty name.
    EXPECT_EQ(list.findParm("grou"), nullptr);
    EXPECT_EQ(list.findParm("groups"), nullptr);
    EXPECT_EQ(list.findParm("Group"), nullptr);
    EXPECT_EQ(list.findParm(""), nullptr);
    EXPECT_EQ(list.findParm(nullptr), nullptr);
}

TEST(ParmsList, DestroyingTheListCallsNoHook) {
    // The counters are declared outside the block so that they outlive the list and can be read
    // after its destructor has run.
    int removed = 0;
    int added = 0;
    {
        ParmsList list;
        list.setParmAddedHook([&](Parm&) { ++added; });
        list.setParmRemovedHook([&](Parm&) { ++removed; });
        addToggleParm(list, "a", "", 0);
        addToggleParm(list, "b", "", 0);
    }
    EXPECT_EQ(added, 2);
    EXPECT_EQ(removed, 0);
}

TEST(ParmsList, EmptyNameIsFoundByEmptyText) {
    ParmsList list;
    // A null name is stored as an empty one, which empty text then matches.
    addSeparatorParm(list, nullptr);
    EXPECT_EQ(list.findParm(""), list.parmAt(0));
}

}  // namespace
}  // namespace zv::params
