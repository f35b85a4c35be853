/*
 * Checks the functions that build parameters, each of which appends a template and a matching
 * parameter to a list and returns a handle pointing at both. A table runs the basic kinds through
 * one shared check of type, size and default values. The remaining tests cover what the table
 * leaves out: menu items, null texts, conditions, ranges, ready-made parameter groups and the
 * flags that lay out a row. Handle calls can be chained, and the chain also has to work on an
 * empty handle, which is what a failed build returns.
 */
#include "nodes/params/builders.h"

#include <gtest/gtest.h>

namespace zv::params {
namespace {

// One builder call with the expected result. The same defaults are compared with the template's
// defaults and with the parameter's current values, since a new parameter starts at its defaults.
struct BuiltCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture; the arrays they use
    // therefore live at namespace scope.
    ParmHandle (*build)(ParmsList&);
    int32_t type;
    int32_t templateSize;
    int32_t components;
    TrackedVector<double> defaults;
};

class Builder : public testing::TestWithParam<BuiltCase> {};

TEST_P(Builder, AddsTemplateAndParameter) {
    const BuiltCase& c = GetParam();
    ParmsList list;
    const ParmHandle h = c.build(list);
    // Stops here on an empty handle, because the checks below dereference both of its pointers.
    ASSERT_FALSE(h.empty());
    ASSERT_EQ(list.count(), 1);
    // Compares addresses: the handle must refer to the list's own entries, so that later changes
    // through it reach the list.
    EXPECT_EQ(h.tmpl, list.templateAt(0));
    EXPECT_EQ(h.parm, list.parmAt(0));
    EXPECT_EQ(h.tmpl->type, c.type);
    EXPECT_EQ(h.tmpl->size, c.templateSize);
    EXPECT_EQ(h.tmpl->defaults, c.defaults);
    EXPECT_EQ(h.parm->type, c.type);
    EXPECT_EQ(h.parm->size, c.components);
    EXPECT_EQ(h.parm->values, c.defaults);
}

const int kInts[] = {4, -2, 9};
const double kFloats[] = {0.25, 1.5};
// The values 7 and 2 differ from the positions 0 and 1, so a test can tell whether a menu default
// is stored as an item's value or as its index.
const MenuItem kItems[] = {{7, "seven", "Seven"}, {2, "two", "Two"}};

// The rows also fix the edge cases. A toggle given 5 stores 1. A count of 0 still yields one
// component holding 0, even when an array is passed, and a null array with a count of 2 yields two
// zeros. A menu default of -1 selects the first item and stores its value, 7. Separators and
// labels have no components and no values.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Builder,
    testing::Values(
        BuiltCase{"ToggleOn", [](ParmsList& l) { return addToggleParm(l, "t", "T", 5); }, 3, 1, 1, {1}},
        BuiltCase{"ToggleOff", [](ParmsList& l) { return addToggleParm(l, "t", "T", 0); }, 3, 1, 1, {0}},
        BuiltCase{
            "Ints", [](ParmsList& l) { return addIntParm(l, "i", "I", kInts, 3); }, 0, 3, 3, {4, -2, 9}},
        BuiltCase{"NoInts", [](ParmsList& l) { return addIntParm(l, "i", "I", nullptr, 0); }, 0, 1, 1, {0}},
        BuiltCase{"NullIntsGiveZeros",
                  [](ParmsList& l) { return addIntParm(l, "i", "I", nullptr, 2); },
                  0,
                  2,
                  2,
                  {0, 0}},
        BuiltCase{"NullFloatsGiveZeros",
                  [](ParmsList& l) { return addFloatParm(l, "f", "F", nullptr, 3); },
                  1,
                  3,
                  3,
                  {0, 0, 0}},
        BuiltCase{"Floats",
                  [](ParmsList& l) { return addFloatParm(l, "f", "F", kFloats, 2); },
                  1,
                  2,
                  2,
                  {0.25, 1.5}},
        BuiltCase{
            "NoFloats", [](ParmsList& l) { return addFloatParm(l, "f", "F", kFloats, 0); }, 1, 1, 1, {0}},
        BuiltCase{"OneInt", [](ParmsList& l) { return addIntParm(l, "i", "I", 6); }, 0, 1, 1, {6}},
        BuiltCase{"OneFloat", [](ParmsList& l) { return addFloatParm(l, "f", "F", 0.5); }, 1, 1, 1, {0.5}},
        BuiltCase{"FloatList",
                  [](ParmsList& l) {
                      // The braced list brings its own length, so three values give three
                      // components without a separate count.
                      return addFloatParm(l, "f", "F", {1, 2, 3});
                  },
                  1,
                  3,
                  3,
                  {1, 2, 3}},
        BuiltCase{"RowToggle", [](ParmsList& l) { return addRowToggle(l, "t", "T", 1); }, 3, 1, 1, {1}},
        BuiltCase{"MenuGivenDefault",
                  [](ParmsList& l) { return addMenuParm(l, "m", "M", kItems, 2, 2); },
                  4,
                  1,
                  1,
                  {2}},
        BuiltCase{"MenuFirstItem",
                  [](ParmsList& l) { return addMenuParm(l, "m", "M", kItems, 2, -1); },
                  4,
                  1,
                  1,
                  {7}},
        BuiltCase{"Button", [](ParmsList& l) { return addButtonParm(l, "b", "B"); }, 9, 1, 1, {0}},
        BuiltCase{"Separator", [](ParmsList& l) { return addSeparatorParm(l, "sep"); }, 7, 0, 0, {}},
        BuiltCase{"Label", [](ParmsList& l) { return addLabelParm(l, "lab", "Text"); }, 8, 0, 0, {}}),
    [](const testing::TestParamInfo<BuiltCase>& info) { return info.param.name; });

