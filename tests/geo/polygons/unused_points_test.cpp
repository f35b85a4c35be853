/*
 * Checks that removeUnusedPoints drops the points no vertex refers to and renumbers the rest in
 * their old order. Points carry their original number in "id", so ids() tells afterwards which old
 * point sits at each new number. The tests follow the renumbering through vertices, point groups
 * and edge groups, looking these up again by name after the call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/polygons/unused_points.h"

namespace zv::geo {
namespace {

class UnusedPointsTest : public testing::Test {
protected:
    // n points with x = 10 * i and an int attribute "id" = i, then one
    // open polygon over `used`.
    void build(int64_t n, const std::vector<int64_t>& used) {
        d.setPointCount(n);
        const double zero = 0;
        Attribute* id = d.attributes(AttributeOwner::Point).create("id", Storage::Int, 1, 0, &zero);
        for (int64_t i = 0; i < n; ++i) {
            d.positions().set(i, 0, static_cast<float>(10 * i));
            id->setFromDouble(i, 0, static_cast<double>(i));
        }
        // One primitive spans all the vertices; an empty `used` leaves points alone, with neither
        // vertices nor a primitive.
        d.setVertexAndPrimitiveCounts(static_cast<int64_t>(used.size()), used.empty() ? 0 : 1);
        for (size_t v = 0; v < used.size(); ++v) {
            d.setVertexPoint(static_cast<int64_t>(v), used[v]);
        }
        if (!used.empty()) {
            d.setPrimitive(0, 0, static_cast<int32_t>(used.size()), false);
        }
    }
    std::vector<double> ids() const {
        const Attribute* id = d.findAttribute(AttributeOwner::Point, "id");
        std::vector<double> out;
        for (int64_t i = 0; i < d.pointCount(); ++i) {
            out.push_back(id->getAsDouble(i, 0));
        }
        return out;
    }
    std::vector<int64_t> vertexPoints() const {
        std::vector<int64_t> out;
        for (int64_t v = 0; v < d.vertexCount(); ++v) {
            out.push_back(d.vertexPoint.get(v, 0));
        }
        return out;
    }

    StringsTable strings;
    // Declared after strings, whose address it takes: members are destroyed in reverse order, so
    // the table outlives the Detail.
    Detail d{&strings};
    polygons::UnusedPointBuffers buffers;
};

TEST_F(UnusedPointsTest, KeptPointsCarryTheirValuesAndVerticesFollow) {
    // Points 0, 2 and 5 go, and 1, 3, 4 become 0, 1, 2. The vertices 3 1 4 1 therefore read 1 0 2
    // 0, and new point 2 brings x = 40 from old point 4.
    build(6, {3, 1, 4, 1});
    polygons::removeUnusedPoints(d, buffers);
    ASSERT_EQ(d.pointCount(), 3);
    EXPECT_EQ(ids(), (std::vector<double>{1, 3, 4}));
    EXPECT_EQ(d.positions().get(2, 0), 40.0f);
    EXPECT_EQ(vertexPoints(), (std::vector<int64_t>{1, 0, 2, 0}));
    EXPECT_EQ(d.primitiveCount(), 1);
    EXPECT_EQ(d.vertexCount(), 4);
}

TEST_F(UnusedPointsTest, EveryPointUsedChangesNothing) {
    // The vertices name the points out of order, which must not by itself cause any renumbering.
    build(3, {2, 0, 1});
    ElementGroup* ordered = d.addGroup(AttributeOwner::Point, "o", true, false);
    ordered->add(2);
    ordered->add(0);
    const int64_t idData = d.findAttribute(AttributeOwner::Point, "id")->dataId();
    const int64_t pointsData = d.P()->dataId();
    polygons::removeUnusedPoints(d, buffers);
    EXPECT_EQ(d.findAttribute(AttributeOwner::Point, "id")->dataId(), idData);
    EXPECT_EQ(d.P()->dataId(), pointsData);
    EXPECT_EQ(d.groupTables[0].find("o")->order, (TrackedVector<int64_t>{2, 0}));
}

TEST_F(UnusedPointsTest, OrderedGroupsKeepTheOrderOfSurvivors) {
    // Only point 0 goes, so each survivor moves down by one: the order 4, 0, 3 becomes 3, 2, and
    // the plain group's 0 and 2 become just 1.
    build(5, {1, 2, 3, 4});
    ElementGroup* ordered = d.addGroup(AttributeOwner::Point, "o", true, false);
    for (const int64_t p : {4, 0, 3}) {
        ordered->add(p);
    }
    ElementGroup* plain = d.addGroup(AttributeOwner::Point, "plain", false, true);
    plain->add(0);
    plain->add(2);
    polygons::removeUnusedPoints(d, buffers);
    const ElementGroup* o = d.groupTables[0].find("o");
    ASSERT_NE(o, nullptr);
    TrackedVector<int64_t> order;
    for (const int64_t p : o->order) {
        // Negative entries in the order list are tolerated; only those that name a point are
        // compared.
        if (p >= 0) {
            order.push_back(p);
        }
    }
    EXPECT_EQ(order, (TrackedVector<int64_t>{3, 2}));
    EXPECT_TRUE(o->ordered);
    const ElementGroup* p = d.groupTables[0].find("plain");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->internal);
    EXPECT_TRUE(p->contains(1));
    // New point 0 is old point 1, which was not a member: the removed point's membership must not
    // pass to whichever point takes its number.
    EXPECT_FALSE(p->contains(0));
}

TEST_F(UnusedPointsTest, EdgesTouchingRemovedPointsGo) {
    build(4, {1, 2, 3});
    EdgeGroup* edges = d.edgeGroups.create("e", false);
    edges->add(1, 3);
    edges->add(0, 3);
    d.edgeGroups.create("empty", true);
    polygons::removeUnusedPoints(d, buffers);
    const EdgeGroup* e = d.edgeGroups.find("e");
    ASSERT_NE(e, nullptr);
    // Edge 1-3 follows its ends to 0-2, while edge 0-3 loses an end with point 0 and goes.
    EXPECT_EQ(e->count(), 1);
    EXPECT_TRUE(e->contains(0, 2));
    const EdgeGroup* empty = d.edgeGroups.find("empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->internal());
    EXPECT_EQ(d.edgeGroups.live.size(), 2u);
}

TEST_F(UnusedPointsTest, WithoutVerticesEveryPointGoes) {
    build(3, {});
    d.addGroup(AttributeOwner::Point, "g", false, false)->add(1);
    d.edgeGroups.create("e", false)->add(0, 1);
    polygons::removeUnusedPoints(d, buffers);
    EXPECT_EQ(d.pointCount(), 0);
    // The attribute and both groups must still be found by name, though no point is left for them.
    EXPECT_NE(d.findAttribute(AttributeOwner::Point, "id"), nullptr);
    ASSERT_NE(d.groupTables[0].find("g"), nullptr);
    ASSERT_NE(d.edgeGroups.find("e"), nullptr);
    EXPECT_EQ(d.edgeGroups.find("e")->count(), 0);
}

}  // namespace
}  // namespace zv::geo
