/*
 * Checks that prepareUvPages gives a float or double attribute pages that no other attribute
 * shares, so that writing them cannot change another copy. The cases start from pages holding one
 * constant, from pages shared with a copied attribute, and from inputs that must stay as they are.
 * Slot reference counts show who holds a page, and the data id shows whether the attribute
 * changed.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/detail.h"
#include "core/page_slot.h"
#include "core/strings_table.h"
#include "geo/sweep/uv_pages.h"

namespace zv::geo::sweep {
namespace {

// With 1024 elements to a page this makes two full pages and a partly filled third: (3000 + 1023)
// >> 10 = 3.
constexpr int64_t kCount = 3000;

bool everyPagePrivate(const PageAttribute<float>& values) {
    const int64_t pages = (values.size() + kPageMask) >> kPageShift;
    for (int64_t p = 0; p < pages; ++p) {
        const PageSlot& s = values.slot(p);
        // The constant test comes first, so the count is not read for a slot that stands for a
        // constant.
        if (isConstantSlot(s) || slotCount(s)->load() != 1) {
            return false;
        }
    }
    return true;
}

TEST(UvPagesTest, ConstantPagesBecomePrivateHoldingTheConstant) {
    StringsTable strings;
    Detail d(&strings);
    d.setPointCount(kCount);
    const double defaults[] = {0.25, 0.5, 0};
    Attribute* uv = d.addAttribute(AttributeOwner::Point, "uv", Storage::Float, 3, 13, defaults);
    auto& values = std::get<PageAttribute<float>>(uv->values);
    const int64_t before = uv->dataId();
    prepareUvPages(uv, kCount);
    EXPECT_TRUE(everyPagePrivate(values));
    EXPECT_NE(uv->dataId(), before);
    for (const int64_t e : {int64_t{0}, int64_t{1500}, kCount - 1}) {
        EXPECT_EQ(values.get(e, 0), 0.25F);
        EXPECT_EQ(values.get(e, 1), 0.5F);
    }
}

TEST(UvPagesTest, SharedPagesAreCopiedAndTheInputKeepsItsValues) {
    StringsTable strings;
    Detail input(&strings);
    input.setPointCount(kCount);
    Attribute* source = input.addAttribute(AttributeOwner::Point, "uv", Storage::Double, 3, 13, nullptr);
    for (int64_t e = 0; e < kCount; ++e) {
        source->setFromDouble(e, 0, static_cast<double>(e));
    }
    Attribute copy(*source);
    auto& shared = std::get<PageAttribute<double>>(copy.values);
    const auto& original = std::get<PageAttribute<double>>(source->values);
    ASSERT_EQ(slotCount(original.slot(0))->load(), 2);
    prepareUvPages(&copy, kCount);
    EXPECT_EQ(slotCount(original.slot(0))->load(), 1);
    EXPECT_EQ(slotCount(shared.slot(0))->load(), 1);
    // The first page now has a count of 1 on both sides, so this write must not show in the
    // original.
    shared.set(7, 0, -1.0);
    EXPECT_EQ(original.get(7, 0), 7.0);
    EXPECT_EQ(shared.get(2999, 0), 2999.0);
}

TEST(UvPagesTest, OtherStoragesAndEmptyRangesAreLeftAlone) {
    StringsTable strings;
    Detail d(&strings);
    d.setPointCount(kCount);
    Attribute* wide = d.addAttribute(AttributeOwner::Point, "uv", Storage::Int64, 3, 13, nullptr);
    const int64_t before = wide->dataId();
    prepareUvPages(wide, kCount);
    EXPECT_EQ(wide->dataId(), before);
    Attribute* floats = d.addAttribute(AttributeOwner::Point, "uv2", Storage::Float, 3, 13, nullptr);
    const int64_t floatsBefore = floats->dataId();
    prepareUvPages(floats, 0);
    EXPECT_EQ(floats->dataId(), floatsBefore);
    // There is nothing to compare here: the case passes if the call returns on null.
    prepareUvPages(nullptr, kCount);
}

}  // namespace
}  // namespace zv::geo::sweep
