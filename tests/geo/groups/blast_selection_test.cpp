/*
 * Checks that a pattern naming one plain group can be used as that group directly, with the same
 * outcome as evaluating the pattern. The fixture builds one detail with point, vertex, primitive
 * and edge groups, and both tests read from it. The first test asks wholeGroupSelection which
 * patterns qualify and compares each group it returns, element by element, with what
 * selectElements produces. The second runs blast twice on the same input, once with a qualifying
 * pattern and once with an equivalent one that repeats the name, and compares the resulting
 * topology.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/group_type_selection.h"
#include "core/strings_table.h"
#include "geo/groups/blast.h"
#include "geo/groups/blast_selection.h"

namespace zv::geo::groups {
namespace {

constexpr int64_t kPoints = 3000;
constexpr int64_t kPrims = 2500;

// Quads over several pages, with groups of every kind the selection can meet.
class BlastSelectionTest : public testing::Test {
public:
    BlastSelectionTest() : d(&strings) {
        d.setPointCount(kPoints);
        d.setVertexAndPrimitiveCounts(4 * kPrims, kPrims);
        for (int64_t p = 0; p < kPrims; ++p) {
            // Primitives 0, 7, 14 and so on are open and the others closed, so the comparison of
            // the closed flag after a deletion sees both values.
            d.setPrimitive(p, 4 * p, 4, p % 7 != 0);
            for (int64_t k = 0; k < 4; ++k) {
                // Vertex k of primitive p sits on point p + 5k, at most 2499 + 15 = 2514, so
                // points from 2515 on belong to no primitive.
                d.setVertexPoint(4 * p + k, (p + k * 5) % (kPoints - 100));
            }
        }
        fill(d.addGroup(AttributeOwner::Primitive, "odd", false, false), kPrims, 2, 1);
        fill(d.addGroup(AttributeOwner::Point, "pts", false, false), kPoints, 3, 0);
        fill(d.addGroup(AttributeOwner::Vertex, "vtx", false, false), 4 * kPrims, 5, 2);
        fill(d.addGroup(AttributeOwner::Primitive, "both", false, false), kPrims, 4, 1);
        fill(d.addGroup(AttributeOwner::Point, "both", false, false), kPoints, 6, 5);
        fill(d.addGroup(AttributeOwner::Primitive, "hidden", false, true), kPrims, 3, 0);
        GroupTable& prims = d.groupTables[static_cast<std::size_t>(AttributeOwner::Primitive)];
        // Both groups go straight into the table under one name, with members 0, 5, 10... and 3,
        // 8, 13..., so the name alone does not settle on one group.
        fill(prims.create("dup", AttributeOwner::Primitive, kPrims, false, false), kPrims, 5, 0);
        fill(prims.create("dup", AttributeOwner::Primitive, kPrims, false, false), kPrims, 5, 3);
        d.edgeGroups.create("ring", false)->add(0, 1);
    }

    static void fill(ElementGroup* g, int64_t count, int64_t stride, int64_t offset) {
        // A fatal assertion returns from this helper only; the constructor or test that called it
        // goes on.
        ASSERT_NE(g, nullptr);
        for (int64_t i = offset; i < count; i += stride) {
            g->add(i);
        }
    }

    // Must stay declared before d, which holds a pointer to it: members are built in this order
    // and destroyed in reverse.
    StringsTable strings;
    Detail d;
};

struct SelectionCase {
    const char* pattern;
    GroupTypeParm type;
    AttributeOwner owner;
    // True if wholeGroupSelection must return a group, false if it must return null and leave the
    // pattern to the evaluation.
    bool whole;
};

TEST_F(BlastSelectionTest, WholeGroupEqualsTheEvaluatedPattern) {
    const AttributeOwner prim = AttributeOwner::Primitive;
    const AttributeOwner point = AttributeOwner::Point;
    GroupTable& prims = d.groupTables[static_cast<std::size_t>(prim)];
    // Sized for 10 elements while the detail has 2500 primitives, so its bits do not cover the
    // owner and it must be turned down despite its plain name.
    fill(prims.create("short", prim, 10, false, false), 10, 2, 0);
    const SelectionCase cases[] = {
        {"odd", GroupTypeParm::Prims, prim, true},      {"odd", GroupTypeParm::Guess, prim, true},
        {"pts", GroupTypeParm::Points, point, true},    {"pts", GroupTypeParm::Guess, point, true},
        {"both", GroupTypeParm::Guess, prim, true},     {"both", GroupTypeParm::Points, point, true},
        {"vtx", GroupTypeParm::Guess, point, false},    {"vtx", GroupTypeParm::Vertices, point, false},
        {"odd", GroupTypeParm::Points, point, false},   {"ring", GroupTypeParm::Edges, point, false},
        {"ring", GroupTypeParm::Guess, point, false},   {"odd*", GroupTypeParm::Prims, prim, false},
        {"od?", GroupTypeParm::Prims, prim, false},     {"odd pts", GroupTypeParm::Guess, prim, false},
        {" odd", GroupTypeParm::Prims, prim, false},    {"^odd", GroupTypeParm::Prims, prim, false},
        {"!odd", GroupTypeParm::Prims, prim, false},    {"dup", GroupTypeParm::Prims, prim, false},
        {"hidden", GroupTypeParm::Prims, prim, false},  {"short", GroupTypeParm::Prims, prim, false},
        {"missing", GroupTypeParm::Prims, prim, false}, {"0-9", GroupTypeParm::Prims, prim, false},
        {"", GroupTypeParm::Prims, prim, false},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(std::string("pattern '") + c.pattern + "'");
        const ElementGroup* whole = wholeGroupSelection(d, c.pattern, c.type, c.owner);
        EXPECT_EQ(whole != nullptr, c.whole);
        if (!whole) {
            continue;
        }
        // Starts with size 0, so the size check below also shows that selectElements sizes its
        // output to the owner's element count.
        ElementGroup evaluated(nullptr, {}, c.owner, 0, false, false);
        bool all = false;
        TrackedString error;
        ASSERT_TRUE(selectElements(d, c.pattern, c.type, c.owner, evaluated, all, &error, nullptr));
        ASSERT_FALSE(all);
        const int64_t count = d.attributes(c.owner).elementCount;
        ASSERT_EQ(whole->bits.size(), evaluated.bits.size());
        int64_t selected = 0;
        for (int64_t i = 0; i < count; ++i) {
            ASSERT_EQ(whole->contains(i), evaluated.contains(i)) << "element " << i;
            selected += whole->contains(i) ? 1 : 0;
        }
        // Two empty groups would agree on everything above; this makes sure that real members were
        // compared.
        EXPECT_GT(selected, 0);
    }
}

// A repeated name selects the same elements through the evaluation.
TEST_F(BlastSelectionTest, DeletionByWholeGroupMatchesTheEvaluatedPath) {
    struct Deletion {
        const char* name;
        int32_t groupType;
        AttributeOwner owner;
        bool negate;
    };
    const Deletion deletions[] = {{"odd", 4, AttributeOwner::Primitive, false},
                                  {"odd", 0, AttributeOwner::Primitive, true},
                                  {"pts", 3, AttributeOwner::Point, false},
                                  {"pts", 0, AttributeOwner::Point, true}};
    for (const Deletion& del : deletions) {
        SCOPED_TRACE(std::string(del.name) + (del.negate ? " negated" : ""));
        BlastSettings direct;
        direct.pattern = del.name;
        direct.groupType = del.groupType;
        direct.negate = del.negate;
        ASSERT_NE(
            wholeGroupSelection(d, direct.pattern, static_cast<GroupTypeParm>(del.groupType), del.owner),
            nullptr);
        BlastSettings evaluated = direct;
        // Naming the group twice, as in "odd odd", leaves the selected set unchanged but is no
        // longer a single group name.
        evaluated.pattern = std::string(del.name) + " " + del.name;
        Detail a(&strings);
        Detail b(&strings);
        BlastScratch sa;
        BlastScratch sb;
        TrackedString error;
        ASSERT_TRUE(blast(a, d, direct, sa, nullptr, error));
        ASSERT_TRUE(blast(b, d, evaluated, sb, nullptr, error));
        // Without an actual deletion both outputs could be equal copies of the input and the
        // comparisons below would prove nothing.
        ASSERT_LT(a.primitiveCount(), d.primitiveCount());
        // The counts are compared first because the loops below index both details by the counts
        // of a.
        ASSERT_EQ(a.pointCount(), b.pointCount());
        ASSERT_EQ(a.vertexCount(), b.vertexCount());
        ASSERT_EQ(a.primitiveCount(), b.primitiveCount());
        for (int64_t p = 0; p < a.primitiveCount(); ++p) {
            const PrimitiveInfo x = a.primitiveInfo(p);
            const PrimitiveInfo y = b.primitiveInfo(p);
            ASSERT_EQ(x.start, y.start) << "primitive " << p;
            ASSERT_EQ(x.vertexCount, y.vertexCount) << "primitive " << p;
            ASSERT_EQ(x.closed, y.closed) << "primitive " << p;
        }
        for (int64_t v = 0; v < a.vertexCount(); ++v) {
            ASSERT_EQ(a.vertexPoint.get(v, 0), b.vertexPoint.get(v, 0)) << "vertex " << v;
        }
    }
}

}  // namespace
}  // namespace zv::geo::groups
