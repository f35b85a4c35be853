/*
 * Checks how a container keeps its parts in step. Changing a count resizes the attributes, groups
 * and topology tables that belong to it, drops edges whose points are gone, and reports whether
 * something grew. Curve data sits in tables beside the polygon ones, and its knots go into one
 * list that primitives refer to by start and count. The remaining tests cover clearing, moving and
 * the shared cache. Data ids serve as the sign of change: an equal id means that a step left the
 * table alone. Counts have to be set before primitives are written.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/detail.h"
#include "core/detail_cache.h"
#include "detail_test_support.h"

namespace zv::geo {
namespace {

using testing::ContainerTest;

class DetailTest : public ContainerTest {
protected:
    Detail detail{&strings};

    // Makes primitive 0 an open polygon and primitive 1 a curve of kind 2, so a test can address
    // one of each in any container. Two vertices with order 2 take four knots.
    void addCurves(Detail& d) {
        const double knots[4] = {0, 0, 1, 1};
        d.setVertexAndPrimitiveCounts(4, 2);
        d.setPrimitive(0, 0, 2, false);
        d.setCurvePrimitive(1, 2, 2, 2, false, 2, knots, 4);
    }
};

TEST_F(DetailTest, NewContainerHoldsOnlyPointP) {
    EXPECT_EQ(detail.pointCount(), 0);
    EXPECT_EQ(detail.vertexCount(), 0);
    EXPECT_EQ(detail.primitiveCount(), 0);
    // The Detail owner, set 3, has one element from the start, while points, vertices and
    // primitives begin at zero.
    EXPECT_EQ(detail.attributeSets[3].elementCount, 1);
    ASSERT_EQ(detail.attributeSets[0].live.size(), 1u);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_TRUE(detail.attributeSets[i].live.empty());
    }
    Attribute* p = detail.P();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->storage, Storage::Float);
    EXPECT_EQ(p->tupleSize, 3);
    EXPECT_EQ(p->typeInfo, 1);
    EXPECT_EQ(p->nameId, detail.pNameId);
    EXPECT_EQ(detail.findAttribute(AttributeOwner::Point, "P"), p);
    EXPECT_FALSE(detail.hasCurveData());
    EXPECT_EQ(detail.knots.table(), nullptr);
    for (const auto& g : detail.groupTables) {
        EXPECT_TRUE(g.live.empty());
    }
    EXPECT_TRUE(detail.edgeGroups.live.empty());
    // Tables have ids of their own even while empty, so two empty tables are not taken for the
    // same data.
    EXPECT_NE(detail.vertexPoint.dataId(), detail.primStart.dataId());
}

TEST_F(DetailTest, SetPointCountReportsGrowthAndNewPointsHoldDefaults) {
    EXPECT_TRUE(detail.setPointCount(5));
    for (int64_t c = 0; c < 3; ++c) {
        EXPECT_EQ(detail.P()->getAsDouble(4, c), 0.0);
    }
    ElementGroup* g = detail.addGroup(AttributeOwner::Point, "g", false, false);
    const int64_t pId = detail.P()->dataId();
    const int64_t gId = g->bits.dataId();
    // Setting the count the container already has must not renew ids, or unchanged data would look
    // changed. The result is true for growth alone, so an equal or smaller count gives false.
    EXPECT_FALSE(detail.setPointCount(5));
    EXPECT_EQ(detail.P()->dataId(), pId);
    EXPECT_EQ(g->bits.dataId(), gId);
    EXPECT_FALSE(detail.setPointCount(2));
    EXPECT_EQ(detail.pointCount(), 2);
    EXPECT_EQ(g->bits.size(), 2);
    // A negative count is taken as zero.
    EXPECT_FALSE(detail.setPointCount(-4));
    EXPECT_EQ(detail.pointCount(), 0);
}

TEST_F(DetailTest, ShrinkingPointsKillsTouchingEdgesOnly) {
    detail.setPointCount(10);
    EdgeGroup* hit = detail.edgeGroups.create("hit", false);
    hit->add(2, 7);
    hit->add(9, 1);
    hit->add(1, 3);
    EdgeGroup* untouched = detail.edgeGroups.create("calm", false);
    untouched->add(0, 1);
    const int64_t hitId = hit->dataId();
    const int64_t calmId = untouched->dataId();
    // Points 4 to 9 go, so 2-7 and 9-1 lose an end and 1-3 stays. The group "calm" holds just 0-1,
    // loses nothing and keeps its id; the later growth to 100 leaves it alone too.
    detail.setPointCount(4);
    EXPECT_EQ(hit->count(), 1);
    EXPECT_TRUE(hit->contains(1, 3));
    EXPECT_FALSE(hit->contains(2, 7));
    EXPECT_NE(hit->dataId(), hitId);
    EXPECT_EQ(untouched->dataId(), calmId);
    detail.setPointCount(100);
    EXPECT_EQ(untouched->dataId(), calmId);
}

TEST_F(DetailTest, CountsWithoutPrimitivesClearCurvesAndNewPrimitivesAreClosedPolygons) {
    addCurves(detail);
    ASSERT_TRUE(detail.hasCurveData());
    EXPECT_EQ(detail.primitiveKind(1), 2);
    // Dropping to no primitives also resets the curve state, so primitives made later do not
    // inherit a kind from the curves that were there.
    EXPECT_FALSE(detail.setVertexAndPrimitiveCounts(0, 0));
    EXPECT_FALSE(detail.hasCurveData());
    // Growth of the primitives alone is enough for true, even though there are still no vertices.
    EXPECT_TRUE(detail.setVertexAndPrimitiveCounts(0, 3));
    for (int64_t p = 0; p < 3; ++p) {
        const PrimitiveInfo info = detail.primitiveInfo(p);
        EXPECT_EQ(info.start, 0);
        EXPECT_EQ(info.vertexCount, 0);
        EXPECT_TRUE(info.closed);
        EXPECT_EQ(detail.primitiveKind(p), 0);
        // The table is read directly as well, because primitiveKind() gives 0 for a container
        // without curve data whatever the table holds.
        EXPECT_EQ(detail.primKind.get(p, 0), 0);
    }
}

TEST_F(DetailTest, VertexAndPrimitiveCountsResizeAttributesGroupsAndTables) {
    Attribute* uv = detail.addAttribute(AttributeOwner::Vertex, "uv", Storage::Float, 2, 0, nullptr);
    ElementGroup* prims = detail.addGroup(AttributeOwner::Primitive, "p", false, false);
    EXPECT_TRUE(detail.setVertexAndPrimitiveCounts(6, 2));
    EXPECT_EQ(std::get<2>(uv->values).size(), 6);
    EXPECT_EQ(prims->bits.size(), 2);
    EXPECT_EQ(detail.vertexPoint.size(), 6);
    // The curve tables follow the primitive count too, although no curve has been set here.
    EXPECT_EQ(detail.primKnotCount.size(), 2);
    detail.setVertexPoint(5, 3);
    EXPECT_EQ(detail.vertexPoint.get(5, 0), 3);
    EXPECT_FALSE(detail.setVertexAndPrimitiveCounts(6, 2));
}

TEST_F(DetailTest, SetPrimitiveTurnsCurvesIntoPolygonsKeepingTheirKnots) {
    addCurves(detail);
    // Only the kind goes back to 0. The order and the knot range stay in their tables, and the
    // four knots stay in the list.
    detail.setPrimitive(1, 2, 2, true);
    EXPECT_EQ(detail.primKind.get(1, 0), 0);
    EXPECT_EQ(detail.primitiveOrder(1), 2);
    EXPECT_EQ(detail.primKnotCount.get(1, 0), 4);
    EXPECT_EQ(detail.knots.size(), 4);

    Detail polygons(&strings);
    polygons.setVertexAndPrimitiveCounts(3, 1);
    // Writing the table directly does not turn curve data on. Without it, setPrimitive() leaves
    // the 2 in the table and primitiveKind() answers 0 without regard to it.
    polygons.primKind.set(0, 2);
    polygons.setPrimitive(0, 0, 3, true);
    EXPECT_EQ(polygons.primKind.get(0, 0), 2);
    EXPECT_EQ(polygons.primitiveKind(0), 0);
}

TEST_F(DetailTest, CurveKnotsAreOnlyAppended) {
    const double knots[6] = {0, 1, 2, 3, 4, 5};
    detail.setVertexAndPrimitiveCounts(3, 1);
    detail.setCurvePrimitive(0, 1, 0, 3, false, 3, knots, 6);
    // Setting the same curve again does not reuse its first range: six more knots go to the end,
    // the start moves from 0 to 6, and the first six stay in the list.
    detail.setCurvePrimitive(0, 1, 0, 3, false, 3, knots, 6);
    EXPECT_EQ(detail.knots.size(), 12);
    EXPECT_EQ(detail.primKnotStart.get(0, 0), 6);
    EXPECT_EQ(detail.knots.get(11, 0), 5.0);
    // A negative knot count acts as zero, so nothing is appended and the primitive has no knots.
    detail.setCurvePrimitive(0, 1, 0, 3, false, 3, knots, -3);
    EXPECT_EQ(detail.knots.size(), 12);
    EXPECT_EQ(detail.primKnotCount.get(0, 0), 0);
}

TEST_F(DetailTest, CopyCurveInfoCopiesOnlyCurves) {
    detail.setVertexAndPrimitiveCounts(4, 2);
    // An unchanged id after the two copies below shows that copying from a polygon does not even
    // write the kind table. The first source has no curves at all; in the second, primitive 0 is
    // the polygon beside a curve.
    const int64_t kindId = detail.primKind.dataId();

    Detail plain(&strings);
    plain.setVertexAndPrimitiveCounts(4, 1);
    detail.copyCurveInfo(0, plain, 0);
    Detail curves(&strings);
    addCurves(curves);
    detail.copyCurveInfo(0, curves, 0);
    EXPECT_EQ(detail.primKind.dataId(), kindId);
    EXPECT_FALSE(detail.hasCurveData());

    // The arguments are the target primitive, the source container and the source primitive.
    detail.copyCurveInfo(1, curves, 1);
    EXPECT_EQ(detail.primitiveKind(1), 2);
    EXPECT_EQ(detail.primitiveOrder(1), 2);
    EXPECT_EQ(detail.primKnotStart.get(1, 0), 0);
    EXPECT_EQ(detail.primKnotCount.get(1, 0), 4);
    EXPECT_EQ(detail.knots.get(2, 0), 1.0);
    detail.copyCurveInfo(0, curves, 1);
    // Each copy appends its own knots, even from a curve copied before: the first took places 0 to
    // 3, so this one starts at 4 and the list ends at 8.
    EXPECT_EQ(detail.primKnotStart.get(0, 0), 4);
    EXPECT_EQ(detail.knots.size(), 8);
}

TEST_F(DetailTest, ClearDropsEverythingAndKeepsThePNameId) {
    detail.setPointCount(3);
    addCurves(detail);
    detail.addAttribute(AttributeOwner::Point, "gone", Storage::String, 1, 0, nullptr);
    ASSERT_TRUE(detail.attributeSets[0].remove("gone"));
    detail.addGroup(AttributeOwner::Point, "g", false, false);
    const int32_t pId = detail.pNameId;
    // Kept just as an address to compare, because clear() replaces "P" with a new attribute under
    // the same name id.
    const Attribute* oldP = detail.P();
    detail.clear();
    EXPECT_EQ(detail.pointCount(), 0);
    EXPECT_EQ(detail.vertexCount(), 0);
    EXPECT_TRUE(detail.attributeSets[0].retired.empty());
    EXPECT_TRUE(detail.groupTables[0].live.empty());
    EXPECT_FALSE(detail.hasCurveData());
    EXPECT_EQ(detail.pNameId, pId);
    ASSERT_NE(detail.P(), nullptr);
    EXPECT_NE(detail.P(), oldP);
    EXPECT_EQ(std::get<2>(detail.P()->values).size(), 0);
    // The attribute was already retired, so clear() must purge retired items as well for their
    // strings to be released.
    EXPECT_EQ(strings.find("gone"), StringsTable::INVALID_HANDLE);
}

TEST_F(DetailTest, MoveAssignmentHandsOverItemsAndSharesTopology) {
    Detail source(&strings);
    source.setPointCount(3);
    addCurves(source);
    Attribute* w = source.addAttribute(AttributeOwner::Point, "w", Storage::Int, 1, 0, nullptr);
    ElementGroup* g = source.addGroup(AttributeOwner::Primitive, "g", false, false);
    source.edgeGroups.create("e", false)->add(0, 1);
    const int64_t startId = source.primStart.dataId();

    detail.addAttribute(AttributeOwner::Point, "old", Storage::Int, 1, 0, nullptr);
    // Attributes and groups change hands as objects, so pointers taken from the source stay valid
    // and now belong to the target, whose own "old" attribute is dropped.
    detail = std::move(source);
    EXPECT_EQ(detail.pointCount(), 3);
    EXPECT_EQ(detail.findAttribute(AttributeOwner::Point, "w"), w);
    EXPECT_EQ(detail.findAttribute(AttributeOwner::Point, "old"), nullptr);
    EXPECT_EQ(detail.groupTables[2].find("g"), g);
    ASSERT_EQ(detail.edgeGroups.live.size(), 1u);
    EXPECT_EQ(detail.primStart.dataId(), startId);
    // Equal slot words show that topology pages are shared between the two containers and not
    // copied.
    EXPECT_EQ(detail.primStart.slot(0).word, source.primStart.slot(0).word);
    EXPECT_TRUE(detail.hasCurveData());

    // The source after the move is a state of its own: its items are gone and P() gives null, but
    // the point count still reads 3. It needs clear() to get a "P" again before it can be used
    // like a new container.
    EXPECT_TRUE(source.attributeSets[0].live.empty());
    EXPECT_EQ(source.P(), nullptr);
    EXPECT_EQ(source.pointCount(), 3);
    EXPECT_TRUE(source.groupTables[2].live.empty());
    EXPECT_TRUE(source.edgeGroups.live.empty());
    source.clear();
    EXPECT_NE(source.P(), nullptr);
}

TEST_F(DetailTest, TrackedContainerGivesItsMemoryBack) {
    auto d = makeTracked<Detail>(&strings);
    d->setPointCount(5000);
    // Point 4000 lies in the fourth page of 1024, which covers 3072 to 4095, so the container
    // holds a written value well past its first page before it goes away.
    d->P()->setFromDouble(4000, 2, 1.0);
    EXPECT_EQ(d->P()->getAsDouble(4000, 2), 1.0);
}

TEST(DetailCacheTest, EveryCallGivesTheSameObject) {
    // Equal addresses mean that callers share one cache, so what one of them changes in it the
    // others see.
    EXPECT_EQ(&detailCache(), &detailCache());
}

}  // namespace
}  // namespace zv::geo
