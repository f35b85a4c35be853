// The value conversions of Detail::changeAttribute when an attribute is
// declared again with another storage or tuple size.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/detail.h"
#include "core/page_slot.h"
#include "core/strings_table.h"

namespace zv::geo {
namespace {

// Declares a point attribute, fills it, declares it again with another storage or tuple size, and
// checks which values survive. Numeric components common to both shapes are converted, added
// components take the new defaults, and a switch between text and numbers keeps nothing but
// defaults. The element count spans several pages, so the loops catch a conversion that stops
// after the first one. Pointers from add are not used again once change has run on that name.
class AttributeConversion : public ::testing::Test {
protected:
    void SetUp() override { detail.setPointCount(kCount); }

    Attribute* add(const char* name, Storage storage, int64_t tupleSize, const double* defaults = nullptr) {
        return detail.addAttribute(AttributeOwner::Point, name, storage, tupleSize, 0, defaults);
    }
    Attribute* change(const char* name, Storage storage, int64_t tupleSize,
                      const double* defaults = nullptr) {
        return detail.changeAttribute(AttributeOwner::Point, name, storage, tupleSize, 0, defaults);
    }
    // A text attribute stores table ids, so the number read is cast back to an id and looked up.
    std::string text(const Attribute* a, int64_t e, int64_t c) {
        std::string out;
        EXPECT_TRUE(strings.get(static_cast<int32_t>(a->getAsDouble(e, c)), out));
        return out;
    }

    // Two pages and a part of a third.
    static constexpr int64_t kCount = 2100;
    // The table is declared before the detail that points to it, so it is destroyed after it.
    StringsTable strings;
    Detail detail{&strings};
};

TEST_F(AttributeConversion, FloatTripleToIntPairTruncatesAndDropsTheThird) {
    Attribute* a = add("v", Storage::Float, 3);
    for (int64_t e = 0; e < kCount; ++e) {
        // Both signs are used because truncation goes toward zero: 2.9 becomes 2 and -2.9 becomes
        // -2, where rounding down would give -3.
        a->setFromDouble(e, 0, e % 2 ? 2.9 : -2.9);
        a->setFromDouble(e, 1, static_cast<double>(e) + 0.5);
        a->setFromDouble(e, 2, 7);
    }
    Attribute* b = change("v", Storage::Int, 2);
    ASSERT_EQ(b->tupleSize, 2);
    ASSERT_EQ(b->storage, Storage::Int);
    for (int64_t e = 0; e < kCount; ++e) {
        ASSERT_EQ(b->getAsDouble(e, 0), e % 2 ? 2.0 : -2.0) << e;
        ASSERT_EQ(b->getAsDouble(e, 1), static_cast<double>(e)) << e;
    }
}

TEST_F(AttributeConversion, IntToDoubleTripleKeepsTheNewDefaultsBeyondTheFirst) {
    Attribute* a = add("n", Storage::Int, 1);
    for (int64_t e = 0; e < kCount; ++e) {
        a->setFromDouble(e, 0, static_cast<double>(e - 1000));
    }
    // The 9 must not show up, since component 0 is carried over from the old attribute.
    const double defaults[3] = {9, 8, 7};
    Attribute* b = change("n", Storage::Double, 3, defaults);
    for (int64_t e = 0; e < kCount; ++e) {
        ASSERT_EQ(b->getAsDouble(e, 0), static_cast<double>(e - 1000)) << e;
        ASSERT_EQ(b->getAsDouble(e, 1), 8.0) << e;
        ASSERT_EQ(b->getAsDouble(e, 2), 7.0) << e;
    }
}

TEST_F(AttributeConversion, UnchangedValuesLeaveConstantPagesConstant) {
    const double defaults[2] = {4, 4};
    add("c", Storage::Float, 2, defaults);
    Attribute* b = change("c", Storage::Double, 2, defaults);
    const auto& store = std::get<PageAttribute<double>>(b->values);
    // No element was written, so each of the three pages is still one constant tuple, and
    // converting must not expand it into data.
    for (int64_t page = 0; page < 3; ++page) {
        EXPECT_TRUE(isConstantSlot(store.slot(page))) << page;
    }
    EXPECT_EQ(b->getAsDouble(kCount - 1, 1), 4.0);
}

TEST_F(AttributeConversion, StringTupleChangeKeepsTheCommonComponentsAlive) {
    Attribute* a = add("s", Storage::String, 2);
    auto& ids = std::get<PageAttribute<int>>(a->values);
    ids.set(0, 0, a->addString("left"));
    ids.set(0, 1, a->addString("dropped"));
    ids.set(kCount - 1, 0, a->addString("right"));
    Attribute* b = change("s", Storage::String, 1);
    // After the purge, the texts can live on only through references held by the new attribute.
    detail.purgeRetired();
    EXPECT_EQ(text(b, 0, 0), "left");
    EXPECT_EQ(text(b, kCount - 1, 0), "right");
    // Element 1 was not written, so it shows the default, which is the empty text.
    EXPECT_EQ(text(b, 1, 0), "");
    EXPECT_NE(strings.find("left"), StringsTable::INVALID_HANDLE);
    EXPECT_NE(strings.find("right"), StringsTable::INVALID_HANDLE);
}

TEST_F(AttributeConversion, BetweenStringAndNumericOnlyDefaultsRemain) {
    Attribute* s = add("x", Storage::String, 1);
    std::get<PageAttribute<int>>(s->values).set(3, 0, s->addString("gone"));
    const double five = 5;
    Attribute* n = change("x", Storage::Int64, 1, &five);
    for (int64_t e = 0; e < kCount; ++e) {
        ASSERT_EQ(n->getAsDouble(e, 0), 5.0) << e;
    }
    // Leaves a number that could pass for a string id, to show that the change back does not carry
    // it over.
    n->setFromDouble(3, 0, 1);
    Attribute* back = change("x", Storage::String, 1);
    for (int64_t e = 0; e < kCount; ++e) {
        ASSERT_EQ(back->getAsDouble(e, 0), strings.find("")) << e;
    }
}

}  // namespace
}  // namespace zv::geo
