/*
 * Compares the corner bounds that PointCornerBounds finds for points with a plain serial
 * reference, bit for bit. A case builds a grid, lays its vertices out again if asked, narrows the
 * selection and computes the reference. Then measure goes through the runs for the chosen road and
 * for both forced ones, first on one thread and then without that limit. Float sums depend on the
 * order of adding, so the roads have to add primitives in the reference's order to match.
 */
#include "geo/pathdeform/point_corner_bounds.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "geo/pathdeform/path_deform_fixture.h"

namespace zv::path_deform_test {
namespace {

using curve_test::Prim;

struct Bounds {
    math::Vec3f lo;
    math::Vec3f hi;
};

// Compares bits because == would take 0 and -0 as equal and a NaN as different from itself.
bool sameBits(const math::Vec3f& a, const math::Vec3f& b) {
    for (int c = 0; c < 3; ++c) {
        if (std::bit_cast<uint32_t>(a[c]) != std::bit_cast<uint32_t>(b[c])) {
            return false;
        }
    }
    return true;
}

class PointCornerBoundsTest : public PathDeformFixture {
protected:
    // A jittered side x side grid under two triangles a cell, in cell order
    // or shuffled, a triangle on a repeated point every `repeatEvery` cells,
    // a primitive without vertices every `emptyEvery` cells, and
    // `lonePoints` points on no primitive.
    void buildGrid(int side, bool shuffle, int repeatEvery, int emptyEvery, int lonePoints) {
        std::vector<math::Vec3d> points;
        for (int j = 0; j < side; ++j) {
            for (int i = 0; i < side; ++i) {
                // The jitter along x and z is at most 0.3 each way, so grid neighbours one unit
                // apart keep their order and a gap of at least 0.4.
                points.push_back({i + 0.3 * std::sin(1.7 * (i + side * j)), std::cos(0.9 * (i * j)),
                                  j + 0.3 * std::sin(2.3 * (i + side * j))});
            }
        }
        // Lone points come after the grid, which keeps a cell's first point at j * side + i.
        for (int k = 0; k < lonePoints; ++k) {
            points.push_back({-1.0 - k, 2.0, 3.0});
        }
        std::vector<Prim> prims;
        for (int j = 0; j + 1 < side; ++j) {
            for (int i = 0; i + 1 < side; ++i) {
                // The cell's other corners are a + 1, a + side and a + 1 + side. With side 100,
                // the cell at i 2, j 1 has a = 102 and the triangles 102, 103, 202 and 103, 203,
                // 202.
                const int64_t a = j * side + i;
                prims.push_back({0, true, {a, a + 1, a + side}});
                prims.push_back({0, true, {a + 1, a + 1 + side, a + side}});
                if (repeatEvery > 0 && (i + j) % repeatEvery == 0) {
                    // Point a has two vertices here, so the triangle's box enters its average
                    // twice.
                    prims.push_back({0, true, {a, a + 1 + side, a}});
                }
                if (emptyEvery > 0 && (i + j) % emptyEvery == 0) {
                    prims.push_back({0, true, {}});
                }
            }
        }
        if (shuffle) {
            // A fixed seed gives the same shuffle on each run. The index comes from the high bits,
            // as the low bits of such a generator repeat after short periods.
            uint64_t state = 12345;
            for (size_t k = prims.size(); k > 1; --k) {
                state = state * 6364136223846793005ull + 1442695040888963407ull;
                std::swap(prims[k - 1], prims[(state >> 33) % k]);
            }
        }
        build(points, prims);
    }

