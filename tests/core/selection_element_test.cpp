/*
 * Checks how a text pattern selects points, vertices, primitives or the detail into an
 * ElementGroup. The number tests run on bare points, so an index is the only thing a token can
 * name; the group tests use the shared scene, where names, wildcards and primitive numbers come
 * into play. Tokens apply from left to right, which is why many cases differ only in token order.
 * An unordered result is compared by its members, an ordered one by its recorded order, after a
 * check that order and bits agree.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/element_selection.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "selection_test_support.h"

namespace zv::geo {
namespace {

using selection_testing::expectOrderMatchesBits;
using selection_testing::Indices;
using selection_testing::membersOf;
using selection_testing::orderOf;
using selection_testing::SceneTest;

// Both ends are included; a last below first gives an empty list.
Indices range(int64_t first, int64_t last) {
    Indices r;
    for (int64_t i = first; i <= last; ++i) {
        r.push_back(i);
    }
    return r;
}

// The complement within 0 to n-1, ascending, which is also the order a "!" token records in an
// ordered group.
Indices allBut(int64_t n, const Indices& left) {
    Indices r;
    for (int64_t i = 0; i < n; ++i) {
        if (std::find(left.begin(), left.end(), i) == left.end()) {
            r.push_back(i);
        }
    }
    return r;
}

struct SelectCase {
    std::string_view pattern;
    Indices expected;
};

// Numbers, ranges, steps and prefixes on a plain set of points.
class SelectionNumberTest : public ::testing::Test {
protected:
    // The result comes back through ok, so a caller can check the members and the success of the
    // same parse.
    Indices select(int64_t points, std::string_view pattern, bool ordered, bool& ok) {
        Detail d(&strings);
        d.setPointCount(points);
        ElementGroup out(&strings, "out", AttributeOwner::Point, 0, ordered, false);
        ok = parseElementPattern(d, AttributeOwner::Point, pattern, out, nullptr, nullptr);
        // The group starts with size 0, so this holds only if the parse sizes it to the owner's
        // element count, also when nothing is selected.
        EXPECT_EQ(out.bits.size(), points);
        if (!ordered) {
            return membersOf(out);
        }
        expectOrderMatchesBits(out);
        return orderOf(out);
    }

    StringsTable strings;
};

TEST_F(SelectionNumberTest, SelectsIndicesOfNumbersRangesAndSteps) {
    // After the colon, one number is a stride and a pair "2,3" takes the first 2 of every 3, so
    // "0-10:2,3" gives 0,1,3,4,6,7,9,10. Taking 0 of 3 selects nothing, and 5 of 3 selects all.
    // Steps count from the first number written: "10-0:3" visits 10,7,4,1. Indices past the end
    // are dropped without failing. "-1" and "+5" do not start with a digit and simply match
    // nothing. "* ^!3" keeps all 20, so "^!" removes neither 3 nor its complement.
    const std::vector<SelectCase> cases = {
        {"3", {3}},
        {"0-10:2", {0, 2, 4, 6, 8, 10}},
        {"0-10:2,3", {0, 1, 3, 4, 6, 7, 9, 10}},
        {"10-0:3", {1, 4, 7, 10}},
        {"0-10:0,3", {}},
        {"0-10:5,3", range(0, 10)},
        {"4-4:3", {4}},
        {"5:", {5}},
        {"0-4:", range(0, 4)},
        {"007", {7}},
        {"2 0 1", {0, 1, 2}},
        {"3-5 ^4", {3, 5}},
        {"* ^3", allBut(20, {3})},
        {"^3 *", range(0, 19)},
        {"^3", {}},
        {"!3", allBut(20, {3})},
        {"!3-5 ^0", allBut(20, {0, 3, 4, 5})},
        {"* ^!3", range(0, 19)},
        {"-1", {}},
        {"+5", {}},
        {" ^ ! ", {}},
        {"\t1\n2\v3\f4\r5", range(1, 5)},
        {"25", {}},
        {"15-2000", range(15, 19)},
        {"2000-15", range(15, 19)},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        // Reset for each case, so a true from the case before cannot hide a failure.
        bool ok = false;
        EXPECT_EQ(select(20, c.pattern, false, ok), c.expected);
        EXPECT_TRUE(ok);
    }
}

// Ranges that reach far beyond the element count: only the reachable part is
// walked, so these finish at all, and the steps keep counting from the first
// number written.
TEST_F(SelectionNumberTest, HugeRangesSelectOnlyReachableIndices) {
    // The largest start, 9223372036854775807, is also the largest int64_t, so stepping one past it
    // would overflow. Its remainder by 5 is 2. With ":2,5" counting down from it, the offsets with
    // remainder 0 or 1 are taken, which are the indices with remainder 2 or 1: 1, 2, 6 and 7.
    // Likewise 1000000000000000000 leaves 1 when divided by 3, which gives 1, 4 and 7.
    const std::vector<SelectCase> cases = {
        {"0-9223372036854775807", range(0, 9)},
        {"0-9223372036854775807:4", {0, 4, 8}},
        {"3-9223372036854775807:2,5", {3, 4, 8, 9}},
        {"9223372036854775807-0", range(0, 9)},
        {"9000000000000000000-0:3", {0, 3, 6, 9}},
        {"1000000000000000000-0:3", {1, 4, 7}},
        {"9223372036854775807-0:2,5", {1, 2, 6, 7}},
        {"9223372036854775807-9223372036854775800", {}},
        {"9223372036854775807", {}},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        bool ok = false;
        EXPECT_EQ(select(10, c.pattern, false, ok), c.expected);
        EXPECT_TRUE(ok);
    }
}

TEST_F(SelectionNumberTest, OrderedOutputRecordsTheOrderTokensName) {
    // An element keeps the place of its first mention unless it is removed in between: in "4 2 ^4
    // 4" the 4 loses its place and returns behind 2. "5 !5" puts 5 first and then the rest in
    // ascending order. A descending range records descending order, also when most of it lies
    // beyond the last element.
    const std::vector<SelectCase> cases = {
        {"3-1", {3, 2, 1}},
        {"2 0 1", {2, 0, 1}},
        {"9-0:3", {9, 6, 3, 0}},
        {"9000000000000000000-0:3", {9, 6, 3, 0}},
        {"1-3 0", {1, 2, 3, 0}},
        {"* ^3 3", {0, 1, 2, 4, 5, 6, 7, 8, 9, 3}},
        {"5 !5", {5, 0, 1, 2, 3, 4, 6, 7, 8, 9}},
        {"4 2 ^4 4", {2, 4}},
        {"7 ^0-9 1", {1}},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        bool ok = false;
        EXPECT_EQ(select(10, c.pattern, true, ok), c.expected);
        EXPECT_TRUE(ok);
    }
}

TEST_F(SelectionNumberTest, BlankPatternSelectsEverything) {
    for (const bool ordered : {false, true}) {
        for (const std::string_view pattern : {"", " ", " \t\n "}) {
            SCOPED_TRACE(::testing::Message() << "'" << pattern << "' ordered " << ordered);
            bool ok = false;
            EXPECT_EQ(select(6, pattern, ordered, ok), range(0, 5));
            EXPECT_TRUE(ok);
            // With no points a blank pattern still succeeds; everything is then nothing.
            EXPECT_EQ(select(0, pattern, ordered, ok), Indices{});
            EXPECT_TRUE(ok);
        }
    }
}

TEST_F(SelectionNumberTest, NoElementsGiveAnEmptySelection) {
    // Well-formed tokens that find no element are not failures, and the complement of 3 among no
    // elements is empty too.
    for (const std::string_view pattern : {"*", "0", "0-5", "!3", "grp"}) {
        SCOPED_TRACE(pattern);
        bool ok = false;
        EXPECT_EQ(select(0, pattern, false, ok), Indices{});
        EXPECT_TRUE(ok);
    }
}

// The pattern to parse, the token the message must quote, and the members selected before that
// token, which stay in the group.
struct FailCase {
    std::string_view pattern;
    std::string_view failing;
    Indices kept;
};

TEST_F(SelectionNumberTest, FailingTokenStopsWithItsMessage) {
    // The message quotes the token without its leading "^" or "!". A token that starts with a
    // digit must be a complete number, range or step, hence "2a" and "5-" fail where "-1" in the
    // table further up matches nothing. A stride or period of 0 fails, though taking 0 of 3 is
    // allowed. A step needs a range, so "5:2" fails while "5:" passes. 9223372036854775808 is one
    // more than int64_t can hold.
    const std::vector<FailCase> cases = {
        {"@P>0", "@P>0", {}},
        {"^@x", "@x", {}},
        {"!@x", "@x", {}},
        {"1 @x 2", "@x", {1}},
        {"5-", "5-", {}},
        {"1-2-3", "1-2-3", {}},
        {"0x10", "0x10", {}},
        {"5:2", "5:2", {}},
        {"0-4:,2", "0-4:,2", {}},
        {"0-4:2,", "0-4:2,", {}},
        {"0-4:2,3,4", "0-4:2,3,4", {}},
        {"0-10:0", "0-10:0", {}},
        {"0-10:2,0", "0-10:2,0", {}},
        {"1-+2", "1-+2", {}},
        {"1--2", "1--2", {}},
        {"0-4:-1", "0-4:-1", {}},
        {"2a", "2a", {}},
        {"9223372036854775808", "9223372036854775808", {}},
        {"0-99999999999999999999", "0-99999999999999999999", {}},
        {"0-5:99999999999999999999", "0-5:99999999999999999999", {}},
        {"3 ^5:2 4", "5:2", {3}},
        {"* ^2 !5- 7", "5-", allBut(10, {2})},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        Detail d(&strings);
        d.setPointCount(10);
        ElementGroup out(&strings, "out", AttributeOwner::Point, 0, false, false);
        TrackedString error;
        EXPECT_FALSE(parseElementPattern(d, AttributeOwner::Point, c.pattern, out, &error, nullptr));
        EXPECT_EQ(std::string_view(error), "Unsupported group pattern: " + std::string(c.failing));
        EXPECT_EQ(membersOf(out), c.kept);

        // The same parse without an error string: passing null must change neither the return
        // value nor the members kept.
        ElementGroup quiet(&strings, "quiet", AttributeOwner::Point, 0, false, false);
        EXPECT_FALSE(parseElementPattern(d, AttributeOwner::Point, c.pattern, quiet, nullptr, nullptr));
        EXPECT_EQ(membersOf(quiet), c.kept);
    }
}

TEST_F(SelectionNumberTest, OrderedOutputKeepsTheOrderBeforeAFailure) {
    Detail d(&strings);
    d.setPointCount(10);
    ElementGroup out(&strings, "out", AttributeOwner::Point, 0, true, false);
    // The 1 after the failing token is valid, yet it must not appear, because parsing stops at
    // "@x".
    EXPECT_FALSE(parseElementPattern(d, AttributeOwner::Point, "2 0 @x 1", out, nullptr, nullptr));
    EXPECT_EQ(orderOf(out), (Indices{2, 0}));
    expectOrderMatchesBits(out);
}

TEST_F(SelectionNumberTest, SuccessLeavesTheErrorText) {
    Detail d(&strings);
    d.setPointCount(4);
    ElementGroup out(&strings, "out", AttributeOwner::Point, 0, false, false);
    TrackedString error("earlier");
    // A name without a group and "-1" both select nothing, which counts as success, so the earlier
    // text must survive.
    EXPECT_TRUE(parseElementPattern(d, AttributeOwner::Point, "1 nothing -1", out, &error, nullptr));
    EXPECT_EQ(std::string_view(error), "earlier");
}

TEST_F(SelectionNumberTest, OutIsResizedAndItsOldMembersDropped) {
    Detail d(&strings);
    d.setPointCount(10);
    for (const bool ordered : {false, true}) {
        SCOPED_TRACE(ordered);
        // Far larger than the 10 points, so the parse has to shrink the group.
        ElementGroup out(&strings, "out", AttributeOwner::Point, 3000, ordered, false);
        // The member 2500 lies outside the new size, while 4 and 1 would still fit and could
        // linger. In an ordered group all three are in the order list too, which must be dropped
        // together with the bits.
        out.add(2500);
        out.add(4);
        out.add(1);
        ASSERT_TRUE(parseElementPattern(d, AttributeOwner::Point, "2", out, nullptr, nullptr));
        EXPECT_EQ(out.bits.size(), 10);
        EXPECT_EQ(membersOf(out), Indices{2});
        // The caller chooses whether a group is ordered; resetting the group must not change that.
        EXPECT_EQ(out.ordered, ordered);
        EXPECT_EQ(out.memberCount(), 1);
        if (ordered) {
            EXPECT_EQ(orderOf(out), Indices{2});
            expectOrderMatchesBits(out);
        }
    }
}

class SelectionGroupPatternTest : public SceneTest {
protected:
    // The owner sets the class of the group and, with it, which table names are looked up in and
    // what numbers mean.
    Indices select(AttributeOwner owner, std::string_view pattern, bool ordered = false) {
        ElementGroup out(&strings, "out", owner, 0, ordered, false);
        EXPECT_TRUE(parseElementPattern(detail, owner, pattern, out, nullptr, nullptr));
        if (!ordered) {
            return membersOf(out);
        }
        expectOrderMatchesBits(out);
        return orderOf(out);
    }
};

TEST_F(SelectionGroupPatternTest, PointGroupsByNameAndWildcard) {
    // A lone "*" means every element, but "**" and "*r*" are matched against group names and give
    // the union of the groups found: points 2, 4, 6 and 8 are in none of them. Names are
    // case-sensitive, and "hidden" is found neither by name nor by wildcard. Groups overlap at
    // point 3, so "grpA ^grpB" leaves 1 and the reverse leaves 5 and 7.
    const std::vector<SelectCase> cases = {
        {"grpA", {1, 3}},
        {"grp*", {1, 3, 5, 7}},
        {"grp?", {1, 3, 5, 7}},
        {"**", {0, 1, 3, 5, 7, 9}},
        {"*r*", {0, 1, 3, 5, 7, 9}},
        {"GRPA", {}},
        {"nomatch", {}},
        {"hidden", {}},
        {"hid*", {}},
        {"grpA ^grpB", {1}},
        {"grpB ^grpA", {5, 7}},
        {"!grpA", {0, 2, 4, 5, 6, 7, 8, 9}},
        {"^grpA", {}},
        {"other 4-5 grpA", {0, 1, 3, 4, 5}},
        {"* ^grp*", {0, 2, 4, 6, 8, 9}},
        {"!shared", range(0, 8)},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(select(AttributeOwner::Point, c.pattern), c.expected);
    }
}

TEST_F(SelectionGroupPatternTest, OrderedOutputFollowsGroupOrders) {
    // grpB records 7, 3, 5. After grpA has placed 1 and 3, grpB adds just 7 and 5, because 3 keeps
    // its earlier place. Removing 3 and naming it again moves it to the end. A complement has no
    // order of its own and comes out ascending.
    const std::vector<SelectCase> cases = {
        {"grpB", {7, 3, 5}},
        {"grpA grpB", {1, 3, 7, 5}},
        {"grpB grpA", {7, 3, 5, 1}},
        {"grp*", {1, 3, 7, 5}},
        {"5 grpB", {5, 7, 3}},
        {"grpB ^3 3", {7, 5, 3}},
        {"!grpB", {0, 1, 2, 4, 6, 8, 9}},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(select(AttributeOwner::Point, c.pattern, true), c.expected);
    }
}

TEST_F(SelectionGroupPatternTest, VertexNumbersNamePrimitives) {
    // For vertices a number picks a primitive and selects its vertices: primitive 0 has vertices 0
    // to 3, 1 has 4 to 6, 2 has 7 to 9 and 3 has 10. Group names still name vertices directly, so
    // "corner" is vertex 0 alone. Counting down from 9223372036854775807 by 3 lands on numbers
    // with remainder 1, and among the four primitives that is 1.
    const std::vector<SelectCase> cases = {
        {"2", {7, 8, 9}},
        {"0-1", range(0, 6)},
        {"3", {10}},
        {"4", {}},
        {"3-99999", {10}},
        {"3-9223372036854775807:1,2", {10}},
        {"9223372036854775807-0:3", {4, 5, 6}},
        {"*", range(0, 10)},
        {"corner", {0}},
        {"!corner", range(1, 10)},
        {"* ^1", {0, 1, 2, 3, 7, 8, 9, 10}},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(select(AttributeOwner::Vertex, c.pattern), c.expected);
    }
    // The primitives come in the reversed order written, but the vertices within each stay
    // ascending.
    EXPECT_EQ(select(AttributeOwner::Vertex, "1-0", true), (Indices{4, 5, 6, 0, 1, 2, 3}));
}

TEST_F(SelectionGroupPatternTest, EachOwnerReadsItsOwnGroups) {
    // The name grpA exists for points and for primitives with different members; each owner must
    // see its own, and vertices and the detail see none.
    EXPECT_EQ(select(AttributeOwner::Primitive, "grpA"), Indices{1});
    EXPECT_EQ(select(AttributeOwner::Primitive, "prims ^2"), Indices{0});
    EXPECT_EQ(select(AttributeOwner::Primitive, "corner"), Indices{});
    EXPECT_EQ(select(AttributeOwner::Vertex, "grpA"), Indices{});
    EXPECT_EQ(select(AttributeOwner::Detail, "grpA"), Indices{});
    // The detail counts as a single element with index 0, so "0-5" is cut down to it and "1" is
    // out of range.
    EXPECT_EQ(select(AttributeOwner::Detail, "*"), Indices{0});
    EXPECT_EQ(select(AttributeOwner::Detail, "0-5"), Indices{0});
    EXPECT_EQ(select(AttributeOwner::Detail, "1"), Indices{});
}

// A live group made straight through its table at another count has no bits
// that fit the selection; it must not leave entries in an ordered result.
TEST_F(SelectionGroupPatternTest, GroupOfAnotherSizeSelectsNothing) {
    // One size below and one above the scene's 10 points, as a group may be too short or too long
    // to fit.
    for (const int64_t size : {5, 4000}) {
        SCOPED_TRACE(size);
        const std::string name = "odd" + std::to_string(size);
        ElementGroup* odd = detail.groupTables[0].create(name, AttributeOwner::Point, size, false, false);
        // Index 2 exists among the points too, so it would show up in the results below if the
        // mismatched group were read anyway.
        odd->add(2);
        odd->add(size - 1);
        EXPECT_EQ(select(AttributeOwner::Point, name + " 4", true), Indices{4});
        EXPECT_EQ(select(AttributeOwner::Point, name + " grpA"), (Indices{1, 3}));
    }
}

// Whatever a scratch held before, and whether one is passed at all, the
// result is the same.
TEST_F(SelectionGroupPatternTest, ScratchReuseDoesNotChangeResults) {
    struct Step {
        AttributeOwner owner;
        std::string_view pattern;
        bool ordered;
    };
    // Neighbouring steps change class, and with it element count, and mix ordered with unordered,
    // so leftovers of a wrong size or an old order would be noticed.
    const std::vector<Step> steps = {
        {AttributeOwner::Point, "grpB 2", true},   {AttributeOwner::Vertex, "!corner", false},
        {AttributeOwner::Point, "!grpB", true},    {AttributeOwner::Primitive, "1 prims", true},
        {AttributeOwner::Point, "grpA", false},    {AttributeOwner::Vertex, "2-0:2", true},
        {AttributeOwner::Point, "* ^grpB", false}, {AttributeOwner::Primitive, "!0", false},
    };
    PatternScratch scratch;
    for (int round = 0; round < 2; ++round) {
        for (const Step& s : steps) {
            SCOPED_TRACE(s.pattern);
            // Parsed without a scratch, as the reference for the group that uses the shared one.
            ElementGroup fresh(&strings, "fresh", s.owner, 0, s.ordered, false);
            ElementGroup reused(&strings, "reused", s.owner, 0, s.ordered, false);
            ASSERT_TRUE(parseElementPattern(detail, s.owner, s.pattern, fresh, nullptr, nullptr));
            ASSERT_TRUE(parseElementPattern(detail, s.owner, s.pattern, reused, nullptr, &scratch));
            // Members are compared for ordered steps as well, so a set of bits that disagrees with
            // a correct order list is caught.
            EXPECT_EQ(membersOf(reused), membersOf(fresh));
            if (s.ordered) {
                EXPECT_EQ(orderOf(reused), orderOf(fresh));
            }
        }
    }
}

}  // namespace
}  // namespace zv::geo