// The items must be present on both the template and the parameter, in the order given.
TEST(Builders, MenuCarriesItemsOnTemplateAndParameter) {
    ParmsList list;
    const ParmHandle h = addMenuParm(list, "m", "M", kItems, 2, 0);
    EXPECT_TRUE(h.tmpl->hasMenu);
    EXPECT_TRUE(h.parm->hasMenu);
    ASSERT_EQ(h.parm->menu.size(), 2u);
    EXPECT_EQ(h.parm->menu[0].token, "seven");
    EXPECT_EQ(h.parm->menu[1].label, "Two");
}

// A menu with a zero count, or with a null array despite a count of 3, is refused: the list stays
// as it was and the handle is empty.
TEST(Builders, MenuWithoutItemsAddsNothing) {
    ParmsList list;
    ParmHandle h = addMenuParm(list, "m", "M", kItems, 0, 0);
    EXPECT_TRUE(h.empty());
    EXPECT_EQ(h.parm, nullptr);
    // Chaining on the empty handle must do nothing, so callers can set conditions and ranges
    // without testing the result first.
    h.disableWhen("{ a == 1 }").hideWhen("{ b == 1 }").setRange(0, 1, 1, 1);
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(addMenuParm(list, "m", "M", nullptr, 3, 0).empty());
    EXPECT_EQ(list.count(), 0);
}

// Null names and labels are accepted and stored as empty text, on the template as well as on the
// parameter.
TEST(Builders, NullTextsBecomeEmpty) {
    ParmsList list;
    const ParmHandle t = addToggleParm(list, nullptr, nullptr, 1);
    const ParmHandle l = addLabelParm(list, nullptr, nullptr);
    EXPECT_EQ(t.tmpl->name, "");
    EXPECT_EQ(t.parm->label, "");
    EXPECT_EQ(l.tmpl->label, "");
}

// The text shown by a label is kept as its label and not as a string value, which is why the size
// is 0.
TEST(Builders, LabelTextIsTheLabel) {
    ParmsList list;
    const ParmHandle h = addLabelParm(list, "note", "Read me");
    EXPECT_EQ(h.tmpl->label, "Read me");
    EXPECT_EQ(h.parm->label, "Read me");
    EXPECT_EQ(h.tmpl->size, 0);
}

// Conditions are kept word for word on the template; nothing is evaluated when they are set.
TEST(Builders, ConditionsAreStoredAsText) {
    ParmsList list;
    ParmHandle h = addToggleParm(list, "t", "T", 0);
    h.disableWhen("{ hasinput(0) == 0 }").hideWhen(nullptr);
    EXPECT_EQ(h.tmpl->disableWhen, "{ hasinput(0) == 0 }");
    EXPECT_EQ(h.tmpl->hideWhen, "");
    // Passing null replaces the earlier condition with empty text instead of leaving it in place.
    h.disableWhen(nullptr);
    EXPECT_EQ(h.tmpl->disableWhen, "");
}

// The last two arguments say whether each bound is strict. Here the minimum is strict and the
// maximum is not.
TEST(Builders, SetRangeWritesTemplateAndParameter) {
    ParmsList list;
    ParmHandle h = addFloatParm(list, "f", "F", kFloats, 1);
    h.setRange(-2.0, 3.0, 1, 0);
    EXPECT_TRUE(h.tmpl->hasRange);
    EXPECT_EQ(h.tmpl->min, -2.0);
    EXPECT_EQ(h.tmpl->maxStrict, 0);
    EXPECT_TRUE(h.parm->hasRange);
    EXPECT_EQ(h.parm->max, 3.0);
    EXPECT_EQ(h.parm->minStrict, 1);
    // Writing -10 is clamped to the strict minimum of -2, while 10 passes the maximum of 3
    // unchanged because that bound is not strict.
    h.parm->setNumeric(0, -10.0);
    EXPECT_EQ(h.parm->evalNumeric(0), -2.0);
    h.parm->setNumeric(0, 10.0);
    EXPECT_EQ(h.parm->evalNumeric(0), 10.0);
}

