/*
 * Tests how IssuedStrings keeps string handles alive in a StringsTable on behalf of nodes. Each
 * issue is filed under a node id and a key, and issuing under the same pair again replaces what
 * was held there. The fixture shares one table between the tested object and direct calls, so a
 * test can count references or look at the table's size to see what is still held. The IssueKey
 * tests cover how the keys themselves are packed.
 */
#include "session/issued_strings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zv {
namespace {

class IssuedStringsTest : public ::testing::Test {
protected:
    std::string text(int32_t handle) const {
        std::string out;
        return strings.get(handle, out) ? out : "<none>";
    }

    // Counts the references on a handle by dropping them all; a test's last check.
    int dropReferences(int32_t handle) {
        int count = 0;
        // The loop relies on remove returning false once the handle is gone. It takes away
        // references that issued still counts as its own, so the table no longer matches issued
        // afterwards.
        while (strings.remove(handle)) {
            ++count;
        }
        return count;
    }

    // Must be declared before issued, which is built on a reference to it: members are constructed
    // in this order and destroyed in reverse, so the table outlives its user.
    StringsTable strings;
    IssuedStrings issued{strings};
};

TEST_F(IssuedStringsTest, SameTextUnderTheSameKeyKeepsOneReference) {
    const uint64_t key = issueKey(IssuePurpose::NodeName, 0);
    const int32_t first = issued.issueString(3, key, "box1");
    const int32_t second = issued.issueString(3, key, "box1");
    EXPECT_EQ(first, second);
    EXPECT_EQ(text(first), "box1");
    // One reference after two issues: the repeated call hands back the held handle without adding
    // to its count.
    EXPECT_EQ(dropReferences(first), 1);
}

TEST_F(IssuedStringsTest, ReissueReplacesTheEarlierHandle) {
    const uint64_t key = issueKey(IssuePurpose::NodeName, 0);
    const int32_t before = issued.issueString(3, key, "box1");
    const int32_t after = issued.issueString(3, key, "renamed");
    EXPECT_EQ(text(after), "renamed");
    // Passes if the old handle is invalid or now stands for other text, so the test does not
    // depend on whether the table reuses handle numbers.
    EXPECT_FALSE(strings.isValid(before) && text(before) == "box1") << "the old name is no longer held";
    EXPECT_EQ(strings.size(), 1);
}

TEST_F(IssuedStringsTest, TextHeldElsewhereSurvivesReplacementAndRelease) {
    // This reference belongs to the test, not to issued. The text therefore has to outlive both a
    // replacement and a release, and exactly this one reference is left at the end.
    const int32_t own = strings.add("shared");
    const uint64_t key = issueKey(IssuePurpose::ParmName, 2);
    EXPECT_EQ(issued.issueString(5, key, "shared"), own);
    issued.issueString(5, key, "other");
    EXPECT_EQ(text(own), "shared");
    EXPECT_EQ(issued.issueString(5, key, "shared"), own);
    issued.releaseIssuedStrings(5);
    EXPECT_EQ(text(own), "shared");
    EXPECT_EQ(dropReferences(own), 1);
}

TEST_F(IssuedStringsTest, DistinctKeysOfOneNodeLiveSideBySide) {
    const int32_t infoPath = issued.issueString(4, issueKey(IssuePurpose::NodePath, 0), "/obj/geo1/box1");
    const int32_t relative = issued.issueString(4, issueKey(IssuePurpose::NodePath, 1), "../box1");
    const int32_t name = issued.issueString(4, issueKey(IssuePurpose::NodeName, 0), "box1");
    EXPECT_EQ(text(infoPath), "/obj/geo1/box1");
    EXPECT_EQ(text(relative), "../box1");
    EXPECT_EQ(text(name), "box1");

    // Another relative path replaces only the previous relative one.
    const int32_t again = issued.issueString(4, issueKey(IssuePurpose::NodePath, 1), "box1");
    // Equal text shares one handle, so "box1" is now held under two keys, the name and the
    // relative path. That is why two references are dropped at the end, while "../box1" has left
    // the table.
    EXPECT_EQ(again, name);
    EXPECT_EQ(text(infoPath), "/obj/geo1/box1");
    EXPECT_EQ(strings.find("../box1"), StringsTable::INVALID_HANDLE);
    EXPECT_EQ(dropReferences(name), 2);
}

TEST_F(IssuedStringsTest, ReleaseDropsOnlyThatNodesHandles) {
    const uint64_t key = issueKey(IssuePurpose::NodeName, 0);
    const int32_t a = issued.issueString(7, key, "box1");
    const int32_t b = issued.issueString(8, key, "box1");
    const int32_t label = issued.issueString(7, issueKey(IssuePurpose::InputLabel, 0), "Input 1");
    // Both nodes hold the same handle with a reference each, so releasing node 7 must take away
    // just one of them.
    EXPECT_EQ(a, b);

    issued.releaseIssuedStrings(7);
    EXPECT_EQ(text(b), "box1");
    EXPECT_EQ(strings.find("Input 1"), StringsTable::INVALID_HANDLE);
    EXPECT_FALSE(strings.isValid(label) && text(label) == "Input 1");

    // Releasing a node a second time, or one that was issued nothing, must leave the references of
    // node 8 alone.
    issued.releaseIssuedStrings(7);
    issued.releaseIssuedStrings(99);
    EXPECT_EQ(text(b), "box1");

    issued.releaseIssuedStrings(8);
    EXPECT_EQ(strings.size(), 0);
}

TEST_F(IssuedStringsTest, EveryNodeIdHasItsOwnEntries) {
    const uint64_t key = issueKey(IssuePurpose::NodeName, 0);
    issued.issueString(0, key, "/obj");
    issued.issueString(-1, key, "/obj");
    const int32_t handle = issued.issueString(-5, key, "/obj");
    // Zero and negative ids are ordinary owners. Releasing -1 must not act as a wildcard for the
    // others, and the text stays until the last of the three owners lets go.
    issued.releaseIssuedStrings(-1);
    EXPECT_EQ(text(handle), "/obj");
    issued.releaseIssuedStrings(0);
    EXPECT_EQ(text(handle), "/obj");
    issued.releaseIssuedStrings(-5);
    EXPECT_EQ(strings.size(), 0);
}

// The purpose fills the top 16 bits and the index the lower 48. For TagName the index 3 + 2 *
// 65536 is 0x20003, which lands unchanged below 0x000c. In the last case the index has bits above
// 48, and its 0xabcd is cut off so that it cannot alter the purpose.
TEST(IssueKey, PutsThePurposeAboveA48BitIndex) {
    const struct {
        IssuePurpose purpose;
        uint64_t index;
        uint64_t key;
    } cases[] = {
        {IssuePurpose::NodeName, 0, 0x0001000000000000ull},
        {IssuePurpose::NodePath, 1, 0x0002000000000001ull},
        {IssuePurpose::TagName, 3 + 2 * 65536, 0x000c000000020003ull},
        {IssuePurpose::ImageFilePath, 0, 0x0012000000000000ull},
        {IssuePurpose::StringValue, 0xffffffffffffull, 0x000affffffffffffull},
        {IssuePurpose::ParmName, 0xabcd000000000005ull, 0x0003000000000005ull},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(issueKey(c.purpose, c.index), c.key) << std::hex << c.key;
    }
}

TEST(IssueKey, ExpressionIndexTellsComponentsAndNamesApart) {
    std::set<uint64_t> seen;
    for (const char* name : {"t", "r", "s", "size", "sizex", ""}) {
        for (int32_t component = 0; component < 4; ++component) {
            const uint64_t index = expressionIssueIndex(name, component);
            EXPECT_EQ(index & ~kIssueIndexMask, 0u);
            // The same text in a different object must give the same index, so the result depends
            // on the characters and not on the pointer.
            EXPECT_EQ(index, expressionIssueIndex(std::string(name), component));
            seen.insert(index);
        }
    }
    // Six names with four components each give 24 indexes, all different, the empty name and the
    // prefix pair "size" and "sizex" included.
    EXPECT_EQ(seen.size(), 24u);
}

TEST_F(IssuedStringsTest, ConcurrentIssuesAndReleasesBalance) {
    constexpr int kThreads = 6;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int round = 0; round < 200; ++round) {
                // Every thread works under its own node id but issues the same text, so the
                // threads compete for one table entry and its reference count.
                issued.issueString(t, issueKey(IssuePurpose::NodeName, 0), "shared");
                // Five keys take turns, so from round 5 on labels replace earlier ones: "label5"
                // takes the place of "label0".
                issued.issueString(t, issueKey(IssuePurpose::ParmLabel, round % 5),
                                   "label" + std::to_string(round));
                // Releases fall in rounds 49, 99, 149 and 199. The last round is among them, so
                // each thread ends holding nothing and the table must be empty after the joins.
                if (round % 50 == 49) {
                    issued.releaseIssuedStrings(t);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(strings.size(), 0);
}

}  // namespace
}  // namespace zv