    // Lays the primitives' vertices out again: in reverse (the last
    // primitive's first) or in order, with an unused vertex on point 0 after
    // each primitive's when spaced.
    void relayVertices(bool reversed, bool spaced) {
        geo::Detail& d = s.workGeo;
        // The point lists are copied first, because the loop below overwrites the vertices they
        // are read from.
        std::vector<std::vector<int64_t>> around;
        for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
            const geo::PrimitiveInfo info = d.primitiveInfo(prim);
            std::vector<int64_t> points;
            for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
                points.push_back(d.vertexPoint.get(v, 0));
            }
            around.push_back(points);
        }
        const int64_t prims = d.primitiveCount();
        if (spaced) {
            d.setVertexAndPrimitiveCounts(d.vertexCount() + prims, prims);
        }
        int64_t v = 0;
        for (int64_t k = 0; k < prims; ++k) {
            // The vertices change place, but primitives keep their numbers and points, so the
            // order of adding stays the same. Reversed and spaced, triangles 0, 1 and 2 of three
            // start at vertices 8, 4 and 0.
            const int64_t prim = reversed ? prims - 1 - k : k;
            d.setPrimitive(prim, v, static_cast<int32_t>(around[prim].size()), true);
            for (const int64_t p : around[prim]) {
                d.setVertexPoint(v++, p);
            }
            if (spaced) {
                // This vertex belongs to no primitive, so code that walks vertices without regard
                // to their primitive would add a corner to point 0.
                d.setVertexPoint(v++, 0);
            }
        }
    }

    // Every selected point's bounds the slow way: its primitives' corners
    // added one primitive after the other.
    std::vector<Bounds> reference() const {
        const geo::Detail& d = s.workGeo;
        const float big = std::numeric_limits<float>::max();
        std::vector<math::Vec3f> lower(d.pointCount(), math::Vec3f{0, 0, 0});
        std::vector<math::Vec3f> upper(d.pointCount(), math::Vec3f{0, 0, 0});
        std::vector<int> count(d.pointCount(), 0);
        for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
            const geo::PrimitiveInfo info = d.primitiveInfo(prim);
            if (!s.primGroup.contains(prim)) {
                continue;
            }
            math::Vec3f lo{big, big, big};
            math::Vec3f hi{-big, -big, -big};
            for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
                lo = math::minimum(lo, at(d.vertexPoint.get(v, 0)));
                hi = math::maximum(hi, at(d.vertexPoint.get(v, 0)));
            }
            // A box is added once per vertex, not once per point. A primitive without vertices
            // adds nothing, so its inverted starting box does not reach a sum.
            for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
                const int64_t p = d.vertexPoint.get(v, 0);
                lower[p] += lo;
                upper[p] += hi;
                ++count[p];
            }
        }
        std::vector<Bounds> out(d.pointCount());
        for (int64_t p = 0; p < d.pointCount(); ++p) {
            const float n = static_cast<float>(count[p]);
            // The corners are averaged and then widened to hold the point itself. A point at x 1
            // between boxes 0..1 and 1..2 gets 0.5..1.5. Without a primitive the average would be
            // 0 / 0, so the point's own position stands for both corners.
            out[p] = count[p] == 0
                         ? Bounds{at(p), at(p)}
                         : Bounds{math::minimum(lower[p] / n, at(p)), math::maximum(upper[p] / n, at(p))};
        }
        return out;
    }

    // The bounds of every point through road, and the road taken.
    pd::CornerRoad measure(pd::CornerRoad road, std::vector<Bounds>& out) const {
        const pd::PointCornerBounds corners(s.workGeo, s.primGroup, s.pointGroup, road);
        // A point that no run reports keeps these initial bounds; the test compares selected
        // points alone. One RunSums serves the runs in turn.
        out.assign(s.workGeo.pointCount(), Bounds{});
        pd::RunSums sums;
        for (int64_t r = 0; r < corners.runs(); ++r) {
            corners.bounds(r, sums, [&](int64_t p, const math::Vec3f& lo, const math::Vec3f& hi) {
                out[p] = {lo, hi};
            });
        }
        return corners.road();
    }
};