// Adds a group name and a group type menu in that order, and both receive the same disable
// condition.
TEST(Builders, GroupParms) {
    ParmsList list;
    addGroupParms(list, "{ hasinput(0) == 0 }");
    ASSERT_EQ(list.count(), 2);
    const Template& group = *list.templateAt(0);
    EXPECT_EQ(group.type, kTypeString);
    EXPECT_EQ(group.name, "group");
    EXPECT_EQ(group.label, "Group");
    EXPECT_EQ(group.size, 1);
    EXPECT_EQ(group.stringDefault(0), "");
    EXPECT_EQ(group.disableWhen, "{ hasinput(0) == 0 }");
    const Template& type = *list.templateAt(1);
    EXPECT_EQ(type.type, kTypeMenu);
    EXPECT_EQ(type.name, "grouptype");
    EXPECT_EQ(type.label, "Group Type");
    EXPECT_EQ(type.disableWhen, "{ hasinput(0) == 0 }");
    ASSERT_EQ(type.menu.size(), 5u);
    // The order is part of the contract, because each item's value equals its position; moving an
    // item would change what a stored number selects.
    const char* tokens[] = {"guess", "vertices", "edges", "points", "prims"};
    const char* labels[] = {"Guess from Group", "Vertices", "Edges", "Points", "Primitives"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(type.menu[i].value, i);
        EXPECT_EQ(type.menu[i].token, tokens[i]);
        EXPECT_EQ(type.menu[i].label, labels[i]);
    }
    // The default 0 is the value of the first item, guess.
    EXPECT_EQ(list.parmAt(1)->evalNumeric(0), 0.0);
}

// Selecting starts switched on and the script starts empty.
TEST(Builders, PickingParms) {
    ParmsList list;
    addPickingParms(list);
    ASSERT_EQ(list.count(), 2);
    const Template& picking = *list.templateAt(0);
    EXPECT_EQ(picking.type, kTypeToggle);
    EXPECT_EQ(picking.name, "picking");
    EXPECT_EQ(picking.label, "Viewport Selecting Enabled");
    EXPECT_EQ(list.parmAt(0)->evalNumeric(0), 1.0);
    const Template& script = *list.templateAt(1);
    EXPECT_EQ(script.type, kTypeString);
    EXPECT_EQ(script.name, "pickscript");
    EXPECT_EQ(script.label, "Select Script");
    EXPECT_EQ(script.fileKind, 1);
    EXPECT_EQ(list.parmAt(1)->getString(0), "");
}

// The single string and toggle builders add one entry each, while addToggledString adds two, a
// toggle followed by its string. That gives strings at 0 to 2, toggles at 3 and 4, and the toggled
// string at 5.
TEST(Builders, StringsRowTogglesAndToggledStrings) {
    ParmsList list;
    addStringParm(list, "path", "Path", "a b");
    addStringParm(list, "empty", "Empty");
    addStringParm(list, "null", "Null", nullptr);
    addRowToggle(list, "use", "Use", 0);
    const ParmHandle name = addToggledString(list, "usename", "Use Name", 1, "name", "Name", "n");
    ASSERT_EQ(list.count(), 6);
    EXPECT_EQ(list.templateAt(0)->type, kTypeString);
    EXPECT_EQ(list.parmAt(0)->getString(0), "a b");
    EXPECT_EQ(list.parmAt(1)->getString(0), "");
    EXPECT_EQ(list.parmAt(2)->getString(0), "");
    // Both ways of making a row toggle must join it to the next entry and hide its label, although
    // the label text itself is still stored.
    for (int32_t i : {3, 4}) {
        EXPECT_EQ(list.templateAt(i)->type, kTypeToggle) << i;
        EXPECT_TRUE(list.templateAt(i)->joinNext) << i;
        EXPECT_TRUE(list.templateAt(i)->labelNone) << i;
    }
    EXPECT_EQ(list.templateAt(4)->label, "Use Name");
    EXPECT_EQ(list.parmAt(4)->values[0], 1);
    // The returned handle is the string, not the toggle, so further chained calls apply to the
    // string.
    EXPECT_EQ(name.tmpl, list.templateAt(5));
    EXPECT_EQ(name.tmpl->disableWhen, "{ usename == 0 }");
    EXPECT_FALSE(name.tmpl->joinNext);
    EXPECT_EQ(list.parmAt(5)->getString(0), "n");
    // The condition is built from the toggle's name. With usename at 1 it is false and the string
    // stays enabled; setting the toggle to 0 makes it true.
    EXPECT_FALSE(list.evalCondition(name.tmpl->disableWhen));
    list.parmAt(4)->setNumeric(0, 0);
    EXPECT_TRUE(list.evalCondition(name.tmpl->disableWhen));
}

// joinNext and hideLabel set separate flags, so joining alone must leave the label visible.
TEST(Builders, RowFlagsOnHandlesAndTheEmptyHandle) {
    ParmsList list;
    ParmHandle h = addFloatParm(list, "f", "F", 1.0).joinNext();
    EXPECT_TRUE(h.tmpl->joinNext);
    EXPECT_FALSE(h.tmpl->labelNone);
    h.hideLabel();
    EXPECT_TRUE(h.tmpl->labelNone);
    ParmHandle none;
    // Each call on an empty handle hands back a handle that is still empty, so the chain runs to
    // its end.
    EXPECT_TRUE(none.joinNext().hideLabel().empty());
}

}  // namespace
}  // namespace zv::params
