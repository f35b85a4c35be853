/*
 * Checks what a Template holds after construction and after setTag. The tests build templates on
 * their own, without a parameter list, and read the fields back directly. They cover the defaults,
 * the fitting of default values to the component count, null texts, the optional range and menu,
 * and the replacing of tags.
 */
#include "nodes/params/template.h"

#include <gtest/gtest.h>

namespace zv::params {
namespace {

TEST(Template, FreshTemplateHasDocumentedDefaults) {
    const Template t;
    EXPECT_EQ(t.parent, -1);
    EXPECT_EQ(t.firstInstance, 1);
    EXPECT_EQ(t.rampKind, -1);
    // Only a default-constructed template has size 0; the constructors that take a size raise
    // anything below 1 to 1.
    EXPECT_EQ(t.size, 0);
    EXPECT_FALSE(t.hasRange);
    EXPECT_FALSE(t.hasMenu);
    EXPECT_TRUE(t.name.empty());
    EXPECT_TRUE(t.tags.empty());
}

struct NumericCase {
    // Becomes the suffix of the generated test name, so it must be unique in the suite and hold
    // only letters and digits.
    const char* name;
    int32_t size;
    TrackedVector<double> given;
    int32_t expectedSize;
    TrackedVector<double> expectedDefaults;
};

class NumericTemplate : public testing::TestWithParam<NumericCase> {};

TEST_P(NumericTemplate, DefaultsFollowTheComponentCount) {
    const NumericCase& c = GetParam();
    const Template t(kTypeFloat, c.size, "n", "L", c.given);
    EXPECT_EQ(t.size, c.expectedSize);
    EXPECT_EQ(t.defaults, c.expectedDefaults);
}

// The size is settled first and the values are then cut or padded to it. Size 3 with {5} gives {5,
// 0, 0}, while size -4 becomes 1, so {7, 8} keeps just the 7.
INSTANTIATE_TEST_SUITE_P(Sizes, NumericTemplate,
                         testing::Values(NumericCase{"ExtraDropped", 2, {1, 2, 3}, 2, {1, 2}},
                                         NumericCase{"MissingZero", 3, {5}, 3, {5, 0, 0}},
                                         NumericCase{"ZeroSizeBecomesOne", 0, {}, 1, {0}},
                                         NumericCase{"NegativeSizeBecomesOne", -4, {7, 8}, 1, {7}}),
                         [](const testing::TestParamInfo<NumericCase>& info) { return info.param.name; });

TEST(Template, NullTextsBecomeEmpty) {
    const Template numeric(kTypeInt, 1, nullptr, nullptr, TrackedVector<double>{});
    EXPECT_EQ(numeric.name, "");
    EXPECT_EQ(numeric.label, "");
    const Template text(kTypeString, 1, nullptr, nullptr, TrackedString("x"));
    EXPECT_EQ(text.name, "");
    EXPECT_EQ(text.label, "");
}

TEST(Template, RangeAndMenuAreCopiedAndFlagged) {
    const Range range{-1.0, 4.0, 1, 0};
    const MenuItems menu{{3, "a", "A"}, {5, "b", "B"}};
    // Range and menu are passed as optional pointers, and the flags record whether each was given.
    // Without them, as in plain below, both flags stay false.
    const Template t(kTypeMenu, 1, "m", "M", TrackedVector<double>{3}, &range, &menu);
    EXPECT_TRUE(t.hasRange);
    EXPECT_EQ(t.min, -1.0);
    EXPECT_EQ(t.max, 4.0);
    EXPECT_EQ(t.minStrict, 1);
    EXPECT_EQ(t.maxStrict, 0);
    EXPECT_TRUE(t.hasMenu);
    ASSERT_EQ(t.menu.size(), 2u);
    EXPECT_EQ(t.menu[1].value, 5);
    EXPECT_EQ(t.menu[1].token, "b");

    const Template plain(kTypeFloat, 1, "f", "F", TrackedVector<double>{});
    EXPECT_FALSE(plain.hasRange);
    EXPECT_FALSE(plain.hasMenu);
}

TEST(Template, StringTemplateCopiesDefaultPerComponent) {
    const Template t(kTypeString, 3, "s", "S", TrackedString("abc"));
    EXPECT_EQ(t.size, 3);
    EXPECT_EQ(t.stringDefaults, (TrackedVector<TrackedString>{"abc", "abc", "abc"}));
    EXPECT_EQ(t.stringDefault(2), "abc");
    // An index outside the components yields an empty string rather than reading past the array,
    // for 3 as well as for -1.
    EXPECT_EQ(t.stringDefault(3), "");
    EXPECT_EQ(t.stringDefault(-1), "");
    // Size 0 is raised to 1 here too, and one default is stored even though its text is empty.
    const Template none(kTypeString, 0, "s", "S", TrackedString());
    EXPECT_EQ(none.size, 1);
    EXPECT_EQ(none.stringDefaults.size(), 1u);
}

TEST(Template, SetTagReplacesInPlaceOrAppends) {
    Template t;
    t.setTag("editor", "1");
    t.setTag("editorlines", "8-30");
    t.setTag("editor", "0");
    // "edit" is a prefix of both earlier keys but gets an entry of its own, so keys are compared
    // whole. The second "editor" value replaced the first without moving it.
    t.setTag("edit", "x");
    using Tags = TrackedVector<std::pair<TrackedString, TrackedString>>;
    EXPECT_EQ(t.tags, (Tags{{"editor", "0"}, {"editorlines", "8-30"}, {"edit", "x"}}));
}

}  // namespace
}  // namespace zv::params
