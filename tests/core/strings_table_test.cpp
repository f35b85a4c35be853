/*
 * Exercises StringsTable, which maps texts to small integer ids and keeps each text while
 * references to it remain. The tests take references with add, addRef or intern, give them back
 * with remove, and check through isValid, find, get and size when an id dies and which id comes
 * next. They also cover failing calls that must leave their outputs alone, the return of memory,
 * calls under the caller's own lock, and use from several threads.
 */
#include "core/strings_table.h"

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "memory_live_bytes.h"

namespace {

using zv::StringsTable;

using StringsTableTest = LiveBytesTest;

// Two adds of one text give one id with two references, so the first remove leaves it valid and
// the second frees it. With intern only the first call counts, so a single remove is enough.
TEST_F(StringsTableTest, AddCountsHoldersAndInternDoesNot) {
    StringsTable t;
    const int a = t.add("alpha");
    EXPECT_EQ(t.add("alpha"), a);
    EXPECT_TRUE(t.remove(a));
    EXPECT_TRUE(t.isValid(a));
    EXPECT_TRUE(t.remove(a));
    EXPECT_FALSE(t.isValid(a));
    EXPECT_EQ(t.find("alpha"), StringsTable::INVALID_HANDLE);

    const int b = t.intern("beta");  // new: one reference
    EXPECT_EQ(t.intern("beta"), b);  // present: no reference taken
    EXPECT_TRUE(t.remove(b));
    EXPECT_FALSE(t.isValid(b));
}

// A single remove must free the id although find returned it in between; a reference taken by find
// would keep it valid.
TEST_F(StringsTableTest, FindTakesNoReference) {
    StringsTable t;
    const int id = t.add("x");
    EXPECT_EQ(t.find("x"), id);
    EXPECT_EQ(t.find("y"), StringsTable::INVALID_HANDLE);
    EXPECT_TRUE(t.remove(id));
    EXPECT_FALSE(t.isValid(id));
}

// After add and addRef the id has two references, so the text can still be read after one remove
// and is gone after the second.
TEST_F(StringsTableTest, AddRefKeepsTextAlive) {
    StringsTable t;
    const int id = t.add("kept");
    EXPECT_TRUE(t.addRef(id));
    EXPECT_TRUE(t.remove(id));
    std::string out;
    EXPECT_TRUE(t.get(id, out));
    EXPECT_EQ(out, "kept");
    EXPECT_TRUE(t.remove(id));
    EXPECT_FALSE(t.get(id, out));
}

TEST_F(StringsTableTest, EmptyTextIsOrdinary) {
    StringsTable t;
    const int empty = t.add("");
    EXPECT_GE(empty, 0);
    EXPECT_NE(t.add("a"), empty);
    EXPECT_EQ(t.find(""), empty);
    // The buffer length counts the closing NUL, so the empty text needs 1.
    EXPECT_EQ(t.getBufLength(empty), 1);
    char buf[1] = {'z'};
    EXPECT_TRUE(t.copyTo(empty, buf, 1));
    EXPECT_EQ(buf[0], '\0');
}

TEST_F(StringsTableTest, TextsWithEmbeddedNulAreDistinct) {
    StringsTable t;
    // The length has to be given: built from the bare literal, the string would end at the NUL and
    // equal "a".
    const std::string withNul("a\0b", 3);
    const int a = t.add("a");
    const int n = t.add(withNul);
    EXPECT_NE(a, n);
    EXPECT_EQ(t.getBufLength(n), 4);
    TrackedString out;
    EXPECT_TRUE(t.get(n, out));
    EXPECT_EQ(std::string_view(out), std::string_view(withNul));
}

TEST_F(StringsTableTest, CopyToNeedsRoomForTheNul) {
    StringsTable t;
    const int id = t.add("hello");
    struct Case {
        const char* name;
        int size;
        bool nullBuffer;
        bool ok;
    };
    // "hello" has 5 characters and needs 6 bytes. A copy that lacks room fails as a whole instead
    // of cutting the text short, so the first '#' must survive.
    const Case cases[] = {
        {"exact length leaves no room for the NUL", 5, false, false},
        {"length + 1", 6, false, true},
        {"larger buffer", 64, false, true},
        {"zero size", 0, false, false},
        {"negative size", -3, false, false},
        {"null buffer", 64, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char buf[64];
        std::memset(buf, '#', sizeof(buf));
        EXPECT_EQ(t.copyTo(id, c.nullBuffer ? nullptr : buf, c.size), c.ok);
        if (c.ok) {
            EXPECT_STREQ(buf, "hello");
        } else {
            EXPECT_EQ(buf[0], '#');
        }
    }
}

TEST_F(StringsTableTest, DeadIdsFailEverywhere) {
    StringsTable t;
    t.add("a");
    const int freed = t.add("b");
    t.add("c");
    ASSERT_TRUE(t.remove(freed));
    // Ids 0 and 2 are live here. The list covers negative ids, 3 as the first id past the end, one
    // far past it, and the freed id 1, which still lies between live ones.
    for (const int id : {-1, -100, 3, 1000, freed}) {
        SCOPED_TRACE(id);
        std::string out = "untouched";
        char buf[8] = "seven..";
        EXPECT_FALSE(t.isValid(id));
        EXPECT_FALSE(t.addRef(id));
        EXPECT_FALSE(t.remove(id));
        EXPECT_FALSE(t.get(id, out));
        EXPECT_EQ(out, "untouched");
        EXPECT_EQ(t.getBufLength(id), -1);
        EXPECT_FALSE(t.copyTo(id, buf, sizeof(buf)));
        EXPECT_STREQ(buf, "seven..");
        EXPECT_EQ(t.size(), 2);
    }
}

TEST_F(StringsTableTest, FreedIdsAreReusedLastFreedFirstAfterTrimming) {
    struct Case {
        const char* name;
        std::vector<int> removals;  // of the ids 0, 1, 2
        int nextId;
        int64_t size;
    };
    // Freed ids at the end are dropped, so they cannot be handed out by recency. Removing 1 and
    // then 2 trims both, and the next id is 1 although 2 was freed last. Removing 0 and then 1
    // trims nothing, as 2 is live, so 1 is reused before 0. With all three removed, numbering
    // starts again at 0.
    const Case cases[] = {
        {"middle id reused", {1}, 1, 2},  {"trailing ids trimmed", {1, 2}, 1, 1},
        {"last id alone", {2}, 2, 2},     {"most recently freed first", {0, 1}, 1, 1},
        {"all removed", {2, 0, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StringsTable t;
        ASSERT_EQ(t.add("t0"), 0);
        ASSERT_EQ(t.add("t1"), 1);
        ASSERT_EQ(t.add("t2"), 2);
        for (const int id : c.removals) {
            ASSERT_TRUE(t.remove(id));
        }
        EXPECT_EQ(t.size(), c.size);
        EXPECT_EQ(t.add("new"), c.nextId);
        EXPECT_EQ(t.size(), c.size + 1);
    }
}

TEST_F(StringsTableTest, SizeFollowsAddsAndRemovesAndClear) {
    StringsTable t;
    std::vector<int> ids;
    for (int i = 0; i < 300; ++i) {
        ids.push_back(t.add("s" + std::to_string(i)));
    }
    // Removes 0, 3, ..., 297, which is 100 of the 300 texts and leaves 200.
    for (int i = 0; i < 300; i += 3) {
        ASSERT_TRUE(t.remove(ids[static_cast<std::size_t>(i)]));
    }
    EXPECT_EQ(t.size(), 200);
    for (int i = 0; i < 300; ++i) {
        const int id = t.find("s" + std::to_string(i));
        EXPECT_EQ(id >= 0, i % 3 != 0);
        if (id >= 0) {
            EXPECT_EQ(id, ids[static_cast<std::size_t>(i)]);
        }
    }
    t.clear();
    EXPECT_EQ(t.size(), 0);
    // ids[1] was not among the removed ones, so only clear can have ended it.
    EXPECT_FALSE(t.isValid(ids[1]));
    EXPECT_EQ(t.find("s1"), StringsTable::INVALID_HANDLE);
    EXPECT_EQ(t.add("fresh"), 0);
}

TEST_F(StringsTableTest, RemovingEverythingGivesMemoryBack) {
    const uint64_t before = MemoryTracker::liveBytes();
    StringsTable t;
    const uint64_t empty = MemoryTracker::liveBytes();
    std::vector<int> ids;
    for (int i = 0; i < 5000; ++i) {
        ids.push_back(t.add("a longer text that does not fit in a short string " + std::to_string(i)));
    }
    // Each text has 50 characters before its number, so the characters alone take more than 5000 *
    // 50 bytes.
    EXPECT_GT(MemoryTracker::liveBytes(), empty + 5000 * 50);
    for (const int id : ids) {
        ASSERT_TRUE(t.remove(id));
    }
    EXPECT_EQ(t.size(), 0);
    // Compared with the table when it was just built, so neither the texts nor the grown storage
    // may remain.
    EXPECT_LE(MemoryTracker::liveBytes(), empty);
    EXPECT_GE(MemoryTracker::liveBytes(), before);
    EXPECT_EQ(t.add("again"), 0);
}

TEST_F(StringsTableTest, UnlockedFormsUnderTheCallersLock) {
    StringsTable t;
    int id;
    {
        // The caller holds the table's mutex across both unlocked calls. The scope ends before
        // find and remove, which are the ordinary forms.
        std::lock_guard lock(t.mutex());
        id = t.insertUnlocked("inside");
        EXPECT_TRUE(t.isValidUnlocked(id));
    }
    EXPECT_EQ(t.find("inside"), id);
    EXPECT_TRUE(t.remove(id));
}

TEST_F(StringsTableTest, ConcurrentHoldersBalance) {
    StringsTable t;
    const int shared = t.add("shared");
    std::vector<std::thread> threads;
    // The outer reference keeps "shared" alive throughout, so its id must not change. Each
    // thread's own texts carry its number k and are added and removed in every round, so their ids
    // are freed and reused while other threads work. A get that returned another thread's text
    // would show a mixed-up id.
    for (int k = 0; k < 8; ++k) {
        threads.emplace_back([&t, k] {
            for (int i = 0; i < 500; ++i) {
                const int a = t.add("shared");
                const int b = t.add("own " + std::to_string(k) + " " + std::to_string(i % 17));
                std::string out;
                EXPECT_TRUE(t.get(b, out));
                EXPECT_EQ(out, "own " + std::to_string(k) + " " + std::to_string(i % 17));
                EXPECT_TRUE(t.remove(b));
                EXPECT_TRUE(t.remove(a));
            }
        });
    }
    for (std::thread& th : threads) {
        th.join();
    }
    EXPECT_EQ(t.size(), 1);
    EXPECT_EQ(t.find("shared"), shared);
    // One remove must empty the table, which proves that exactly the first reference was left.
    EXPECT_TRUE(t.remove(shared));
    EXPECT_EQ(t.size(), 0);
}

}  // namespace
