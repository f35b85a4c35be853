/*
 * Checks the container that collects geometry edits: clearing it for reuse, storing attribute
 * names once, and translating class numbers to geometry owners.
 */
#include <gtest/gtest.h>

#include "wrangle/geo_edits.h"

namespace zv::wrangle {
namespace {

TEST(GeoEdits, ClearEmptiesEveryListAndKeepsItsCapacity) {
    GeoEdits edits;
    edits.writes.resize(10);
    edits.values.resize(30);
    edits.names.emplace_back("a");
    edits.pointAdds.resize(4);
    edits.removals.resize(2);
    // Counters are set far apart in two different rows, so a clear that resets only part of the
    // table would fail.
    edits.added[0][5] = 2;
    edits.added[2][1023] = 1;
    const size_t capacity = edits.writes.capacity();
    edits.clear();
    EXPECT_TRUE(edits.writes.empty() && edits.values.empty() && edits.names.empty() &&
                edits.pointAdds.empty() && edits.removals.empty());
    EXPECT_EQ(edits.writes.capacity(), capacity);
    EXPECT_EQ(edits.added[0][5], 0);
    EXPECT_EQ(edits.added[2][1023], 0);
}

TEST(GeoEdits, NamesAreStoredOnceByTheirBytes) {
    GeoEdits edits;
    EXPECT_EQ(edits.nameIndex("Cd"), 0);
    // Names differing only in case get separate indices, and asking for 'Cd' again returns 0
    // without adding an entry.
    EXPECT_EQ(edits.nameIndex("cd"), 1);
    EXPECT_EQ(edits.nameIndex("Cd"), 0);
    EXPECT_EQ(edits.names.size(), 2u);
}

// Classes 1 and 2 trade places, while 0 and 3 keep their number. A class outside the range, such
// as 9, falls back to owner 0.
TEST(GeoEdits, ClassesMapToGeometryOwners) {
    EXPECT_EQ(ownerOfClass(0), 0);
    EXPECT_EQ(ownerOfClass(1), 2);
    EXPECT_EQ(ownerOfClass(2), 1);
    EXPECT_EQ(ownerOfClass(3), 3);
    EXPECT_EQ(ownerOfClass(9), 0);
}

}  // namespace
}  // namespace zv::wrangle
