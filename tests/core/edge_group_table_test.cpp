/*
 * Pins how an edge group table hands out, retires, revives and copies named edge groups. The tests
 * read the live and retired lists directly and compare raw group pointers, which tells a group
 * that moved between the lists from a newly made one. Where names are stored, the table sits in an
 * inner scope below its StringsTable, so the size check after that scope shows whether the groups
 * gave back their name references.
 */
#include "core/edge_group_table.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/strings_table.h"
#include "memory_live_bytes.h"

namespace zv::geo {
namespace {

class EdgeGroupTableTest : public LiveBytesTest {};

TEST_F(EdgeGroupTableTest, CreateAppendsAndFindFindsTheFirst) {
    StringsTable strings;
    {
        EdgeGroupTable table(&strings);
        EXPECT_EQ(table.find("a"), nullptr);
        EdgeGroup* a = table.create("a", false);
        EdgeGroup* b = table.create("b", true);
        EdgeGroup* again = table.create("a", false);  // create does not look at the live list
        ASSERT_EQ(table.live.size(), 3u);
        EXPECT_NE(a, again);
        // Two live groups are now named a, and find answers with the older one. The later one
        // cannot be reached by name until the first is removed.
        EXPECT_EQ(table.find("a"), a);
        EXPECT_EQ(table.find("b"), b);
        EXPECT_TRUE(b->internal());
        EXPECT_EQ(table.find("c"), nullptr);
    }
    EXPECT_EQ(strings.size(), 0);
}

TEST_F(EdgeGroupTableTest, RemoveRetiresAndCreateRevivesEmpty) {
    StringsTable strings;
    {
        EdgeGroupTable table(&strings);
        EdgeGroup* first = table.create("first", false);
        EdgeGroup* seam = table.create("seam", false);
        EdgeGroup* last = table.create("last", false);
        seam->add(1, 2);
        seam->add(2, 3);

        EXPECT_FALSE(table.remove("unknown"));
        EXPECT_TRUE(table.remove("seam"));
        EXPECT_FALSE(table.remove("seam"));
        ASSERT_EQ(table.live.size(), 2u);
        // Removal closes the gap and keeps the order of the remaining groups; the group objects
        // themselves stay where they were.
        EXPECT_EQ(table.live[0].get(), first);
        EXPECT_EQ(table.live[1].get(), last);
        ASSERT_EQ(table.retired.size(), 1u);
        EXPECT_EQ(table.find("seam"), nullptr);
        // A retired group keeps its edges and its name until revived or purged.
        EXPECT_TRUE(seam->contains(2, 1));
        EXPECT_NE(strings.find("seam"), -1);

        const int64_t id = seam->dataId();
        EdgeGroup* revived = table.create("seam", true);
        // The same object comes back, so a pointer kept from before the removal is valid again but
        // sees an empty group under a new data id.
        EXPECT_EQ(revived, seam);
        EXPECT_EQ(revived->count(), 0);
        EXPECT_FALSE(revived->contains(1, 2));
        // The flag comes from this create call; the group was first made with false.
        EXPECT_TRUE(revived->internal());
        EXPECT_NE(revived->dataId(), id);
        EXPECT_TRUE(table.retired.empty());
        ASSERT_EQ(table.live.size(), 3u);
        // A revived group goes to the end of the live list, not back to its old place: seam was
        // second of three and is now third.
        EXPECT_EQ(table.live[2].get(), seam);
    }
    EXPECT_EQ(strings.size(), 0);
}

TEST_F(EdgeGroupTableTest, ReviveTakesTheFirstRetiredAndKeepsTheOthersInOrder) {
    StringsTable strings;
    {
        EdgeGroupTable table(&strings);
        EdgeGroup* x1 = table.create("x", false);
        EdgeGroup* y = table.create("y", false);
        EdgeGroup* x2 = table.create("x", false);
        // Each remove takes the first live match, so the retired order becomes x1, y, x2. Reviving
        // x then searches from the front and takes x1.
        EXPECT_TRUE(table.remove("x"));
        EXPECT_TRUE(table.remove("y"));
        EXPECT_TRUE(table.remove("x"));
        ASSERT_EQ(table.retired.size(), 3u);
        EXPECT_EQ(table.create("x", false), x1);
        ASSERT_EQ(table.retired.size(), 2u);
        EXPECT_EQ(table.retired[0].get(), y);
        EXPECT_EQ(table.retired[1].get(), x2);
        // Reviving a group that holds no edges still takes a new data id.
        const int64_t id = y->dataId();
        EXPECT_EQ(table.create("y", false), y);
        EXPECT_NE(y->dataId(), id);
    }
    EXPECT_EQ(strings.size(), 0);
}

TEST_F(EdgeGroupTableTest, WithoutStringsNothingIsNamed) {
    EdgeGroupTable table(nullptr);
    EdgeGroup* g = table.create("a", false);
    // With no strings table there is nowhere to keep a name, so lookups by name miss even though
    // the group is live.
    EXPECT_EQ(g->nameId(), -1);
    EXPECT_EQ(table.find("a"), nullptr);
    EXPECT_FALSE(table.remove("a"));
    EXPECT_EQ(table.live.size(), 1u);
}

TEST_F(EdgeGroupTableTest, CopyHoldsItsOwnGroupsAndNameReferences) {
    StringsTable strings;
    {
        EdgeGroupTable source(&strings);
        source.create("a", false)->add(1, 2);
        source.create("b", true)->add(3, 4);
        source.create("gone", false);
        source.remove("gone");

        EdgeGroupTable target(&strings);
        // The target starts with one live group, which the assignment must replace, and one
        // retired group, which it must leave alone.
        target.create("old", false);
        target.create("kept", false);
        target.remove("kept");
        EdgeGroup* keptRetired = target.retired[0].get();

        target = source;
        ASSERT_EQ(target.live.size(), 2u);
        EXPECT_NE(target.live[0].get(), source.live[0].get());
        EXPECT_EQ(target.live[0]->nameId(), source.live[0]->nameId());
        EXPECT_EQ(target.live[0]->dataId(), source.live[0]->dataId());
        EXPECT_TRUE(target.live[1]->internal());
        EXPECT_TRUE(target.find("b")->contains(4, 3));
        EXPECT_EQ(target.find("old"), nullptr);
        // Replacing the live list dropped the last reference to this name, so the shared strings
        // table forgot it.
        EXPECT_EQ(strings.find("old"), -1);
        ASSERT_EQ(target.retired.size(), 1u);
        EXPECT_EQ(target.retired[0].get(), keptRetired);
        EXPECT_EQ(target.create("kept", false), keptRetired);

        target.find("a")->add(5, 6);
        EXPECT_FALSE(source.find("a")->contains(5, 6));

        EdgeGroupTable constructed(source);
        EXPECT_EQ(constructed.live.size(), 2u);
        // The source still holds the retired group gone; copies take over live groups only.
        EXPECT_TRUE(constructed.retired.empty());
        EXPECT_EQ(constructed.strings, &strings);

        EdgeGroupTable& alias = target;
        EdgeGroup* before = target.live[0].get();
        // Self-assignment must not rebuild the live list, or pointers to its groups would dangle.
        target = alias;
        EXPECT_EQ(target.live[0].get(), before);
    }
    EXPECT_EQ(strings.size(), 0);
}

TEST_F(EdgeGroupTableTest, CopiedNamesOutliveTheSource) {
    StringsTable strings;
    {
        EdgeGroupTable copy(&strings);
        {
            EdgeGroupTable source(&strings);
            source.create("rim", false)->add(0, 1);
            // The source dies at the end of this block, so the copy needs name references of its
            // own.
            copy = source;
        }
        ASSERT_NE(copy.find("rim"), nullptr);
        EXPECT_TRUE(copy.find("rim")->contains(1, 0));
    }
    EXPECT_EQ(strings.size(), 0);
}

}  // namespace
}  // namespace zv::geo
