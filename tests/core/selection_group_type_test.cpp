/*
 * Checks the step before and after pattern parsing: deciding which class of group a pattern speaks
 * of, and converting what it selects into the class the caller wants. The guess tests look at the
 * decision alone, and the type tests run the whole path from pattern to converted group. A large
 * strip of quads then compares conversions with a plain walk over its primitives, and a detail
 * without primitives covers an empty target. In these tests a blank pattern is reported through a
 * flag instead of being filled in.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/element_selection_scratch.h"
#include "core/group_type_selection.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "selection_test_support.h"

namespace zv::geo {
namespace {

using selection_testing::addPrimitive;
using selection_testing::expectOrderMatchesBits;
using selection_testing::Indices;
using selection_testing::membersOf;
using selection_testing::orderOf;
using selection_testing::SceneTest;

constexpr AttributeOwner kPoint = AttributeOwner::Point;
constexpr AttributeOwner kVertex = AttributeOwner::Vertex;
constexpr AttributeOwner kPrim = AttributeOwner::Primitive;

// The owner is the class the caller asks for and serves as a preference, not as the answer. An
// edge guess is reported as Primitive with isEdge set.
struct GuessCase {
    std::string_view pattern;
    AttributeOwner owner;
    AttributeOwner expected;
    bool isEdge;
    bool found;
};

using SelectionGuessTest = SceneTest;

TEST_F(SelectionGuessTest, FirstTokenWithAHintDecides) {
    // Numbers, "*", "@" tokens and bare markers give no hint, and without one the answer is
    // Primitive with found false. Leading "^" and "!" are ignored. Later tokens cannot overrule
    // the first hint: "grpB seamA" is a point pattern and "seamA grpB" an edge pattern. For a name
    // held by several classes the asked owner wins; otherwise primitives go before points and
    // points before vertices, so "grpA" asked for vertices gives Primitive and "shared" asked for
    // primitives gives Point.
    const std::vector<GuessCase> cases = {
        {"", kPoint, kPrim, false, false},
        {"  ", kVertex, kPrim, false, false},
        {"0-3", kPoint, kPrim, false, false},
        {"* ^2 @x !5", kPoint, kPrim, false, false},
        {"^ !", kPoint, kPrim, false, false},
        {"p0-1", kPoint, kPrim, true, true},
        {"^!^p0-1", kPoint, kPrim, true, true},
        {"grpA", kPoint, kPoint, false, true},
        {"grpA", kPrim, kPrim, false, true},
        {"grpA", kVertex, kPrim, false, true},
        {"shared", kPrim, kPoint, false, true},
        {"shared", kVertex, kVertex, false, true},
        {"grpB", kPrim, kPoint, false, true},
        {"grpB", AttributeOwner::Detail, kPoint, false, true},
        {"!grpB", kPrim, kPoint, false, true},
        {"corner", kPoint, kVertex, false, true},
        {"5 grpB", kPrim, kPoint, false, true},
        {"nomatch grpB", kPrim, kPoint, false, true},
        {"grpB seamA", kPrim, kPoint, false, true},
        {"seamA grpB", kPrim, kPrim, true, true},
        {"seam*", kPoint, kPrim, true, true},
        {"p5", kPoint, kPrim, true, true},
        {"hidden", kPoint, kPrim, false, false},
        {"hiddenEdges", kPoint, kPrim, false, false},
        {"hidden* corner", kPoint, kVertex, false, true},
        {"@grpB", kPoint, kPrim, false, false},
        {"**", kVertex, kVertex, false, true},
    };
    for (const GuessCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pattern << " owner " << static_cast<int>(c.owner));
        // Both flags start as the opposite of what is expected, so a call that leaves one
        // unwritten fails the check.
        bool isEdge = !c.isEdge;
        bool found = !c.found;
        EXPECT_EQ(guessGroupClass(detail, c.pattern, c.owner, isEdge, &found), c.expected);
        EXPECT_EQ(isEdge, c.isEdge);
        EXPECT_EQ(found, c.found);
        bool again = !c.isEdge;
        // The found pointer is optional; without it the class and the edge flag must come out the
        // same.
        EXPECT_EQ(guessGroupClass(detail, c.pattern, c.owner, again, nullptr), c.expected);
        EXPECT_EQ(again, c.isEdge);
    }
}

// The type says how the pattern is read, the owner which class the result is in; they differ
// wherever a conversion is tested.
struct GroupTypeSelectCase {
    std::string_view pattern;
    GroupTypeParm type;
    AttributeOwner owner;
    Indices expected;
};

class SelectionByTypeTest : public SceneTest {
protected:
    Indices select(const GroupTypeSelectCase& c, bool ordered, PatternScratch* scratch = nullptr) {
        ElementGroup out(&strings, "out", c.owner, 0, ordered, false);
        // Starts true so that the call has to clear it: a pattern with any token, even one that
        // matches nothing, is not blank.
        bool all = true;
        EXPECT_TRUE(selectElements(detail, c.pattern, c.type, c.owner, out, all, nullptr, scratch));
        EXPECT_FALSE(all);
        // The output is sized for the class of the result, not for the class the pattern was
        // evaluated in.
        EXPECT_EQ(out.bits.size(), detail.attributes(c.owner).elementCount);
        if (!ordered) {
            return membersOf(out);
        }
        expectOrderMatchesBits(out);
        return orderOf(out);
    }
};

TEST_F(SelectionByTypeTest, EvaluatesInTheClassOfTheTypeAndConverts) {
    // With Guess, "0-3" names primitives and reaches points 0 to 8, as point 9 belongs to none. In
    // "4 other" the point group makes 4 a point as well, which lies in primitive 1. Converting
    // points to vertices takes the vertices that use the point: point 3 is vertex 3 and vertex 8.
    // The edge 2-3 is shared, so it gives primitives 0 and 2 and vertices 2, 3, 7 and 8. Type
    // values outside the enumerators, 7 and -1, act like Guess.
    const std::vector<GroupTypeSelectCase> cases = {
        {"0-3", GroupTypeParm::Points, kPoint, {0, 1, 2, 3}},
        {"0-3", GroupTypeParm::Guess, kPoint, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"1-2", GroupTypeParm::Guess, kPoint, {2, 3, 4, 5, 6, 7}},
        {"1", GroupTypeParm::Vertices, kVertex, {4, 5, 6}},
        {"grpA", GroupTypeParm::Points, kVertex, {1, 3, 8}},
        {"grpB", GroupTypeParm::Points, kPrim, {0, 1, 2}},
        {"9", GroupTypeParm::Points, kPrim, {}},
        {"9", GroupTypeParm::Points, kVertex, {}},
        {"corner", GroupTypeParm::Vertices, kPoint, {0}},
        {"2", GroupTypeParm::Vertices, kPoint, {2, 3, 7}},
        {"corner", GroupTypeParm::Vertices, kPrim, {0}},
        {"1", GroupTypeParm::Prims, kPoint, {4, 5, 6}},
        {"2", GroupTypeParm::Prims, kVertex, {7, 8, 9}},
        {"prims", GroupTypeParm::Prims, kPoint, {0, 1, 2, 3, 7}},
        {"grpB", GroupTypeParm::Guess, kPrim, {0, 1, 2}},
        {"4 other", GroupTypeParm::Guess, kPrim, {0, 1}},
        {"grpA", GroupTypeParm::Guess, kVertex, {4, 5, 6}},
        {"grpA", GroupTypeParm::Guess, kPoint, {1, 3}},
        {"nomatch", GroupTypeParm::Guess, kPoint, {}},
        {"hidden", GroupTypeParm::Points, kPrim, {}},
        {"3", static_cast<GroupTypeParm>(7), kPoint, {8}},
        {"3", static_cast<GroupTypeParm>(-1), kVertex, {10}},
        {"p0-1", GroupTypeParm::Guess, kPrim, {0}},
        {"p2-3", GroupTypeParm::Guess, kPrim, {0, 2}},
        {"seamB", GroupTypeParm::Guess, kPrim, {0}},
        {"*", GroupTypeParm::Edges, kPoint, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"@x", GroupTypeParm::Edges, kPoint, {}},
        {"p0-1", GroupTypeParm::Edges, kVertex, {0, 1}},
        {"p3-0", GroupTypeParm::Edges, kVertex, {0, 3}},
        {"p2-3", GroupTypeParm::Edges, kVertex, {2, 3, 7, 8}},
        {"p4-5-6", GroupTypeParm::Edges, kPrim, {1}},
        {"!p0-1", GroupTypeParm::Edges, kPrim, {0, 1, 2}},
        {"*", GroupTypeParm::Edges, kVertex, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const GroupTypeSelectCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pattern << " type " << static_cast<int>(c.type) << " owner "
                                          << static_cast<int>(c.owner));
        EXPECT_EQ(select(c, false), c.expected);
    }
}

TEST_F(SelectionByTypeTest, OrderedOutputFollowsTheWalk) {
    // Pattern order survives when the class stays the same: "2 0" on primitives gives 2, 0.
    // Converted to another element class it comes out ascending, so points give 0,1,2,3,7 and not
    // primitive 2's points first. Edges to points are the exception: the end points follow the
    // edges as written, 5,6 and then 0,1. Edges to vertices are ascending again.
    const std::vector<GroupTypeSelectCase> cases = {
        {"2 0", GroupTypeParm::Prims, kPoint, {0, 1, 2, 3, 7}},
        {"2 0", GroupTypeParm::Prims, kPrim, {2, 0}},
        {"grpB", GroupTypeParm::Points, kPoint, {7, 3, 5}},
        {"grpB", GroupTypeParm::Points, kPrim, {0, 1, 2}},
        {"p5-6 p0-1", GroupTypeParm::Edges, kPoint, {5, 6, 0, 1}},
        {"p3-7 p1-2", GroupTypeParm::Edges, kVertex, {1, 2, 8, 9}},
        {"p2-1 seamA", GroupTypeParm::Edges, kPoint, {2, 1, 5, 4}},
    };
    for (const GroupTypeSelectCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pattern << " type " << static_cast<int>(c.type) << " owner "
                                          << static_cast<int>(c.owner));
        EXPECT_EQ(select(c, true), c.expected);
    }
}

TEST_F(SelectionByTypeTest, BlankPatternSetsAllAndLeavesOutAlone) {
    for (const GroupTypeParm type : {GroupTypeParm::Guess, GroupTypeParm::Vertices, GroupTypeParm::Edges,
                                     GroupTypeParm::Points, GroupTypeParm::Prims}) {
        for (const std::string_view pattern : {"", " \t "}) {
            SCOPED_TRACE(static_cast<int>(type));
            // Size 3 differs from the scene's 10 points, so a call that resized or cleared the
            // group would be seen by the checks below.
            ElementGroup out(&strings, "out", kPoint, 3, false, false);
            out.add(1);
            bool all = false;
            EXPECT_TRUE(selectElements(detail, pattern, type, kPoint, out, all, nullptr, nullptr));
            EXPECT_TRUE(all);
            EXPECT_EQ(out.bits.size(), 3);
            EXPECT_EQ(membersOf(out), Indices{1});
        }
    }
}

// Kept holds the members expected in the output after the failure, which depend on whether a
// conversion was still due.
struct GroupTypeFailCase {
    std::string_view pattern;
    GroupTypeParm type;
    AttributeOwner owner;
    std::string_view failing;
    Indices kept;
};

TEST_F(SelectionByTypeTest, ElementPatternFailuresAreReported) {
    // With pattern and owner in the same class, the members found before the bad token stay: "1
    // @x" on points keeps 1. When a conversion would follow, the failure comes first and the
    // output is empty, although point 1 lies in primitive 0. "0 5-" shows both under Guess, where
    // the numbers mean primitives.
    const std::vector<GroupTypeFailCase> cases = {
        {"@x", GroupTypeParm::Points, kPoint, "@x", {}},
        {"1 @x", GroupTypeParm::Points, kPoint, "@x", {1}},
        {"1 @x", GroupTypeParm::Points, kPrim, "@x", {}},
        {"0 5-", GroupTypeParm::Guess, kPoint, "5-", {}},
        {"0 5-", GroupTypeParm::Guess, kPrim, "5-", {0}},
        {"grpB ^1:2", GroupTypeParm::Guess, kPrim, "1:2", {}},
    };
    for (const GroupTypeFailCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        ElementGroup out(&strings, "out", c.owner, 0, false, false);
        bool all = true;
        TrackedString error;
        EXPECT_FALSE(selectElements(detail, c.pattern, c.type, c.owner, out, all, &error, nullptr));
        EXPECT_FALSE(all);
        EXPECT_EQ(std::string_view(error), "Unsupported group pattern: " + std::string(c.failing));
        EXPECT_EQ(membersOf(out), c.kept);
    }
}

TEST_F(SelectionByTypeTest, EdgePatternsNeverWriteTheError) {
    ElementGroup out(&strings, "out", kPoint, 0, false, false);
    bool all = true;
    TrackedString error("earlier");
    // The first two tokens would fail an element pattern. Read as edges they select nothing, and
    // the path after them still counts.
    EXPECT_TRUE(
        selectElements(detail, "@x 5- p0-1", GroupTypeParm::Edges, kPoint, out, all, &error, nullptr));
    EXPECT_EQ(membersOf(out), (Indices{0, 1}));
    EXPECT_EQ(std::string_view(error), "earlier");
}

TEST_F(SelectionByTypeTest, ScratchReuseDoesNotChangeResults) {
    // The expected members stay empty because they are not looked at here: each result is compared
    // with the same selection made without a scratch. The types alternate so that the scratch
    // passes between edges, points, primitives and vertices.
    const std::vector<GroupTypeSelectCase> steps = {
        {"p0-1 !seamA", GroupTypeParm::Edges, kVertex, {}}, {"grpB", GroupTypeParm::Points, kPrim, {}},
        {"2 0", GroupTypeParm::Prims, kPoint, {}},          {"corner", GroupTypeParm::Guess, kPoint, {}},
        {"!grpB", GroupTypeParm::Points, kPoint, {}},       {"*", GroupTypeParm::Edges, kPoint, {}},
        {"1", GroupTypeParm::Vertices, kPrim, {}},
    };
    PatternScratch scratch;
    for (int round = 0; round < 2; ++round) {
        // Each scratch state is met by ordered and unordered outputs, so an order left by one
        // cannot leak into the other unseen.
        for (const bool ordered : {true, false}) {
            for (const GroupTypeSelectCase& c : steps) {
                SCOPED_TRACE(c.pattern);
                EXPECT_EQ(select(c, ordered, &scratch), select(c, ordered));
            }
        }
    }
}

// A strip of quads over a row of shared points, long enough for the
// conversion to split it among threads and pages; one group per class.
class SelectionByTypeLargeTest : public ::testing::Test {
protected:
    static constexpr int64_t kQuads = 5000;

    void SetUp() override {
        // Two points per crossbar and one more crossbar than quads: 10,002 points for 5,000 quads
        // and 20,000 vertices.
        detail.setPointCount(2 * (kQuads + 1));
        detail.setVertexAndPrimitiveCounts(4 * kQuads, kQuads);
        for (int64_t q = 0; q < kQuads; ++q) {
            // The corners run around the quad, so the far pair is swapped: quad 0 uses 0,1,3,2 and
            // quad 1 uses 2,3,5,4. Neighbours share two points, which makes a point lead to more
            // than one primitive.
            const int64_t corners[4] = {2 * q, 2 * q + 1, 2 * q + 3, 2 * q + 2};
            for (int64_t k = 0; k < 4; ++k) {
                detail.setVertexPoint(4 * q + k, corners[k]);
            }
            detail.setPrimitive(q, 4 * q, 4, true);
        }
        // Filled last, since fill reads the element counts set above. The different steps spread
        // the members over the whole range, so no part of the strip is left untested.
        fill(kPoint, "pts", 7, 3);
        fill(kVertex, "vtx", 11, 5);
        fill(kPrim, "prm", 13, 2);
    }

    // Members i with i % step == offset.
    void fill(AttributeOwner owner, std::string_view name, int64_t step, int64_t offset) {
        ElementGroup* g = detail.addGroup(owner, name, false, false);
        for (int64_t i = offset; i < detail.attributes(owner).elementCount; i += step) {
            g->add(i);
        }
    }

    // The owner's elements of the primitives that touch a member of the
    // class's group, found one primitive at a time.
    Indices expected(std::string_view name, AttributeOwner c, AttributeOwner owner) {
        // The group tables are indexed by the numeric value of the class.
        const ElementGroup& k = *detail.groupTables[static_cast<std::size_t>(c)].find(name);
        // One flag per element removes duplicates, for example a point reached from two quads, and
        // lets the list be read out in ascending order.
        std::vector<bool> touched(static_cast<std::size_t>(detail.attributes(owner).elementCount));
        for (int64_t p = 0; p < kQuads; ++p) {
            for (int64_t v = 4 * p; v < 4 * p + 4; ++v) {
                const int64_t w = detail.vertexPoint.get(v, 0);
                // The same corner is seen as point w, vertex v or primitive p, depending on the
                // class. Point 3 is in "pts" and is used by vertices 2 and 5, so a vertex owner
                // gets those two and a primitive owner gets quads 0 and 1.
                if (k.contains(c == kPoint ? w : c == kVertex ? v : p)) {
                    touched[static_cast<std::size_t>(owner == kPoint ? w : owner == kVertex ? v : p)] = true;
                }
            }
        }
        Indices members;
        for (std::size_t i = 0; i < touched.size(); ++i) {
            if (touched[i]) {
                members.push_back(static_cast<int64_t>(i));
            }
        }
        return members;
    }

    StringsTable strings;
    Detail detail{&strings};
};

TEST_F(SelectionByTypeLargeTest, ConversionsMatchTheWalkOverEveryPrimitive) {
    struct ConvertCase {
        std::string_view pattern;
        GroupTypeParm type;
        AttributeOwner c;
        AttributeOwner owner;
    };
    // The six ways to turn one of the three classes into another; c repeats the class of the type
    // so that expected can find the group.
    const std::vector<ConvertCase> cases = {
        {"pts", GroupTypeParm::Points, kPoint, kVertex},   {"pts", GroupTypeParm::Points, kPoint, kPrim},
        {"vtx", GroupTypeParm::Vertices, kVertex, kPoint}, {"vtx", GroupTypeParm::Vertices, kVertex, kPrim},
        {"prm", GroupTypeParm::Prims, kPrim, kPoint},      {"prm", GroupTypeParm::Prims, kPrim, kVertex},
    };
    for (const ConvertCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pattern << " owner " << static_cast<int>(c.owner));
        const Indices members = expected(c.pattern, c.c, c.owner);
        // An empty expectation would let a conversion that does nothing pass.
        ASSERT_FALSE(members.empty());
        for (const bool ordered : {false, true}) {
            ElementGroup out(&strings, "out", c.owner, 0, ordered, false);
            bool all = true;
            ASSERT_TRUE(selectElements(detail, c.pattern, c.type, c.owner, out, all, nullptr, nullptr));
            // Ordered outputs are compared by their members as well; the count below must then
            // agree with the list in both modes.
            EXPECT_EQ(membersOf(out), members);
            EXPECT_EQ(out.memberCount(), static_cast<int64_t>(members.size()));
        }
    }
}

TEST_F(SelectionByTypeLargeTest, NothingTouchedKeepsTheClearedSelection) {
    ElementGroup out(&strings, "out", kVertex, 0, false, false);
    bool all = true;
    // No group is called "none", so the primitive selection is empty and the conversion has
    // nothing to mark. The output must still have been sized to the 20,000 vertices.
    ASSERT_TRUE(selectElements(detail, "none", GroupTypeParm::Prims, kVertex, out, all, nullptr, nullptr));
    EXPECT_EQ(out.bits.size(), 4 * kQuads);
    EXPECT_EQ(out.memberCount(), 0);
}

TEST(SelectionByTypeEmptyTest, OwnerWithoutElementsGivesEmptySelection) {
    StringsTable strings;
    Detail detail(&strings);
    // Points but no primitives: under Points the pattern does select something, yet there is no
    // primitive to carry it over to.
    detail.setPointCount(3);
    for (const GroupTypeParm type : {GroupTypeParm::Guess, GroupTypeParm::Edges, GroupTypeParm::Points}) {
        SCOPED_TRACE(static_cast<int>(type));
        ElementGroup out(&strings, "out", AttributeOwner::Primitive, 5, false, false);
        // An old member in a group of size 5, which must be gone once the group shrinks to 0.
        out.add(4);
        bool all = true;
        EXPECT_TRUE(
            selectElements(detail, "* 0-2", type, AttributeOwner::Primitive, out, all, nullptr, nullptr));
        EXPECT_FALSE(all);
        EXPECT_EQ(out.bits.size(), 0);
    }
}

}  // namespace
}  // namespace zv::geo
