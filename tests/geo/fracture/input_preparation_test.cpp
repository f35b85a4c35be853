/*
 * Checks the flat arrays that are prepared from a Detail: packed positions, a box and an open flag
 * for each primitive, and the order held by the tree. Point i lies at (i, 2i, -i) / 8, so the
 * expected box of a primitive follows from its lowest and highest point index alone. The tests go
 * through kinds of primitives, point counts from none to several pages, and result objects that
 * already hold data. The last one interrupts a run, then repeats it on the same object and
 * compares it with a fresh run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/fracture/input_preparation.h"
#include "support/stop_requests.h"

namespace zv::geo::fracture {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Prim {
    std::vector<int32_t> points;
    bool closed;
    bool curve;
};

// n points at (i, 2i, -i) / 8, then the primitives.
void fill(Detail& d, int64_t n, const std::vector<Prim>& prims) {
    d.setPointCount(n);
    for (int64_t i = 0; i < n; ++i) {
        // Dividing by 8 is exact in binary, which lets the tests compare coordinates with == and
        // no tolerance.
        const double x = static_cast<double>(i) / 8;
        d.P()->setFromDouble(i, 0, x);
        d.P()->setFromDouble(i, 1, 2 * x);
        d.P()->setFromDouble(i, 2, -x);
    }
    int64_t vertices = 0;
    for (const Prim& p : prims) {
        vertices += static_cast<int64_t>(p.points.size());
    }
    d.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(prims.size()));
    int64_t v = 0;
    for (size_t q = 0; q < prims.size(); ++q) {
        const Prim& p = prims[q];
        const int32_t count = static_cast<int32_t>(p.points.size());
        if (p.curve) {
            // These eight knots fit four points at order 4, so a curve row must list exactly four
            // points.
            const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
            d.setCurvePrimitive(static_cast<int64_t>(q), 1, v, count, p.closed, 4, knots, 8);
        } else {
            d.setPrimitive(static_cast<int64_t>(q), v, count, p.closed);
        }
        for (int32_t point : p.points) {
            d.setVertexPoint(v++, point);
        }
    }
}

TEST(InputPreparation, BoxesAndOpenFlagsPerPrimitive) {
    const std::vector<Prim> prims = {
        {{}, true, false},     {{0, 3, 1}, true, false},   {{0, 3, 1}, false, false},
        {{2, 4}, true, false}, {{5, 1, 2, 6}, true, true}, {{6, 2, 5, 1}, true, false},
    };
    // Only closed polygons with three or more vertices get 0. The empty primitive, the one with
    // two points and the curve count as open although their closed field is true.
    const std::vector<uint8_t> flags = {1, 0, 1, 1, 1, 0};
    // Point indices spanned on each primitive: {min, max}.
    const int32_t spans[][2] = {{0, 0}, {0, 3}, {0, 3}, {2, 4}, {1, 6}, {1, 6}};
    StringsTable strings;
    Detail d(&strings);
    fill(d, 7, prims);
    PreparedInput prepared;
    prepareInput(d, prepared);
    ASSERT_EQ(prepared.openFlags.size(), prims.size());
    ASSERT_EQ(prepared.boxes.size(), 6 * prims.size());
    EXPECT_EQ(std::vector<uint8_t>(prepared.openFlags.begin(), prepared.openFlags.end()), flags);
    for (size_t q = 0; q < prims.size(); ++q) {
        SCOPED_TRACE(q);
        const double* box = &prepared.boxes[6 * q];
        if (prims[q].points.empty()) {
            // A primitive without points has an inverted box, which changes nothing when it is
            // merged into another by min and max.
            EXPECT_EQ(std::vector<double>(box, box + 6),
                      (std::vector<double>{kInf, kInf, kInf, -kInf, -kInf, -kInf}));
            continue;
        }
        const double lo = spans[q][0] / 8.0;
        const double hi = spans[q][1] / 8.0;
        // As z is -x, its low comes from the highest index. Points 2 and 4 give lo = 0.25 and hi =
        // 0.5, so the box is (0.25, 0.5, -0.5) to (0.5, 1, -0.25).
        EXPECT_EQ(std::vector<double>(box, box + 6), (std::vector<double>{lo, 2 * lo, -hi, hi, 2 * hi, -lo}));
    }
}

TEST(InputPreparation, PositionsOverSeveralPages) {
    struct Case {
        const char* what;
        int64_t points;
        bool withPrimitives;
    };
    const Case cases[] = {
        {"past two pages", 2500, true}, {"points without primitives", 1030, false}, {"nothing", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Prim> prims;
        // Triangle q uses points 3q to 3q + 2. With 2500 points that makes 833 triangles and
        // leaves point 2499 unused, yet its position must still be in the array.
        for (int32_t i = 0; c.withPrimitives && i + 2 < c.points; i += 3) {
            prims.push_back({{i + 2, i, i + 1}, true, false});
        }
        StringsTable strings;
        Detail d(&strings);
        fill(d, c.points, prims);
        PreparedInput prepared;
        // Four stale flags from a supposed earlier run: the call must fit the array to the number
        // of primitives, also when that is 0.
        prepared.openFlags.assign(4, 1);
        prepareInput(d, prepared);
        ASSERT_EQ(prepared.positions.size(), static_cast<size_t>(3 * c.points));
        for (int64_t i = 0; i < c.points; ++i) {
            const double x = static_cast<double>(i) / 8;
            ASSERT_EQ(prepared.positions[static_cast<size_t>(3 * i)], x) << i;
            ASSERT_EQ(prepared.positions[static_cast<size_t>(3 * i + 1)], 2 * x) << i;
            ASSERT_EQ(prepared.positions[static_cast<size_t>(3 * i + 2)], -x) << i;
        }
        ASSERT_EQ(prepared.openFlags.size(), prims.size());
        for (size_t q = 0; q < prims.size(); ++q) {
            const double lo = static_cast<double>(3 * q) / 8;
            ASSERT_EQ(prepared.boxes[6 * q], lo) << q;
            // The triangle's highest point has index 3q + 2, two eighths above its lowest.
            ASSERT_EQ(prepared.boxes[6 * q + 3], lo + 0.25) << q;
            ASSERT_EQ(prepared.openFlags[q], 0) << q;
        }
    }
}

// The page passes see the stop as the current one, the tree its own; one
// never requested changes nothing.
TEST(InputPreparation, ARequestedStopEndsThePreparation) {
    std::vector<Prim> prims;
    for (int32_t k = 0; k + 1 < 40000; k += 2) {
        prims.push_back({{k, k + 1}, false, false});
    }
    StringsTable strings;
    Detail d(&strings);
    fill(d, 40000, prims);
    PreparedInput prepared;
    const zv::test::StopAfterPolls asked(0);
    EXPECT_TRUE(zv::test::stopsInterrupted([&] { prepareInput(d, prepared, asked.stop()); }));
    PreparedInput plain;
    prepareInput(d, plain);
    const zv::test::StopAfterPolls never(1 << 30);
    // The object may still hold part of the interrupted run, and this run has to replace all of
    // it.
    prepareInput(d, prepared, never.stop());
    EXPECT_EQ(std::vector<double>(prepared.boxes.begin(), prepared.boxes.end()),
              std::vector<double>(plain.boxes.begin(), plain.boxes.end()));
    // The order is compared entry by entry, so building the tree must give the same result each
    // time, with or without a stop passed in.
    EXPECT_EQ(std::vector<int32_t>(prepared.tree.order.begin(), prepared.tree.order.end()),
              std::vector<int32_t>(plain.tree.order.begin(), plain.tree.order.end()));
}

}  // namespace
}  // namespace zv::geo::fracture
