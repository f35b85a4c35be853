/*
 * Checks the filling of a range of elements with one tuple of doubles: how the values are
 * converted for each storage, how the range is clamped and what happens to the data id. Each case
 * makes a fresh attribute on the same 2500 points, fills part of it and reads it back as doubles.
 * The attribute has the same name each time, so a case removes it before the next one begins.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/detail.h"
#include "core/strings_table.h"
#include "nodes/attribute_range_fill.h"

namespace zv {
namespace {

class AttributeRangeFill : public ::testing::Test {
protected:
    // The points exist before a test adds its attribute, so the attribute has kCount elements from
    // the start.
    void SetUp() override { detail.setPointCount(kCount); }

    geo::Attribute* make(geo::Storage storage, int64_t tupleSize) {
        return detail.addAttribute(geo::AttributeOwner::Point, "a", storage, tupleSize, 0, nullptr);
    }

    static constexpr int64_t kCount = 2500;
    StringsTable strings;
    geo::Detail detail{&strings};
};

TEST_F(AttributeRangeFill, ConvertsTheTupleOncePerStorage) {
    struct Case {
        geo::Storage storage;
        double value;
        double stored;
    };
    // Integer storages drop the fraction toward zero, so -2.7 becomes -2, and 1e20 stops at the
    // largest 32-bit value. A float keeps the nearest float to 2.7, which is why the expected
    // value goes through 2.7f.
    const Case cases[] = {
        {geo::Storage::Int, 2.7, 2},
        {geo::Storage::Int, -2.7, -2},
        {geo::Storage::Int, 1e20, 2147483647.0},
        {geo::Storage::Int64, -2.7, -2},
        {geo::Storage::Float, 2.7, static_cast<double>(2.7f)},
        {geo::Storage::Double, 2.7, 2.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.storage) << " " << c.value);
        geo::Attribute* a = make(c.storage, 2);
        const double values[2] = {c.value, 1.0};
        // The end is exclusive: elements 10 to 19 are written, while 9 and 20 keep their zero. The
        // second component shows that the whole tuple is written, up to the last element.
        fillAttributeRange(*a, values, 10, 20);
        EXPECT_EQ(a->getAsDouble(10, 0), c.stored);
        EXPECT_EQ(a->getAsDouble(19, 1), 1.0);
        EXPECT_EQ(a->getAsDouble(9, 0), 0.0);
        EXPECT_EQ(a->getAsDouble(20, 0), 0.0);
        // Removing the attribute frees the name for the next case, and the purge then clears what
        // was retired.
        ASSERT_TRUE(detail.attributeSets[0].remove("a"));
        detail.purgeRetired();
    }
}

TEST_F(AttributeRangeFill, ClampsTheRangeAndAlwaysDrawsANewDataId) {
    struct Case {
        int64_t begin;
        int64_t end;
        int64_t first;
        int64_t last;
    };
    // The first range is cut to 0..2500 at both ends. One that begins at the end and one that runs
    // backwards hold no element, written as 0, 0.
    const Case cases[] = {
        {-5, kCount + 100, 0, kCount}, {kCount, kCount + 5, 0, 0}, {30, 10, 0, 0}, {1024, 2048, 1024, 2048}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.begin << ".." << c.end);
        geo::Attribute* a = make(geo::Storage::Float, 1);
        auto& store = std::get<geo::PageAttribute<float>>(a->values);
        store.set(0, 0, 0.5f);
        const int64_t id = a->dataId();
        // This write leaves the store marked as modified again after the id was read. The fill
        // must clear that mark and draw a higher id, also for the ranges without elements.
        store.set(1, 0, 0.5f);
        ASSERT_TRUE(store.modified());
        const double three = 3;
        fillAttributeRange(*a, &three, c.begin, c.end);
        EXPECT_FALSE(store.modified());
        EXPECT_GT(a->dataId(), id);
        // Starts at 2 because elements 0 and 1 were set to 0.5 above and keep that value when the
        // range leaves them out.
        for (int64_t e = 2; e < kCount; ++e) {
            ASSERT_EQ(a->getAsDouble(e, 0), e >= c.first && e < c.last ? 3.0 : 0.0) << e;
        }
        ASSERT_TRUE(detail.attributeSets[0].remove("a"));
        detail.purgeRetired();
    }
}

TEST_F(AttributeRangeFill, StringAttributesStayAsTheyWere) {
    geo::Attribute* a = make(geo::Storage::String, 1);
    const int64_t id = a->dataId();
    const double one = 1;
    fillAttributeRange(*a, &one, 0, kCount);
    // A string attribute is left alone entirely: it gets no new id, and its element still reads as
    // the table's entry for the empty string.
    EXPECT_EQ(a->dataId(), id);
    EXPECT_EQ(a->getAsDouble(0, 0), strings.find(""));
}

}  // namespace
}  // namespace zv
