/*
 * Compares the template that spareRampTemplate builds for a float and for a colour ramp with one
 * put together by hand. The comparison walks through the fields and then recurses into the
 * children, so the ramp and the parameters that describe one key are both covered.
 */
#include <gtest/gtest.h>

#include <string>

#include "session/spare_ramp.h"

namespace zv {
namespace {

using params::Template;

// Every field of two templates, children included.
void expectSameTemplate(const Template& a, const Template& b, const std::string& where) {
    // Traces stack up through the recursion, so a failure in a child shows a path such as
    // "colour/grad#c".
    SCOPED_TRACE(where);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.label, b.label);
    EXPECT_EQ(a.defaults, b.defaults);
    EXPECT_EQ(a.stringDefaults, b.stringDefaults);
    EXPECT_EQ(a.min, b.min);
    EXPECT_EQ(a.max, b.max);
    EXPECT_EQ(a.minStrict, b.minStrict);
    EXPECT_EQ(a.maxStrict, b.maxStrict);
    EXPECT_EQ(a.hasRange, b.hasRange);
    // A size mismatch ends this call, since the loop below indexes both menus by the length of the
    // first. The check on the children further down serves the same purpose.
    ASSERT_EQ(a.menu.size(), b.menu.size());
    for (size_t i = 0; i < a.menu.size(); ++i) {
        EXPECT_EQ(a.menu[i].value, b.menu[i].value);
        EXPECT_EQ(a.menu[i].token, b.menu[i].token);
        EXPECT_EQ(a.menu[i].label, b.menu[i].label);
    }
    EXPECT_EQ(a.hasMenu, b.hasMenu);
    EXPECT_EQ(a.parent, b.parent);
    EXPECT_EQ(a.childIndex, b.childIndex);
    EXPECT_EQ(a.childCount, b.childCount);
    EXPECT_EQ(a.folderKind, b.folderKind);
    EXPECT_EQ(a.joinNext, b.joinNext);
    EXPECT_EQ(a.labelNone, b.labelNone);
    EXPECT_EQ(a.fileKind, b.fileKind);
    EXPECT_EQ(a.isColor, b.isColor);
    EXPECT_EQ(a.disableWhen, b.disableWhen);
    EXPECT_EQ(a.hideWhen, b.hideWhen);
    EXPECT_EQ(a.invisible, b.invisible);
    EXPECT_EQ(a.firstInstance, b.firstInstance);
    EXPECT_EQ(a.instanceNumber, b.instanceNumber);
    EXPECT_EQ(a.isInstance, b.isInstance);
    EXPECT_EQ(a.instanceSource, b.instanceSource);
    EXPECT_EQ(a.rampKind, b.rampKind);
    EXPECT_EQ(a.instanceDefaults, b.instanceDefaults);
    EXPECT_EQ(a.spare, b.spare);
    EXPECT_EQ(a.tags, b.tags);
    ASSERT_EQ(a.children.size(), b.children.size());
    for (size_t i = 0; i < a.children.size(); ++i) {
        expectSameTemplate(a.children[i], b.children[i], where + "/" + std::string(a.children[i].name));
    }
}

// The spare ramp as saved documents have always described it.
Template reference(const char* name, bool color) {
    const std::string n(name);
    // The default of 2 is the number of keys a new ramp starts with, and it matches the two rows
    // of instanceDefaults below.
    Template ramp(params::kTypeMultiparm, 1, name, "Label", TrackedVector<double>{2.0});
    ramp.rampKind = color ? 1 : 0;
    // One row per key, holding the values of the children in order. A float key has position,
    // value and interpolation, so {1, 1, 1} is position 1, value 1, linear. A colour key has three
    // numbers for the colour, which makes five: {0, 0, 0, 0, 1} is black at position 0, linear.
    ramp.instanceDefaults = color ? TrackedVector<TrackedVector<double>>{{0, 0, 0, 0, 1}, {1, 1, 1, 1, 1}}
                                  : TrackedVector<TrackedVector<double>>{{0, 0, 1}, {1, 1, 1}};
    // Position gets strict limits at both ends, while the value or colour uses the same 0 to 1
    // range without them.
    const params::Range clamped{0.0, 1.0, 1, 1};
    const params::Range slider{0.0, 1.0, 0, 0};
    const params::MenuItems menu{{0, "constant", "Constant"},       {1, "linear", "Linear"},
                                 {2, "catmull-rom", "Catmull-Rom"}, {3, "monotonecubic", "Monotone Cubic"},
                                 {4, "bezier", "Bezier"},           {5, "bspline", "B-Spline"},
                                 {6, "hermite", "Hermite"}};
    // The # stands where the key number goes, so for a ramp called grad the second key's position
    // is grad2pos. The order of the children has to match the order of the values in
    // instanceDefaults.
    ramp.children.push_back(
        Template(params::kTypeFloat, 1, (n + "#pos").c_str(), "Position", {0.0}, &clamped));
    if (color) {
        ramp.children.push_back(
            Template(params::kTypeFloat, 3, (n + "#c").c_str(), "Color", {0.0, 0.0, 0.0}, &slider));
        ramp.children.back().isColor = true;
    } else {
        ramp.children.push_back(
            Template(params::kTypeFloat, 1, (n + "#value").c_str(), "Value", {0.0}, &slider));
    }
    ramp.children.push_back(
        Template(params::kTypeMenu, 1, (n + "#interp").c_str(), "Interpolation", {1.0}, nullptr, &menu));
    // Children are numbered by their place in the list, set once they are all in because the
    // constructor calls above do not take an index.
    for (size_t i = 0; i < ramp.children.size(); ++i) {
        ramp.children[i].childIndex = static_cast<int32_t>(i);
    }
    return ramp;
}

TEST(SpareRampTest, FloatAndColourRampsMatchTheSavedFormFieldByField) {
    // Both kinds are built with the same name and label, so they differ only in what the colour
    // flag changes.
    for (const bool color : {false, true}) {
        expectSameTemplate(spareRampTemplate("grad", "Label", color), reference("grad", color),
                           color ? "colour" : "float");
    }
}

}  // namespace
}  // namespace zv
