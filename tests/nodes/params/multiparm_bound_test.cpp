/*
 * Checks that an instance count cannot exceed kMaxInstanceCount, whether it is set directly or
 * grows by an insertion, and that a refused call leaves the count and the list as they were. The
 * fixture has one multiparm whose instances add entries and one without children, where the count
 * is just a stored number.
 */
#include <gtest/gtest.h>

#include "nodes/params/builders.h"
#include "nodes/params/parms_list.h"

namespace zv::params {
namespace {

// The count is kept as a double in the multiparm's first value.
int32_t storedCount(const ParmsList& list, int32_t i) {
    return static_cast<int32_t>(list.parmAt(i)->values[0]);
}

// A list with a toggle, then "pts" (one float child "pt#") and the childless "n".
class MultiparmBound : public testing::Test {
protected:
    void SetUp() override {
        addToggleParm(list, "before", "Before", 0);
        beginMultiparm(list, "pts", "Points", 0, 1);
        const double zero = 0.0;
        addFloatParm(list, "pt#", "Point #", &zero, 1);
        list.endMultiparm();
        beginMultiparm(list, "n", "Count", 2, 1);
        list.endMultiparm();
    }

    // Worked out anew on each call, because the index of "n" moves whenever "pts" gains or loses
    // instances.
    int32_t n() const { return list.count() - 1; }

    ParmsList list;
};

TEST_F(MultiparmBound, CountAtTheBoundIsAcceptedAndOneAboveIsRefused) {
    ASSERT_TRUE(list.setInstanceCount(1, kMaxInstanceCount));
    // The toggle, "pts", one entry per instance, and "n".
    EXPECT_EQ(list.count(), 1 + 1 + kMaxInstanceCount + 1);
    EXPECT_EQ(storedCount(list, 1), kMaxInstanceCount);

    EXPECT_FALSE(list.setInstanceCount(1, kMaxInstanceCount + 1));
    EXPECT_FALSE(list.setInstanceCount(1, INT32_MAX));
    EXPECT_FALSE(list.insertInstance(1, kMaxInstanceCount + 1));
    // Position 1 is valid, so here the full count alone is the reason for the refusal.
    EXPECT_FALSE(list.insertInstance(1, 1));
    EXPECT_EQ(list.count(), 1 + 1 + kMaxInstanceCount + 1);
    EXPECT_EQ(storedCount(list, 1), kMaxInstanceCount);
    // The last entry is "n", so the last instance is one before it; numbering starts at 1, so its
    // number equals the bound.
    EXPECT_EQ(list.parmAt(list.count() - 2)->name, "pt100000");

    // Below the bound again, insertion works.
    ASSERT_TRUE(list.removeInstance(1, 1));
    EXPECT_TRUE(list.insertInstance(1, 1));
    EXPECT_EQ(storedCount(list, 1), kMaxInstanceCount);
}

TEST_F(MultiparmBound, RefusedCountLeavesInstancesAsTheyWere) {
    ASSERT_TRUE(list.setInstanceCount(1, 3));
    EXPECT_FALSE(list.setInstanceCount(1, kMaxInstanceCount + 1));
    EXPECT_EQ(storedCount(list, 1), 3);
    EXPECT_EQ(list.count(), 1 + 1 + 3 + 1);
}

TEST_F(MultiparmBound, ChildlessCountIsBoundedToo) {
    EXPECT_TRUE(list.setInstanceCount(n(), kMaxInstanceCount));
    EXPECT_EQ(storedCount(list, n()), kMaxInstanceCount);
    EXPECT_FALSE(list.setInstanceCount(n(), kMaxInstanceCount + 1));
    EXPECT_EQ(storedCount(list, n()), kMaxInstanceCount);
}

}  // namespace
}  // namespace zv::params
