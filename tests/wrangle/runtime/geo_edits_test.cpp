/*
 * Checks the log of edits that a batch collects: what clear empties, what a move leaves behind,
 * and how names get their indices. Several tests use a log again after moving or clearing it,
 * because counters and name lookups must not carry over into the next use.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "wrangle/runtime/geo_edits.h"

namespace zv::wrangle {
namespace {

TEST(GeoEdits, ClearEmptiesEveryListAndKeepsItsCapacity) {
    GeoEdits edits;
    edits.writes.resize(10);
    edits.values.resize(30);
    edits.names.emplace_back("a");
    edits.pointAdds.resize(4);
    edits.removals.resize(2);
    edits.addedCount(0, 5) = 2;
    edits.addedCount(2, 1023) = 1;
    const size_t capacity = edits.writes.capacity();
    edits.clear();
    EXPECT_TRUE(edits.writes.empty() && edits.values.empty() && edits.names.empty() &&
                edits.pointAdds.empty() && edits.removals.empty());
    EXPECT_EQ(edits.writes.capacity(), capacity);
    EXPECT_EQ(edits.added(0, 5), 0);
    EXPECT_EQ(edits.added(2, 1023), 0);
}

TEST(GeoEdits, CountersStartAtZeroAfterEveryClearAndMove) {
    GeoEdits edits;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        edits.addedCount(1, 7) += 3;
        EXPECT_EQ(edits.added(1, 7), 3);
        // The log moves out with the batch's result; what stays is cleared.
        GeoEdits taken = std::move(edits);
        EXPECT_EQ(taken.added(1, 7), 3);
        // The log just moved from is used again in the next round, where += 3 gives 3 only if the
        // counter is back at 0.
        edits.clear();
        EXPECT_EQ(edits.added(1, 7), 0);
        taken.clear();
        EXPECT_EQ(taken.added(1, 7), 0);
        edits.clear();
        EXPECT_EQ(edits.added(1, 7), 0);
    }
}

TEST(GeoEdits, NamesAreStoredOnceByTheirBytes) {
    GeoEdits edits;
    EXPECT_EQ(edits.nameIndex("Cd"), 0);
    EXPECT_EQ(edits.nameIndex("cd"), 1);
    EXPECT_EQ(edits.nameIndex("Cd"), 0);
    EXPECT_EQ(edits.names.size(), 2u);
}

TEST(GeoEdits, NameIndicesFollowTheListThroughDirectAppendsMovesAndClears) {
    GeoEdits edits;
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(edits.nameIndex("n" + std::to_string(i)), i);
    }
    EXPECT_EQ(edits.nameIndex("n4321"), 4321);
    // Appended without nameIndex, so the lookup has to catch up with the list by itself. The name
    // gets index 5000, after n0 to n4999.
    edits.names.emplace_back("direct");
    EXPECT_EQ(edits.nameIndex("direct"), 5000);
    EXPECT_EQ(edits.nameIndex("n7"), 7);

    GeoEdits moved = std::move(edits);
    EXPECT_EQ(moved.nameIndex("direct"), 5000);
    // A lookup entry left over from before the move would answer 7 here.
    EXPECT_EQ(edits.nameIndex("n7"), 0);
    EXPECT_EQ(edits.names.size(), 1u);

    moved.clear();
    EXPECT_EQ(moved.nameIndex("n4321"), 0);
    EXPECT_EQ(moved.names.size(), 1u);
}

TEST(GeoEdits, ClassesMapToGeometryOwners) {
    // Classes 1 and 2 trade places, and the unknown class 9 falls back to 0.
    EXPECT_EQ(ownerOfClass(0), 0);
    EXPECT_EQ(ownerOfClass(1), 2);
    EXPECT_EQ(ownerOfClass(2), 1);
    EXPECT_EQ(ownerOfClass(3), 3);
    EXPECT_EQ(ownerOfClass(9), 0);
}

}  // namespace
}  // namespace zv::wrangle
