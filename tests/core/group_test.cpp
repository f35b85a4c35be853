/*
 * Checks the element groups of a Detail. Membership lives in a bit array; an ordered group also
 * keeps its members in join order, with a positions attribute that maps each element back to its
 * place in that list. Removal leaves a -1 hole in the order, and compaction closes the holes once
 * they pass half. The tests change groups directly or by resizing the detail, then use
 * expectOrderInvariants to see that bits, order and positions still agree.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/element_group_table.h"
#include "detail_test_support.h"

namespace zv::geo {
namespace {

using testing::ContainerTest;

std::vector<int64_t> orderOf(const ElementGroup& g) {
    return {g.order.begin(), g.order.end()};
}

// The order without its holes.
std::vector<int64_t> joinOrderOf(const ElementGroup& g) {
    std::vector<int64_t> order;
    for (int64_t e : g.order) {
        if (e >= 0) {
            order.push_back(e);
        }
    }
    return order;
}

// Reads the bits alone and so gives ascending indices, which lets a test see membership apart from
// the order.
std::vector<int64_t> membersOf(const ElementGroup& g) {
    std::vector<int64_t> members;
    g.bits.forEachSetBit(0, g.bits.size(), [&](int64_t i) { members.push_back(i); });
    return members;
}

// Every member has its order position and every non-member -1.
void expectOrderInvariants(const ElementGroup& g) {
    int64_t holes = 0;
    for (std::size_t k = 0; k < g.order.size(); ++k) {
        if (g.order[k] < 0) {
            ++holes;
            continue;
        }
        EXPECT_TRUE(g.contains(g.order[k]));
        // The position must point back to this very slot, so an element listed twice fails at one
        // of its two places.
        EXPECT_EQ(g.positions.get(g.order[k], 0), static_cast<long long>(k));
    }
    EXPECT_EQ(holes, g.holes);
    EXPECT_LE(2 * g.holes, static_cast<int64_t>(g.order.size()));
    for (int64_t i = 0; i < g.bits.size(); ++i) {
        if (!g.contains(i)) {
            EXPECT_EQ(g.positions.get(i, 0), -1) << i;
        }
    }
}

class GroupTest : public ContainerTest {
protected:
    // As a member of the derived fixture it is destroyed before the strings table in the base, so
    // its groups can still release their names.
    Detail detail{&strings};

    void SetUp() override { detail.setPointCount(12); }

    ElementGroup& ordered(std::string_view name = "g") {
        ElementGroup* g = detail.addGroup(AttributeOwner::Point, name, true, false);
        EXPECT_NE(g, nullptr);
        return *g;
    }
};

struct NameCase {
    AttributeOwner owner;
    const char* name;
    bool accepted;
};

class GroupNameTest : public GroupTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(GroupNameTest, AddGroupChecksOwnerAndName) {
    const NameCase& c = GetParam();
    ElementGroup* g = detail.addGroup(c.owner, c.name, false, false);
    EXPECT_EQ(g != nullptr, c.accepted);
    if (g) {
        EXPECT_EQ(g->owner, c.owner);
        EXPECT_EQ(g->memberCount(), 0);
    }
}

// A name starts with a letter or underscore and goes on with letters, digits and underscores;
// bytes outside ASCII and the empty name are refused. A good name does not help when the owner is
// Detail or lies outside the enum.
INSTANTIATE_TEST_SUITE_P(Names, GroupNameTest,
                         ::testing::Values(NameCase{AttributeOwner::Point, "_a1", true},
                                           NameCase{AttributeOwner::Vertex, "Edge_9", true},
                                           NameCase{AttributeOwner::Primitive, "z", true},
                                           NameCase{AttributeOwner::Point, "1abc", false},
                                           NameCase{AttributeOwner::Point, "a-b", false},
                                           NameCase{AttributeOwner::Point, "a b", false},
                                           NameCase{AttributeOwner::Point, "", false},
                                           NameCase{AttributeOwner::Point, "caf\xc3\xa9", false},
                                           NameCase{AttributeOwner::Detail, "ok", false},
                                           NameCase{static_cast<AttributeOwner>(-1), "ok", false}));

TEST_F(GroupTest, NameTakenByALiveGroupIsRefused) {
    ElementGroup* g = detail.addGroup(AttributeOwner::Point, "sel", false, false);
    ASSERT_NE(g, nullptr);
    // The flags do not matter for the clash, but the owner does: each owner has its own table, so
    // a primitive group may use the same name.
    EXPECT_EQ(detail.addGroup(AttributeOwner::Point, "sel", true, false), nullptr);
    EXPECT_NE(detail.addGroup(AttributeOwner::Primitive, "sel", false, false), nullptr);
    EXPECT_EQ(detail.groupTables[0].find("sel"), g);
}

TEST_F(GroupTest, RemovedGroupIsRevivedClearedWithNewFlagsAndSize) {
    ElementGroup& g = ordered("sel");
    g.add(3);
    g.add(1);
    const int32_t name = g.nameId;
    ASSERT_TRUE(detail.groupTables[0].remove("sel"));
    EXPECT_FALSE(detail.groupTables[0].remove("sel"));
    EXPECT_EQ(detail.groupTables[0].find("sel"), nullptr);
    EXPECT_TRUE(strings.isValid(name));
    EXPECT_TRUE(g.contains(3));

    // The count changes while the group is retired, so revival has to give it the current 20 bits
    // and not the 12 it was made with.
    detail.setPointCount(20);
    ElementGroup* revived = detail.addGroup(AttributeOwner::Point, "sel", false, true);
    EXPECT_EQ(revived, &g);
    EXPECT_TRUE(detail.groupTables[0].retired.empty());
    EXPECT_EQ(g.bits.size(), 20);
    EXPECT_EQ(g.memberCount(), 0);
    EXPECT_FALSE(g.ordered);
    EXPECT_TRUE(g.internal);
    EXPECT_TRUE(g.order.empty());
    EXPECT_EQ(g.positions.size(), 0);

    ASSERT_TRUE(detail.groupTables[0].remove("sel"));
    ElementGroup* again = detail.addGroup(AttributeOwner::Point, "sel", true, false);
    EXPECT_EQ(again, &g);
    EXPECT_TRUE(g.ordered);
    EXPECT_EQ(g.positions.size(), 20);
    // Index 19 exists only at the new size, so this add exercises both the bits and the positions
    // rebuilt by the revival.
    g.add(19);
    EXPECT_EQ(orderOf(g), (std::vector<int64_t>{19}));
    expectOrderInvariants(g);
}

TEST_F(GroupTest, RemovalLeavesHolesUntilMoreThanHalfThenCompacts) {
    ElementGroup& g = ordered();
    g.add(5);
    g.add(2);
    g.add(9);
    // Adding a member again does not move it to the end.
    g.add(2);
    EXPECT_EQ(orderOf(g), (std::vector<int64_t>{5, 2, 9}));
    const int64_t id = g.orderDataId;
    // One hole in three entries is not more than half, so the slot stays as -1 and 9 keeps
    // position 2.
    g.remove(2);
    EXPECT_EQ(orderOf(g), (std::vector<int64_t>{5, -1, 9}));
    EXPECT_EQ(g.holes, 1);
    EXPECT_NE(g.orderDataId, id);
    // This makes two holes of three, so the list compacts to the single member 5 at position 0.
    g.remove(9);
    EXPECT_EQ(orderOf(g), (std::vector<int64_t>{5}));
    EXPECT_EQ(g.holes, 0);
    EXPECT_EQ(g.positions.get(5, 0), 0);
    EXPECT_EQ(membersOf(g), (std::vector<int64_t>{5}));
    expectOrderInvariants(g);
}

TEST_F(GroupTest, SetRangeAppendsOnlyNewMembersAscending) {
    ElementGroup& g = ordered();
    g.add(4);
    // The range is half open. Element 4 is already a member and keeps its place in front; only 3
    // and 5 are appended.
    g.setRange(3, 6, true);
    EXPECT_EQ(orderOf(g), (std::vector<int64_t>{4, 3, 5}));
    // Bounds outside the group are clipped to 0 and 12, so all twelve points are now in.
    g.setRange(-5, 100, true);
    EXPECT_EQ(g.order.size(), 12u);
    g.setRange(2, 11, false);
    EXPECT_EQ(membersOf(g), (std::vector<int64_t>{0, 1, 11}));
    expectOrderInvariants(g);
}

TEST_F(GroupTest, SetOrderedBuildsAscendingOrderAndUnorderedDropsIt) {
    ElementGroup* g = detail.addGroup(AttributeOwner::Point, "g", false, false);
    g->add(7);
    g->add(1);
    g->add(4);
    EXPECT_EQ(g->orderDataId, 0);
    EXPECT_EQ(g->positions.tupleSize(), 0);
    // An unordered group does not record that 7 joined first, so the order is built from the bits
    // and comes out ascending.
    g->setOrdered(true);
    EXPECT_EQ(orderOf(*g), (std::vector<int64_t>{1, 4, 7}));
    EXPECT_NE(g->orderDataId, 0);
    expectOrderInvariants(*g);
    g->setOrdered(false);
    EXPECT_TRUE(g->order.empty());
    EXPECT_EQ(g->orderDataId, 0);
    EXPECT_EQ(g->positions.table(), nullptr);
    EXPECT_EQ(membersOf(*g), (std::vector<int64_t>{1, 4, 7}));
}

TEST_F(GroupTest, ShrinkingDropsMembersFromOrderBeforeTheBits) {
    ElementGroup& g = ordered();
    g.add(1);
    g.add(8);
    g.add(3);
    detail.setPointCount(5);
    EXPECT_EQ(g.bits.size(), 5);
    // The dropped member 8 may leave a hole between 1 and 3, so the comparison skips holes.
    EXPECT_EQ(joinOrderOf(g), (std::vector<int64_t>{1, 3}));
    EXPECT_EQ(g.positions.size(), 5);
    detail.setPointCount(12);
    // Growing back must not bring 8 in again; the regained elements start as non-members with
    // position -1.
    EXPECT_FALSE(g.contains(8));
    expectOrderInvariants(g);
}

TEST_F(GroupTest, InvertOfOrderedGroupGivesAscendingOrder) {
    detail.setPointCount(4);
    ElementGroup& g = ordered();
    g.add(2);
    // The new members never joined one by one, so there is no join order to keep and they are
    // listed ascending.
    g.invert();
    EXPECT_EQ(membersOf(g), (std::vector<int64_t>{0, 1, 3}));
    EXPECT_EQ(orderOf(g), (std::vector<int64_t>{0, 1, 3}));
    expectOrderInvariants(g);

    ElementGroup* plain = detail.addGroup(AttributeOwner::Point, "plain", false, false);
    plain->add(0);
    plain->invert();
    EXPECT_EQ(membersOf(*plain), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(plain->memberCount(), 3);
}

TEST_F(GroupTest, ClearEmptiesMembersAndOrder) {
    ElementGroup& g = ordered();
    g.setRange(0, 12, true);
    const int64_t positionsId = g.positions.dataId();
    g.clear();
    EXPECT_EQ(g.memberCount(), 0);
    EXPECT_TRUE(g.order.empty());
    EXPECT_NE(g.positions.dataId(), positionsId);
    EXPECT_FALSE(g.positions.modified());
    expectOrderInvariants(g);
}

TEST_F(GroupTest, OrderMaintenanceLeavesTheBitsToTheCaller) {
    ElementGroup& target = ordered("t");
    ElementGroup* source = detail.addGroup(AttributeOwner::Point, "s", true, false);
    target.add(6);
    source->add(9);
    source->add(6);
    source->add(2);
    // Element 6 is already in the target's order and is skipped; 9 and 2 follow in the source's
    // join order.
    ElementGroup::appendToOrder(*source, target);
    EXPECT_EQ(orderOf(target), (std::vector<int64_t>{6, 9, 2}));
    // Until the bits are combined, 9 and 2 are in the order without being members, so the
    // invariants can be checked only after this.
    target.bits.combine(source->bits, BitArray::Op::Or);
    expectOrderInvariants(target);

    ElementGroup::removeBitsFromOrder(source->bits, 0, 12, target);
    EXPECT_EQ(membersOf(target), (std::vector<int64_t>{2, 6, 9}));
    EXPECT_TRUE(target.order.empty());
    // The order went first while the bits still said 2, 6 and 9; this step finishes the removal.
    target.bits.combine(source->bits, BitArray::Op::AndNot);
    EXPECT_TRUE(membersOf(target).empty());

    // Taken from bits, the new entries come ascending, unlike appendToOrder, and starting at 3
    // leaves out 2.
    ElementGroup::appendBitsToOrder(source->bits, 3, 12, target);
    EXPECT_EQ(orderOf(target), (std::vector<int64_t>{6, 9}));
}

TEST_F(GroupTest, OrderCallsOnUnorderedGroupsChangeNothing) {
    ElementGroup* plain = detail.addGroup(AttributeOwner::Point, "plain", false, false);
    ElementGroup* source = detail.addGroup(AttributeOwner::Point, "src", true, false);
    plain->add(3);
    source->add(5);
    // Callers need not ask whether a group is ordered: these five calls must neither create
    // positions nor touch membership.
    plain->removeFromOrder(3);
    plain->removeRangeFromOrder(0, 12);
    ElementGroup::removeBitsFromOrder(source->bits, 0, 12, *plain);
    ElementGroup::appendToOrder(*source, *plain);
    ElementGroup::appendBitsToOrder(source->bits, 0, 12, *plain);
    EXPECT_TRUE(plain->order.empty());
    EXPECT_EQ(plain->positions.table(), nullptr);
    EXPECT_EQ(membersOf(*plain), (std::vector<int64_t>{3}));
}

TEST_F(GroupTest, RemoveBitsFromOrderIgnoresIndicesPastTheGroup) {
    ElementGroup& g = ordered();
    g.add(11);
    BitArray wide;
    wide.resize(3000);
    wide.setRange(0, 3000, true);
    // The bits reach far past the 12 points of the group. Indices beyond its size have no position
    // to look up and must be skipped.
    ElementGroup::removeBitsFromOrder(wide, 0, 3000, g);
    EXPECT_TRUE(g.order.empty());
    EXPECT_TRUE(g.contains(11));
}

TEST_F(GroupTest, DestructionAndPurgeReleaseGroupNames) {
    // The test holds one reference of its own to each name, so the ids stay valid after the groups
    // let go and the remaining count can be measured.
    const int32_t live = strings.add("live");
    const int32_t gone = strings.add("gone");
    {
        Detail d(&strings);
        d.setVertexAndPrimitiveCounts(4, 2);
        ASSERT_NE(d.addGroup(AttributeOwner::Vertex, "live", false, false), nullptr);
        ASSERT_NE(d.addGroup(AttributeOwner::Primitive, "gone", true, false), nullptr);
        ASSERT_TRUE(d.groupTables[2].remove("gone"));
        // Retiring keeps the name; purging destroys the group and releases it, leaving only the
        // test's reference.
        d.purgeRetired();
        EXPECT_TRUE(d.groupTables[2].retired.empty());
        expectReferences(gone, 1);
    }
    // The live group gave up its name when the Detail was destroyed at the end of the block.
    expectReferences(live, 1);
}

}  // namespace
}  // namespace zv::geo
