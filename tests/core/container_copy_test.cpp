/*
 * Checks that assigning one geometry container to another shares storage pages and yet behaves
 * like an independent copy. Each test starts from a source filled with attributes, topology, an
 * ordered point group and an edge group, assigns it, then writes to or destroys one side and looks
 * at the other. Sharing is seen by comparing page slots, and unchanged contents by data ids and
 * signatures. The strings table serves both containers, so names and string values must stay valid
 * as long as either one refers to them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/detail.h"
#include "detail_test_support.h"

namespace zv::geo {
namespace {

using testing::ContainerTest;

constexpr int64_t kPoints = 5000;  // five pages, the last one partial

template <class Store>
int64_t pageCount(const Store& store) {
    // An empty store may have no table at all, which counts as zero pages.
    return store.table() ? store.table()->pageCount() : 0;
}

// Pages (by index) whose slots differ between two stores.
template <class Store>
std::vector<int64_t> differingPages(const Store& a, const Store& b) {
    std::vector<int64_t> pages;
    for (int64_t k = 0; k < pageCount(a); ++k) {
        if (a.slot(k).word != b.slot(k).word || a.slot(k).refCount != b.slot(k).refCount) {
            pages.push_back(k);
        }
    }
    return pages;
}

class ContainerCopyTest : public ContainerTest {
protected:
    // Held in an optional so that a test can destroy the source while the copy lives on. The
    // strings table belongs to the base class and therefore outlives both containers.
    std::optional<Detail> source{std::in_place, &strings};
    Detail copy{&strings};

    void SetUp() override {
        Detail& s = *source;
        s.setPointCount(kPoints);
        s.setVertexAndPrimitiveCounts(kPoints, kPoints / 4);
        Attribute* p = s.P();
        Attribute* id = s.addAttribute(AttributeOwner::Point, "id", Storage::Int64, 1, 0, nullptr);
        // Each element gets a value computed from its index, so a page taken from the wrong place
        // shows up at once. Point i has x = i, y = -i and id 3i, and vertex i refers to point 4999
        // - i.
        for (int64_t i = 0; i < kPoints; ++i) {
            p->setFromDouble(i, 0, static_cast<double>(i));
            p->setFromDouble(i, 1, -static_cast<double>(i));
            id->setFromDouble(i, 0, static_cast<double>(3 * i));
            s.setVertexPoint(i, kPoints - 1 - i);
        }
        Attribute* label = s.addAttribute(AttributeOwner::Primitive, "label", Storage::String, 1, 0, nullptr);
        std::get<0>(label->values).set(1, 0, label->addString("one"));
        for (int64_t q = 0; q < kPoints / 4; ++q) {
            s.setPrimitive(q, 4 * q, 4, true);
        }
        ElementGroup* g = s.addGroup(AttributeOwner::Point, "sel", true, false);
        // Members are added in descending order, 4999, 4996 and so on down to 1, so the insertion
        // order differs from the index order and has to be copied separately. That makes 1667
        // members.
        for (int64_t i = kPoints - 1; i >= 0; i -= 3) {
            g->add(i);
        }
        // Removes the second member added, 4996, so the copy must also reproduce the state left by
        // a removal inside the order.
        g->remove(kPoints - 4);
        EdgeGroup* e = s.edgeGroups.create("seam", false);
        e->add(0, 1);
        e->add(7, 3);
    }

    // The name must exist in the container, since the result is a reference.
    Attribute& attribute(Detail& d, AttributeOwner owner, const char* name) {
        Attribute* a = d.findAttribute(owner, name);
        EXPECT_NE(a, nullptr) << name;
        return *a;
    }
};

TEST_F(ContainerCopyTest, CopySharesEveryPageAndOneWriteCopiesOnlyItsPage) {
    copy = *source;
    const auto& sourceP = std::get<2>(source->P()->values);
    const auto& copyP = std::get<2>(copy.P()->values);
    ASSERT_EQ(pageCount(copyP), 5);
    // The tables themselves are separate objects; what is shared is the pages their slots point
    // to. That is what lets one side replace a single slot.
    ASSERT_NE(copyP.table(), sourceP.table());
    EXPECT_TRUE(differingPages(sourceP, copyP).empty());
    EXPECT_TRUE(differingPages(source->vertexPoint, copy.vertexPoint).empty());
    EXPECT_TRUE(differingPages(source->primStart, copy.primStart).empty());
    const auto& sourceIds = std::get<1>(attribute(*source, AttributeOwner::Point, "id").values);
    EXPECT_TRUE(
        differingPages(sourceIds, std::get<1>(attribute(copy, AttributeOwner::Point, "id").values)).empty());
    const ElementGroup* sourceGroup = source->groupTables[0].find("sel");
    const ElementGroup* copyGroup = copy.groupTables[0].find("sel");
    for (int64_t k = 0; k < 5; ++k) {
        EXPECT_EQ(copyGroup->bits.pageSlot(k).page, sourceGroup->bits.pageSlot(k).page);
        // Every third point is a member, so each page mixes set and clear bits. This makes the
        // pointer comparison above one between real data pages.
        EXPECT_FALSE(BitArray::isConstant(copyGroup->bits.pageSlot(k)));
    }
    EXPECT_TRUE(differingPages(sourceGroup->positions, copyGroup->positions).empty());

    copy.P()->setFromDouble(2100, 0, 0.5);
    // Point 2100 lies on page 2, which covers 2048 to 3071. Point 2101 on the same page must
    // arrive in the private page with its old value.
    EXPECT_EQ(differingPages(sourceP, copyP), (std::vector<int64_t>{2}));
    EXPECT_EQ(copy.P()->getAsDouble(2100, 0), 0.5);
    EXPECT_EQ(source->P()->getAsDouble(2100, 0), 2100.0);
    EXPECT_EQ(copy.P()->getAsDouble(2101, 0), 2101.0);

    // Writes the source this time: a shared page must be copied whichever side changes it. The
    // copy still has 4999 - 10 = 4989 for vertex 10.
    source->setVertexPoint(10, 0);
    EXPECT_EQ(differingPages(source->vertexPoint, copy.vertexPoint), (std::vector<int64_t>{0}));
    EXPECT_EQ(copy.vertexPoint.get(10, 0), kPoints - 11);
}

// Large attribute sets are copied and released one attribute per thread;
// the copy must still share every page and keep the list order.
TEST_F(ContainerCopyTest, LargeSetsCopyAndReleaseLikeSmallOnes) {
    constexpr int64_t kLarge = 3'000'000;  // 2930 pages per attribute
    Detail big(&strings);
    big.setPointCount(kLarge);
    const char* names[] = {"a", "b", "c"};
    for (int k = 0; k < 3; ++k) {
        Attribute* a = big.addAttribute(AttributeOwner::Point, names[k], Storage::Float, 1, 0, nullptr);
        // Touches the first, middle and last point, so each attribute holds data on three distant
        // pages. The values depend on the attribute as well as the index, so a mix-up between
        // attributes would be noticed.
        for (int64_t i : {int64_t{0}, kLarge / 2, kLarge - 1}) {
            a->setFromDouble(i, 0, static_cast<double>(k * 10 + i % 7 + 1));
        }
    }
    const uint64_t before = MemoryTracker::liveBytes();
    {
        // The inner scope ends the copy's life before memory is measured again, so the private
        // page made by the write to b must be released too.
        Detail copy(&strings);
        copy = big;
        ASSERT_EQ(copy.attributeSets[0].live.size(), big.attributeSets[0].live.size());
        for (std::size_t k = 0; k < big.attributeSets[0].live.size(); ++k) {
            const Attribute& from = *big.attributeSets[0].live[k];
            const Attribute& to = *copy.attributeSets[0].live[k];
            EXPECT_EQ(to.nameId, from.nameId);
            std::visit(
                [&](const auto& store) {
                    using Store = std::decay_t<decltype(store)>;
                    EXPECT_TRUE(differingPages(store, std::get<Store>(to.values)).empty()) << k;
                },
                from.values);
        }
        Attribute& b = attribute(copy, AttributeOwner::Point, "b");
        b.setFromDouble(kLarge / 2, 0, -1.0);
        // Half of the points is 1500000, which leaves 5 when divided by 7, so the source must
        // still read 10 + 5 + 1 = 16.
        EXPECT_EQ(attribute(big, AttributeOwner::Point, "b").getAsDouble(kLarge / 2, 0),
                  10.0 + (kLarge / 2) % 7 + 1);
        EXPECT_EQ(b.getAsDouble(kLarge - 1, 0), 10.0 + (kLarge - 1) % 7 + 1);
    }
    EXPECT_EQ(MemoryTracker::liveBytes(), before);
    EXPECT_EQ(attribute(big, AttributeOwner::Point, "c").getAsDouble(0, 0), 21.0);
}

TEST_F(ContainerCopyTest, CopyKeepsDataIdsUntilAChange) {
    source->P()->setFromDouble(0, 2, 9.0);  // a stale id, renewed by the copy
    copy = *source;
    Signature before;
    Signature after;
    // Taken after the assignment because the stale id is renewed there; a signature read earlier
    // would not match the copy's.
    source->signature(before);
    copy.signature(after);
    EXPECT_EQ(before, after);
    EXPECT_EQ(copy.P()->dataId(), source->P()->dataId());
    EXPECT_EQ(copy.groupTables[0].live[0]->orderDataId, source->groupTables[0].live[0]->orderDataId);
    EXPECT_EQ(copy.edgeGroups.live[0]->dataId(), source->edgeGroups.live[0]->dataId());
    EXPECT_EQ(copy.topologySignature(), source->topologySignature());

    const int64_t sourceId = source->P()->dataId();
    copy.P()->setFromDouble(1, 1, 0.25);
    EXPECT_NE(copy.P()->dataId(), sourceId);
    EXPECT_EQ(source->P()->dataId(), sourceId);
    Signature changed;
    copy.signature(changed);
    ASSERT_EQ(changed.size(), before.size());
    std::vector<std::size_t> differing;
    for (std::size_t i = 0; i < changed.size(); ++i) {
        if (changed[i] != before[i]) {
            differing.push_back(i);
        }
    }
    // Twelve leading words, the point count, then P's three words.
    EXPECT_EQ(differing, (std::vector<std::size_t>{12 + 1 + 2}));
}

TEST_F(ContainerCopyTest, CopyHoldsItsOwnStringReferences) {
    const int32_t one = strings.find("one");
    const int32_t label = strings.find("label");
    copy = *source;
    // Drops the source's references first. If the copy had taken over handles without counting
    // them, the string would be gone by the time it is read.
    source.reset();
    std::string text;
    Attribute& copied = attribute(copy, AttributeOwner::Primitive, "label");
    ASSERT_TRUE(strings.get(static_cast<int32_t>(copied.getAsDouble(1, 0)), text));
    EXPECT_EQ(text, "one");
    // Of the 1667 members added one was removed, which leaves 1666.
    EXPECT_EQ(copy.groupTables[0].find("sel")->memberCount(), (kPoints + 2) / 3 - 1);
    copy.clear();
    // Clearing the copy gives up the last references, so the value and the names must leave the
    // table. This catches a reference counted once too often, which the earlier checks could not.
    EXPECT_FALSE(strings.isValid(one));
    EXPECT_FALSE(strings.isValid(label));
    EXPECT_EQ(strings.find("sel"), StringsTable::INVALID_HANDLE);
}

// Order, holes and positions describe the same membership from different sides, so they have to be
// copied together. The loop samples every 97th point, which reaches members, non-members and all
// five pages.
TEST_F(ContainerCopyTest, CopyOfOrderedGroupKeepsOrderAndPositions) {
    copy = *source;
    const ElementGroup& a = *source->groupTables[0].find("sel");
    const ElementGroup& b = *copy.groupTables[0].find("sel");
    EXPECT_EQ(b.order, a.order);
    EXPECT_EQ(b.holes, a.holes);
    EXPECT_EQ(b.bits.dataId(), a.bits.dataId());
    EXPECT_EQ(b.positions.dataId(), a.positions.dataId());
    for (int64_t i = 0; i < kPoints; i += 97) {
        EXPECT_EQ(b.positions.get(i, 0), a.positions.get(i, 0));
    }
    EXPECT_TRUE(b.ordered);
}

TEST_F(ContainerCopyTest, CopyOntoTargetKeepsItsRetiredItemsForRevival) {
    Attribute* retired = copy.addAttribute(AttributeOwner::Point, "r", Storage::Float, 2, 0, nullptr);
    // Removing an attribute puts it on the retired list, from which a later request with the same
    // name and type gets the same object back. The assignment replaces the live items but must
    // leave that list alone.
    ASSERT_TRUE(copy.attributeSets[0].remove("r"));
    ElementGroup* retiredGroup = copy.addGroup(AttributeOwner::Point, "rg", false, false);
    ASSERT_TRUE(copy.groupTables[0].remove("rg"));
    copy = *source;
    ASSERT_EQ(copy.attributeSets[0].retired.size(), 1u);
    EXPECT_EQ(copy.addAttribute(AttributeOwner::Point, "r", Storage::Float, 2, 0, nullptr), retired);
    // It was retired when the container had no points, so reviving it must bring its size up to
    // the 5000 points that came with the copy.
    EXPECT_EQ(std::get<2>(retired->values).size(), kPoints);
    EXPECT_EQ(copy.addGroup(AttributeOwner::Point, "rg", false, false), retiredGroup);
    EXPECT_EQ(retiredGroup->bits.size(), kPoints);
}

TEST_F(ContainerCopyTest, SelfAssignmentChangesNothing) {
    Detail& s = *source;
    Signature before;
    s.signature(before);
    const Attribute* p = s.P();
    s = *source;
    // The nested containers have their own assignment operators, so each is assigned to itself
    // directly as well.
    s.attributeSets[0] = s.attributeSets[0];
    s.groupTables[0] = s.groupTables[0];
    s.edgeGroups = s.edgeGroups;
    Signature after;
    s.signature(after);
    EXPECT_EQ(after, before);
    // The same address shows that the attribute was kept in place; pointers held by callers stay
    // valid.
    EXPECT_EQ(s.P(), p);
}

TEST_F(ContainerCopyTest, EmptyValueStoreStaysEmpty) {
    Detail empty(&strings);
    Attribute* uv = empty.addAttribute(AttributeOwner::Vertex, "uv", Storage::Float, 2, 0, nullptr);
    // With no vertices, the store has no table. Copying must accept that and still carry over the
    // tuple size of 2, which later growth depends on.
    ASSERT_EQ(std::get<2>(uv->values).table(), nullptr);
    copy = empty;
    Attribute& copied = attribute(copy, AttributeOwner::Vertex, "uv");
    EXPECT_EQ(std::get<2>(copied.values).table(), nullptr);
    EXPECT_EQ(std::get<2>(copied.values).tupleSize(), 2);
    EXPECT_EQ(copy.pointCount(), 0);
    EXPECT_EQ(copy.attributeSets[2].live.size(), 0u);
}

TEST_F(ContainerCopyTest, AttributeSetCopyReplacesTheLiveList) {
    AttributeSet target(&strings, 2);
    target.create("x", Storage::Int, 1, 0, nullptr);
    // Assigning a set on its own, outside a full container copy, must also take over the element
    // count. The attribute x is no longer found because the live list is replaced, not merged.
    target = source->attributeSets[0];
    ASSERT_EQ(target.live.size(), 2u);
    EXPECT_EQ(target.elementCount, kPoints);
    EXPECT_EQ(target.find("x"), nullptr);
    // The second live attribute is id, so list order is kept and element 10 reads 3 * 10.
    EXPECT_EQ(target.live[1]->getAsDouble(10, 0), 30.0);
}

}  // namespace
}  // namespace zv::geo