TEST_F(PointCornerBoundsTest, EveryRoadAddsCornersInPrimitiveOrder) {
    using Road = pd::CornerRoad;
    const struct {
        const char* label;
        int side;
        bool shuffle;
        int repeatEvery;
        int emptyEvery;  // a primitive without vertices every emptyEvery cells
        int lonePoints;
        bool reversedVertices;
        bool spacedVertices;  // unused vertices between the primitives
        int primStride;       // every primStride-th primitive selected
        int pointStride;      // every pointStride-th point selected
        Road chosen;
        bool flatPage = false;  // the second page of points held as one position
    } cases[] = {
        {"cells in order", 100, false, 0, 0, 0, false, false, 1, 1, Road::Scan},
        {"shuffled cells", 100, true, 0, 0, 0, false, false, 1, 1, Road::Sort},
        {"repeated points and lone points", 100, false, 7, 0, 5, false, false, 1, 1, Road::Scan},
        {"vertices laid out backwards", 100, false, 0, 0, 0, true, false, 1, 1, Road::Scan},
        {"some primitives and points", 100, false, 3, 0, 2, false, false, 3, 2, Road::Scan},
        {"shuffled, some primitives and points", 100, true, 3, 0, 2, false, false, 2, 3, Road::Sort},
        {"unused vertices between primitives", 100, false, 0, 0, 0, false, true, 1, 1, Road::Scan},
        {"unused vertices, laid out backwards", 100, false, 7, 0, 0, true, true, 1, 1, Road::Scan},
        {"one small run", 6, false, 2, 0, 1, false, false, 1, 1, Road::Scan},
        {"primitives without vertices among the cells", 100, false, 0, 5, 0, false, false, 1, 1, Road::Scan},
        {"primitives without vertices, laid out backwards", 100, false, 0, 5, 0, true, false, 1, 1,
         Road::Scan},
        {"a page of points at one position", 100, false, 0, 0, 0, false, false, 1, 1, Road::Scan, true},
        {"shuffled, a page of points at one position", 100, true, 0, 0, 0, false, false, 1, 1, Road::Sort,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        s.workGeo.clear();
        buildGrid(c.side, c.shuffle, c.repeatEvery, c.emptyEvery, c.lonePoints);
        if (c.reversedVertices || c.spacedVertices) {
            relayVertices(c.reversedVertices, c.spacedVertices);
        }
        if (c.flatPage) {
            const float at[] = {40.5f, -0.25f, 12.0f};
            // The range covers the whole second page, so the geometry needs at least 2 * kPageSize
            // points; the flat cases use side 100 for its 10,000.
            s.workGeo.positions().setRange(geo::kPageSize, 2 * geo::kPageSize, at);
            ASSERT_TRUE(geo::isConstantSlot(s.workGeo.positions().slot(1)));
        }
        for (int64_t prim = 0; prim < s.workGeo.primitiveCount(); ++prim) {
            if (prim % c.primStride != 0) {
                s.primGroup.remove(prim);
            }
        }
        for (int64_t p = 0; p < s.workGeo.pointCount(); ++p) {
            if (p % c.pointStride != 0) {
                s.pointGroup.remove(p);
            }
        }
        // Computed once the positions and both selections are final, since it reads them.
        const std::vector<Bounds> expected = reference();
        for (const bool oneThread : {true, false}) {
            // The limit holds for as long as the object lives, so it ends with this pass and the
            // next one runs with the default number of threads.
            std::unique_ptr<tbb::global_control> limit;
            if (oneThread) {
                limit =
                    std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, 1);
            }
            for (const Road road : {Road::Chosen, Road::Scan, Road::Sort}) {
                std::vector<Bounds> got;
                const Road taken = measure(road, got);
                // A forced road must be reported back as asked, while Chosen must come back as the
                // road picked for this layout.
                EXPECT_EQ(taken, road == Road::Chosen ? c.chosen : road);
                for (int64_t p = 0; p < s.workGeo.pointCount(); ++p) {
                    if (!s.pointGroup.contains(p)) {
                        continue;
                    }
                    // ASSERT_TRUE ends the test at the first wrong point instead of reporting
                    // thousands.
                    ASSERT_TRUE(sameBits(got[p].lo, expected[p].lo) && sameBits(got[p].hi, expected[p].hi))
                        << "point " << p << ", road " << static_cast<int>(road)
                        << (oneThread ? ", one thread" : "");
                }
            }
        }
    }
}

TEST_F(PointCornerBoundsTest, NoPointsMeanNoRuns) {
    // Nothing is built here, so the geometry has no points and a loop over the runs, as in
    // measure, does not start.
    for (const pd::CornerRoad road : {pd::CornerRoad::Chosen, pd::CornerRoad::Scan, pd::CornerRoad::Sort}) {
        const pd::PointCornerBounds corners(s.workGeo, s.primGroup, s.pointGroup, road);
        EXPECT_EQ(corners.runs(), 0);
    }
}

}  // namespace
}  // namespace zv::path_deform_test
