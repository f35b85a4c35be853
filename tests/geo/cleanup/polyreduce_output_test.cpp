/*
 * Checks the geometry written after a reduction: primitives that were not reduced come first, then
 * the reduced polygons, over a compacted set of points. The fixtures build a bumpy grid, fill the
 * reducer's input with prepare, run the reducer and then call write, and each step relies on the
 * one before. pointMap leads from input to output points, negative for removed ones, and
 * outPointSrc leads back. Separate fixtures cover the layout, the mapping of moved points from
 * rest space to input space, and edge groups.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "core/math/vec3.h"
#include "polyreduce_output_fixture.h"

#include "core/index_at.h"

namespace zv::geo::cleanup::test {
namespace {

// Output positions are stored as floats, so narrowing the expected doubles the same way allows an
// exact comparison.
std::array<float, 3> asFloats(const math::Vec3d& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

void expectNear(const math::Vec3d& a, const math::Vec3d& b, double tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// A 6 x 6 grid with cell 12 left out, then a curve on points of its own, an
// open polygon on the grid's first row, a closed two-vertex polygon and a
// point on no primitive.
class PolyReduceLayoutTest : public PolyReduceOutputTest {
protected:
    // Six points a side give 36 points and 25 cells. Cell 12 lies on points 14, 15, 21 and 20, and
    // the primitives added later are 25, 26 and 27.
    static constexpr int32_t kGrid = 6;
    int64_t lonePoint = -1;
    std::vector<int64_t> curvePoints;

    void SetUp() override {
        buildGrid(kGrid);
        for (int i = 0; i < 4; ++i) {
            curvePoints.push_back(addPoint(i, -2, 0.5 * i));
        }
        addCurve(curvePoints, 1, 4, {0, 0, 0, 0, 1, 1, 1, 1});
        addPolygon({0, 1, 2}, false);
        addPolygon({20, 21}, true);
        lonePoint = addPoint(9, 9, 9);
        // Everything must be added before this, because prepare sizes its arrays from the current
        // counts. It leaves 24 quads to reduce and locks the points of the four other primitives.
        prepare({12});
        runReducer(30);
    }
};

TEST_F(PolyReduceLayoutTest, CopiedPrimitivesComeFirstThenReducedPolygons) {
    write();
    const polyreduce::Reducer& r = scratch.reducer;
    // The left-out cell and the three added primitives, in ascending input order, which is also
    // the order expected in the output.
    const std::vector<int64_t> copied = {12, 25, 26, 27};
    const auto U = static_cast<int64_t>(copied.size());
    ASSERT_GT(r.polygons.size(), 0u);
    ASSERT_LT(r.polygons.size(), 24u);
    ASSERT_EQ(output.primitiveCount(), U + static_cast<int64_t>(r.polygons.size()));
    // V runs over the vertices of the copied primitives and ends at 4 + 4 + 3 + 2 = 13, where the
    // corners of the reduced polygons begin.
    int64_t V = 0;
    for (int64_t j = 0; j < U; ++j) {
        const PrimitiveInfo from = input.primitiveInfo(copied[at(j)]);
        const PrimitiveInfo to = output.primitiveInfo(j);
        EXPECT_EQ(to.start, V);
        EXPECT_EQ(to.vertexCount, from.vertexCount);
        EXPECT_EQ(to.closed, from.closed);
        for (int64_t k = 0; k < from.vertexCount; ++k) {
            const int64_t p = input.vertexPoint.get(from.start + k, 0);
            EXPECT_EQ(output.vertexPoint.get(V + k, 0), scratch.pointMap[at(p)]);
            // Points of copied primitives are locked, so their positions must match exactly and
            // not just within a tolerance.
            EXPECT_EQ(outputP(output.vertexPoint.get(V + k, 0)), inputP(p));
        }
        V += from.vertexCount;
    }
    ASSERT_EQ(output.vertexCount(), V + static_cast<int64_t>(r.corners.size()));

    // The curve was input primitive 25 and is now at index 1, after cell 12. Its kind, order and
    // knots have to travel with it.
    EXPECT_EQ(output.primitiveKind(1), 1);
    EXPECT_EQ(output.primitiveOrder(1), 4);
    // The start is read from the output and not assumed, so the check does not depend on where the
    // knots are placed.
    const int64_t knotStart = output.primKnotStart.get(1, 0);
    ASSERT_EQ(output.primKnotCount.get(1, 0), 8);
    for (int64_t k = 0; k < 8; ++k) {
        EXPECT_EQ(output.knots.get(knotStart + k, 0), k < 4 ? 0.0 : 1.0);
    }

    for (size_t k = 0; k < r.polygons.size(); ++k) {
        const auto q = U + static_cast<int64_t>(k);
        const PrimitiveInfo info = output.primitiveInfo(q);
        // firstCorner counts from the first reduced corner, so it needs the offset V to become a
        // vertex number.
        EXPECT_EQ(info.start, V + r.polygons[k].firstCorner);
        EXPECT_EQ(info.vertexCount, r.polygons[k].cornerCount);
        EXPECT_TRUE(info.closed);
        EXPECT_EQ(output.primitiveKind(q), 0);
    }
    for (size_t c = 0; c < r.corners.size(); ++c) {
        const int64_t point = output.vertexPoint.get(V + static_cast<int64_t>(c), 0);
        // The reducer names input points and the output has its own numbering; going back through
        // outPointSrc makes the two comparable.
        EXPECT_EQ(scratch.outPointSrc[at(point)], r.cornerPoint(r.corners[c]));
    }
}

TEST_F(PolyReduceLayoutTest, UnusedAndFixedPointsKeepTheirPlaceAndOrder) {
    write();
    const polyreduce::Reducer& r = scratch.reducer;
    std::vector<int32_t> kept;
    int64_t removed = 0;
    for (int64_t p = 0; p < input.pointCount(); ++p) {
        // A point goes away only if a reduced polygon used it and the reducer dropped it. Points
        // outside the reduction, such as the lone one, stay even when no primitive uses them.
        const bool keep = !scratch.pointUsed[at(p)] || r.alive(static_cast<int>(p));
        EXPECT_EQ(scratch.pointMap[at(p)] >= 0, keep) << p;
        if (keep) {
            kept.push_back(static_cast<int32_t>(p));
        } else {
            ++removed;
        }
    }
    // Without a removed point the test would pass on a plain copy, so at least one is required.
    EXPECT_GT(removed, 0);
    // kept was filled in ascending order, so equality shows that the survivors close up without
    // being reordered.
    EXPECT_EQ(std::vector<int32_t>(scratch.outPointSrc.begin(), scratch.outPointSrc.end()), kept);
    ASSERT_EQ(output.pointCount(), static_cast<int64_t>(kept.size()));

    std::vector<int64_t> fixed = curvePoints;
    // Beside the lone point and the curve, these are the points of the open polygon, of the
    // two-vertex polygon and of cell 12. Points 20 and 21 appear twice because two of these
    // primitives share them.
    fixed.insert(fixed.end(), {lonePoint, 0, 1, 2, 20, 21, 14, 15, 20, 21});
    for (const int64_t p : fixed) {
        ASSERT_GE(scratch.pointMap[at(p)], 0) << p;
        EXPECT_EQ(outputP(scratch.pointMap[at(p)]), inputP(p)) << p;
    }
    int64_t moved = 0;
    for (int64_t i = 0; i < output.pointCount(); ++i) {
        const int32_t p = scratch.outPointSrc[at(i)];
        // The reducer's position applies only to points it used and moved. Any other point is
        // compared with its input position.
        const bool shifted = scratch.pointUsed[at(p)] && r.moved(p);
        EXPECT_EQ(outputFloats(i), asFloats(shifted ? r.position(p) : inputP(p))) << p;
        moved += shifted ? 1 : 0;
    }
    EXPECT_GT(moved, 0);
}

TEST_F(PolyReduceLayoutTest, FullPercentageGivesThePolygonsBack) {
    // SetUp has already reduced to 30%, so the input is built again before the run at 100%.
    prepare({12});
    runReducer(100);
    write();
    ASSERT_EQ(output.pointCount(), input.pointCount());
    for (int64_t p = 0; p < input.pointCount(); ++p) {
        EXPECT_EQ(outputP(p), inputP(p));
    }
    ASSERT_EQ(output.primitiveCount(), input.primitiveCount());
    // Primitives 0 to 3 are the copied ones, so reduced polygon q - 4 belongs to output primitive
    // q.
    for (int64_t q = 4; q < output.primitiveCount(); ++q) {
        const PrimitiveInfo to = output.primitiveInfo(q);
        // source is an index among the included polygons, and polySource turns it into an input
        // primitive number.
        const int32_t source = scratch.polySource[at(scratch.reducer.polygons[at(q - 4)].source)];
        const PrimitiveInfo from = input.primitiveInfo(source);
        ASSERT_EQ(to.vertexCount, from.vertexCount);
        // A polygon may come back starting at another corner, so only its points are compared,
        // ignoring order. Since no point was removed, output and input numbers are the same.
        std::multiset<int64_t> a;
        std::multiset<int64_t> b;
        for (int64_t k = 0; k < from.vertexCount; ++k) {
            a.insert(output.vertexPoint.get(to.start + k, 0));
            b.insert(input.vertexPoint.get(from.start + k, 0));
        }
        EXPECT_EQ(a, b) << q;
    }
}

TEST_F(PolyReduceLayoutTest, EmptySelectionCopiesEveryPrimitive) {
    std::set<int64_t> all;
    for (int64_t q = 0; q < input.primitiveCount(); ++q) {
        all.insert(q);
    }
    // With every primitive excluded the reducer gets no triangles at all, and the run still has to
    // end with a full copy.
    prepare(all);
    runReducer(30);
    write();
    EXPECT_TRUE(scratch.reducer.polygons.empty());
    ASSERT_EQ(output.pointCount(), input.pointCount());
    for (int64_t p = 0; p < input.pointCount(); ++p) {
        EXPECT_EQ(outputP(p), inputP(p));
    }
    ASSERT_EQ(output.primitiveCount(), input.primitiveCount());
    ASSERT_EQ(output.vertexCount(), input.vertexCount());
    for (int64_t q = 0; q < input.primitiveCount(); ++q) {
        EXPECT_EQ(output.primitiveInfo(q).start, input.primitiveInfo(q).start);
        EXPECT_EQ(output.primitiveInfo(q).vertexCount, input.primitiveInfo(q).vertexCount);
        EXPECT_EQ(output.primitiveKind(q), input.primitiveKind(q));
    }
    for (int64_t v = 0; v < input.vertexCount(); ++v) {
        EXPECT_EQ(output.vertexPoint.get(v, 0), input.vertexPoint.get(v, 0));
    }
}

// A used point that the reducer moved to q with nearest triangle t.
class PolyReducePositionTest : public PolyReduceOutputTest {
protected:
    // Finds the first point that moveTo can be applied to with visible effect: used, because
    // others take their input position, and alive, because a removed one has no output point.
    // Needs a finished reducer run. If there is none, the test is marked as failed and 0 is
    // returned.
    int32_t movablePoint() {
        for (int32_t p = 0; p < static_cast<int32_t>(input.pointCount()); ++p) {
            if (scratch.pointUsed[at(p)] && !scratch.input.lockedPoints[at(p)] && scratch.reducer.alive(p)) {
                return p;
            }
        }
        ADD_FAILURE() << "no live point";
        return 0;
    }

    // Corners of triangle t of the reducer's input.
    std::array<int32_t, 3> corners(int32_t t) const {
        const int32_t* c = &scratch.input.triangles[3 * at(t)];
        return {c[0], c[1], c[2]};
    }

    // The working centroid of t raised by height along its unit normal.
    math::Vec3d aboveCentroid(int32_t t, double height) const {
        // The normal is the cross product of two edges divided by its length, so t must have an
        // area. The working positions are used, which are rest positions when prepare was given
        // some.
        const auto [a, b, c] = corners(t);
        const TrackedVector<math::Vec3d>& w = scratch.input.points;
        const math::Vec3d e1 = w[at(b)] - w[at(a)];
        const math::Vec3d e2 = w[at(c)] - w[at(a)];
        math::Vec3d n = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        n = n * (1.0 / std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z));
        return (w[at(a)] + w[at(b)] + w[at(c)]) * (1.0 / 3.0) + n * height;
    }

    std::vector<math::Vec3d> scaledInput(double scale) const {
        std::vector<math::Vec3d> rest;
        for (int64_t p = 0; p < input.pointCount(); ++p) {
            rest.push_back(inputP(p) * scale);
        }
        return rest;
    }
};

TEST_F(PolyReducePositionTest, MovedPointWithoutNearestTriangle) {
    for (const bool rest : {false, true}) {
        SCOPED_TRACE(rest);
        input.clear();
        buildGrid(5);
        // Rest positions equal to the input ones, so the two passes differ only in the flag given
        // to write.
        const std::vector<math::Vec3d> same = scaledInput(1);
        prepare({}, rest ? &same : nullptr);
        runReducer(50);
        const int32_t p = movablePoint();
        moveTo(p, {0.3, 0.6, 2.0}, -1);
        write(rest);
        // With rest positions the moved point lies in rest space, and without a nearest triangle
        // it cannot be carried back, so the point's input position is written. Without them the
        // reducer's position is the output. It is read through position(p) because moveTo rounds
        // to floats.
        const math::Vec3d expected = rest ? inputP(p) : scratch.reducer.position(p);
        EXPECT_EQ(outputFloats(scratch.pointMap[at(p)]), asFloats(expected));
    }
}

TEST_F(PolyReducePositionTest, RestMapping) {
    struct Case {
        const char* name;
        double restScale;
        // 1 collapses t in rest space, 2 in input space.
        int degenerate;
    };
    const Case cases[] = {
        {"identity", 1, 0}, {"scaled rest", 2, 0}, {"flat rest", 1, 1}, {"flat input", 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input.clear();
        buildGrid(5);
        const std::vector<math::Vec3d> rest = scaledInput(c.restScale);
        prepare({}, &rest);
        runReducer(50);
        const int32_t p = movablePoint();
        // Triangle 5 is the second half of quad 2, whose points are 2, 3, 8, 7, so its corners are
        // 2, 8 and 7.
        const int32_t t = 5;
        const auto [a, b, k] = corners(t);
        // The height grows with the rest scale. At scale 2 the point lies 0.5 above the doubled
        // triangle, and halving it gives 0.25 above the input one. This has to be computed before
        // the triangle is collapsed below, since a flat one has no normal.
        const math::Vec3d q = aboveCentroid(t, 0.25 * c.restScale);
        moveTo(p, q, t);
        math::Vec3d expected = q * (1.0 / c.restScale);
        if (c.degenerate == 1) {
            // Changed after the reducer has run, so only the write sees the collapsed triangle.
            // All three corners now coincide in rest space, and the expected result is the input
            // position of the first corner.
            scratch.input.points[at(b)] = scratch.input.points[at(a)];
            scratch.input.points[at(k)] = scratch.input.points[at(a)];
            expected = inputP(a);
        } else if (c.degenerate == 2) {
            // All three corners share one input position, so any weighting of them gives (1, 2,
            // 3), and without an area there is no normal to lift the point along. The working
            // positions were copied earlier and stay unflattened.
            for (const int32_t x : {a, b, k}) {
                input.P()->setFromDouble(x, 0, 1);
                input.P()->setFromDouble(x, 1, 2);
                input.P()->setFromDouble(x, 2, 3);
            }
            expected = {1, 2, 3};
        }
        write(true);
        // A tolerance is needed because the position is stored as floats relative to the reducer's
        // origin and extent, then mapped and stored as floats again.
        expectNear(outputP(scratch.pointMap[at(p)]), expected, 2e-6);
    }
}

class PolyReduceEdgeGroupTest : public PolyReduceOutputTest {
protected:
    void SetUp() override {
        buildGrid(6);
        // prepare builds lockedPoints anew, so the extra locks must come after it and before the
        // run that respects them.
        prepare({12});
        // Two far corners that stay, to hold an edge no polygon has.
        scratch.input.lockedPoints[0] = 1;
        scratch.input.lockedPoints[35] = 1;
        runReducer(30);
    }

    // Keeps the order in which the group visits its edges, so comparing two results also compares
    // order and direction.
    std::vector<std::pair<int64_t, int64_t>> edgesOf(const EdgeGroup& g) const {
        std::vector<std::pair<int64_t, int64_t>> edges;
        g.forEachEdge([&](int64_t a, int64_t b) { edges.push_back({a, b}); });
        return edges;
    }

    // Collects the sides of the output polygons with the smaller point first, so both directions
    // of a side become one entry. The modulo adds the closing side, which is right here because
    // this grid has closed polygons only.
    std::set<std::pair<int64_t, int64_t>> outputEdges() const {
        std::set<std::pair<int64_t, int64_t>> edges;
        for (int64_t q = 0; q < output.primitiveCount(); ++q) {
            const PrimitiveInfo info = output.primitiveInfo(q);
            for (int64_t k = 0; k < info.vertexCount; ++k) {
                const int64_t a = output.vertexPoint.get(info.start + k, 0);
                const int64_t b = output.vertexPoint.get(info.start + (k + 1) % info.vertexCount, 0);
                edges.insert({std::min(a, b), std::max(a, b)});
            }
        }
        return edges;
    }
};

TEST_F(PolyReduceEdgeGroupTest, KeepsOnlyEdgesTheOutputStillHas) {
    EdgeGroup* all = input.edgeGroups.create("all", false);
    for (int64_t q = 0; q < input.primitiveCount(); ++q) {
        const PrimitiveInfo info = input.primitiveInfo(q);
        // Each side is added from its end to its start, and inner sides are added twice, once from
        // each cell.
        for (int64_t k = 0; k < 4; ++k) {
            all->add(input.vertexPoint.get(info.start + (k + 1) % 4, 0),
                     input.vertexPoint.get(info.start + k, 0));
        }
    }
    // Points 0 and 35 are opposite corners of the grid, so no polygon has this edge even though
    // both points survive.
    all->add(0, 35);
    // Edge 14-15 is a side of cell 12, which is copied, so it still exists in the output. It is
    // taken out here and then added through a second create call with the same name; the output
    // must still have one group called all, with the edges of the one held here.
    all->remove(14, 15);
    input.edgeGroups.create("all", false)->add(14, 15);
    input.edgeGroups.create("1bad", false)->add(14, 15);
    input.edgeGroups.create("inner", true)->add(14, 15);
    write();

    const std::set<std::pair<int64_t, int64_t>> existing = outputEdges();
    std::vector<std::pair<int64_t, int64_t>> expected;
    int64_t withRemovedPoint = 0;
    for (const auto& [a, b] : edgesOf(*all)) {
        const int32_t A = scratch.pointMap[at(a)];
        const int32_t B = scratch.pointMap[at(b)];
        // Counts edges that lost an end, so the test is known to cover that case and not just
        // edges whose ends both remain.
        withRemovedPoint += (A < 0 || B < 0) ? 1 : 0;
        // Both ends must survive and a polygon must still join them; two surviving points alone
        // are not enough.
        if (A >= 0 && B >= 0 && existing.count({std::min(A, B), std::max(A, B)})) {
            expected.push_back({A, B});
        }
    }
    EXPECT_GT(withRemovedPoint, 0);
    EXPECT_GT(expected.size(), 0u);
    // With both ends known to be present, the missing edge 0-35 checked below can only be due to
    // no polygon having it.
    ASSERT_GE(scratch.pointMap[0], 0);
    ASSERT_GE(scratch.pointMap[35], 0);

    // Three names went in and two groups come out, since 1bad is dropped.
    ASSERT_EQ(output.edgeGroups.live.size(), 2u);
    const EdgeGroup* kept = output.edgeGroups.find("all");
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->internal());
    EXPECT_EQ(edgesOf(*kept), expected);
    EXPECT_FALSE(kept->contains(scratch.pointMap[0], scratch.pointMap[35]));
    EXPECT_EQ(output.edgeGroups.find("1bad"), nullptr);
    const EdgeGroup* inner = output.edgeGroups.find("inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(inner->internal());
    // Both points belong to the copied cell, so the edge survives and only its point numbers
    // change.
    EXPECT_EQ(edgesOf(*inner),
              (std::vector<std::pair<int64_t, int64_t>>{{scratch.pointMap[14], scratch.pointMap[15]}}));
}

TEST_F(PolyReduceEdgeGroupTest, NoEdgeGroupsWithoutInputEdgeGroups) {
    write();
    EXPECT_TRUE(output.edgeGroups.live.empty());
}

}  // namespace
}  // namespace zv::geo::cleanup::test
