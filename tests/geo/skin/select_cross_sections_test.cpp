/*
 * Checks how cross sections are chosen, first by listing the members of an ElementGroup directly
 * and then by running selectCrossSections on group patterns. The listing follows insertion order
 * for an ordered group and ascending order for an unordered one. The pattern test turns text into
 * a selection and then into the same kind of list.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/element_selection_scratch.h"
#include "core/strings_table.h"
#include "geo/curve/curve_test_geometry.h"
#include "geo/skin/select_cross_sections.h"

namespace zv::geo::skin {
namespace {

std::vector<int32_t> members(ElementGroup& group) {
    // The list starts with a stale 99, so a match proves that listMembers replaces the old
    // contents instead of appending.
    TrackedVector<int32_t> out = {99};
    listMembers(group, out);
    return {out.begin(), out.end()};
}

TEST(SkinSelection, AnOrderedGroupListsItsOrder) {
    StringsTable strings;
    ElementGroup group(&strings, {}, AttributeOwner::Primitive, 3000, true, false);
    for (const int64_t e : {2500, 7, 1024, 3}) {
        group.add(e);
    }
    // Taking out a middle element must leave the others in the order in which they were added.
    group.remove(1024);
    EXPECT_EQ(members(group), (std::vector<int32_t>{2500, 7, 3}));
}

TEST(SkinSelection, AnUnorderedGroupListsAscendingOverEveryKindOfPage) {
    StringsTable strings;
    ElementGroup group(&strings, {}, AttributeOwner::Primitive, 4000, false, false);
    // Page 0 all set, page 1 clear, page 2 mixed, page 3 partly set.
    group.setRange(0, 1024, true);
    for (const int64_t e : {2100, 2048, 3000}) {
        group.add(e);
    }
    // Page 3 begins at 3072 and the group ends at 4000, so these ten members sit at the end of a
    // page of only 928 elements.
    group.setRange(3990, 4000, true);
    std::vector<int32_t> expected;
    for (int32_t e = 0; e < 1024; ++e) {
        expected.push_back(e);
    }
    for (const int32_t e : {2048, 2100, 3000}) {
        expected.push_back(e);
    }
    for (int32_t e = 3990; e < 4000; ++e) {
        expected.push_back(e);
    }
    EXPECT_EQ(members(group), expected);
}

TEST(SkinSelection, PatternsChooseAmongThePrimitives) {
    StringsTable strings;
    Detail d(&strings);
    std::vector<curve_test::Prim> prims;
    for (int i = 0; i < 6; ++i) {
        prims.push_back({0, false, {0, 1}});
    }
    curve_test::build(d, curve_test::pointsOnX(2), prims);
    // The selection starts at size 0 and is shared by all cases, as is out, so nothing of one
    // pattern may show in the next: "9" names no primitive among 0 to 5 and must give an empty
    // list after "0-5 ^3" gave five.
    ElementGroup selection(&strings, {}, AttributeOwner::Primitive, 0, false, false);
    PatternScratch scratch;
    TrackedString error;
    TrackedVector<int32_t> out;
    const struct {
        const char* pattern;
        std::vector<int32_t> chosen;
    } cases[] = {{"", {0, 1, 2, 3, 4, 5}}, {"4 1 2", {1, 2, 4}}, {"0-5 ^3", {0, 1, 2, 4, 5}}, {"9", {}}};
    for (const auto& c : cases) {
        ASSERT_TRUE(selectCrossSections(d, c.pattern, selection, scratch, error, out)) << c.pattern;
        EXPECT_EQ(std::vector<int32_t>(out.begin(), out.end()), c.chosen) << c.pattern;
    }
    EXPECT_FALSE(selectCrossSections(d, "@x", selection, scratch, error, out));
    EXPECT_EQ(error, "Unsupported group pattern: @x");
}

}  // namespace
}  // namespace zv::geo::skin
