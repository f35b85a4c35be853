/*
 * Runs the point generator on small surfaces and checks the raw prim, u and v arrays it fills. A
 * helper gives each primitive an equal share of the output entries, runs generatePoints over them
 * in chunks and returns the arrays. Small shapes then show ranges and distributions, within
 * tolerances; larger inputs show that the thread count does not change the result and that a stop
 * ends the run.
 */
#include "geo/scatter/generate.h"

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <vector>

#include "geo/scatter/budget.h"
#include "geo/scatter/scatter_fixture.h"
#include "support/stop_requests.h"

namespace zv::geo::scatter {
namespace {

using test::addCurve;
using test::addPolygon;
using test::addQuadGrid;
using test::surfaceOf;

// One result: entry i of the three vectors is point i. Equality compares the floats exactly, so
// the thread and stop tests allow no tolerance.
struct Generated {
    std::vector<int32_t> prim;
    std::vector<float> u;
    std::vector<float> v;
    bool operator==(const Generated&) const = default;
};

// count points on every primitive of d.
Generated generate(const Detail& d, int32_t count, const DensitySource& density = {}, uint64_t seed = 0,
                   const CookStop& stop = {}) {
    const InputSurface surface = surfaceOf(d);
    TrackedVector<PointRange> ranges;
    const auto slots = static_cast<int32_t>(d.primitiveCount());
    for (int32_t s = 0; s < slots; ++s) {
        // Entry s holds the slot and the index of its first point. Two primitives with count 7
        // give {0, 0} and {1, 7}, and the closing entry after the loop is {2, 14}, so a range ends
        // where the next begins. rangeCount leaves the closing entry out.
        ranges.push_back({s, s * count});
    }
    ranges.push_back({slots, slots * count});
    GenerationInput in;
    in.primitives.surface = &surface;
    in.primitives.density = density;
    in.primitives.seedWord = seed;
    in.ranges = ranges.data();
    in.rangeCount = slots;
    in.chunkCount = chunkCountFor(slots);
    in.stop = stop;
    // The product is formed in int32_t before the cast, so a case must keep it below 2^31. The
    // largest here is 22,500 quads by 60 points, 1,350,000.
    const auto n = static_cast<size_t>(slots * count);
    // An entry the generator misses keeps its -1, which the lower bounds in the tests reject.
    Generated g{std::vector<int32_t>(n, -1), std::vector<float>(n, -1), std::vector<float>(n, -1)};
    TrackedVector<TrackedVector<double>> buffers(static_cast<size_t>(in.chunkCount));
    generatePoints(in, buffers, {g.prim.data(), g.u.data(), g.v.data()});
    return g;
}

TEST(ScatterGenerate, TrianglesStayInsideInDouble) {
    StringsTable strings;
    Detail d(&strings);
    addPolygon(d, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
    const Generated g = generate(d, 20000);
    for (size_t i = 0; i < g.u.size(); ++i) {
        // A float sum could round a value just above 1 down to 1 and hide a point outside the
        // triangle.
        ASSERT_LE(double(g.u[i]) + double(g.v[i]), 1.0) << i;
        ASSERT_GE(g.u[i], 0.0f);
        ASSERT_GE(g.v[i], 0.0f);
    }
}

TEST(ScatterGenerate, CurvesAndDegeneratePolygons) {
    StringsTable strings;
    Detail d(&strings);
    addPolygon(d, {{{0, 0, 0}, {1, 0, 0}, {1, 3, 0}, {2, 3, 0}}}, false);
    // All five corners lie on one line, so area gives nothing to weigh the fan triangles by, and
    // each is expected to get a fifth of the points.
    addPolygon(d, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}});
    const Generated g = generate(d, 4000);
    std::vector<int> segments(3, 0);
    std::vector<int> fans(5, 0);
    for (size_t i = 0; i < g.u.size(); ++i) {
        ASSERT_GE(g.prim[i], 0);
        if (g.prim[i] == 0) {
            ASSERT_EQ(g.v[i], 0.0f);
            ASSERT_GE(g.u[i], 0.0f);
            ASSERT_LE(g.u[i], 1.0f);
            // A curve's u gives every segment an equal span whatever its length: 0.5 * 3 = 1.5
            // falls in segment 1. The clamp keeps u = 1, which would give 3, in the last bin.
            ++segments[std::min<size_t>(static_cast<size_t>(g.u[i] * 3), 2)];
        } else {
            ++fans[std::min<size_t>(static_cast<size_t>(g.u[i] * 5), 4)];
        }
    }
    // Segments by length (1, 3, 1); zero-area fans alike.
    EXPECT_NEAR(segments[1] / 4000.0, 0.6, 0.04);
    for (int f : fans) {
        EXPECT_NEAR(f / 4000.0, 0.2, 0.04);
    }
}

TEST(ScatterGenerate, DensityThinsTowardsZeroCorners) {
    StringsTable strings;
    Detail d(&strings);
    addQuadGrid(d, 1, 1);
    Attribute* a = d.addAttribute(AttributeOwner::Point, "density", Storage::Float, 1, 0, nullptr);
    // Zero at the corners with u = 0, one at u = 1.
    const double values[] = {0, 0, 1, 1};
    for (int64_t p = 0; p < 4; ++p) {
        a->setFromDouble(p, 0, values[p]);
    }
    const Generated g = generate(d, 20000, {a, AttributeOwner::Point});
    int low = 0;
    for (float u : g.u) {
        low += u < 0.5f;
    }
    // Acceptance in proportion to u: a quarter of the points below 0.5.
    EXPECT_NEAR(low / 20000.0, 0.25, 0.02);
    const Generated uniform = generate(d, 20000);
    int uniformLow = 0;
    for (float u : uniform.u) {
        uniformLow += u < 0.5f;
    }
    EXPECT_NEAR(uniformLow / 20000.0, 0.5, 0.02);
}

TEST(ScatterGenerate, EveryEntryOnceAndSameResultOnAnyThreadCount) {
    StringsTable strings;
    Detail d(&strings);
    addQuadGrid(d, 40, 40);
    addPolygon(d, {{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 1}, {0, 1, 0}}});
    Generated one;
    Generated eight;
    tbb::task_arena(1).execute([&] { one = generate(d, 7, {}, 42); });
    tbb::task_arena(8).execute([&] { eight = generate(d, 7, {}, 42); });
    for (size_t i = 0; i < one.prim.size(); ++i) {
        ASSERT_EQ(one.prim[i], static_cast<int32_t>(i / 7)) << i;
        ASSERT_GE(one.u[i], 0.0f) << i;
    }
    EXPECT_TRUE(one == eight);
    // Another seed must change the points; otherwise the equality above would also hold for a
    // generator that ignores its seed.
    EXPECT_FALSE(one == generate(d, 7, {}, 43));
}

// A chunk looks at the stop by the vertices of its primitives and of its
// points' draws, a triangle's draws by their count: a stop lands within a
// long curve's setup, within one triangle's points and among many small
// quads.
TEST(ScatterGenerate, ARequestedStopEndsTheDraws) {
    struct Case {
        const char* what;
        void (*build)(Detail&);
        int32_t count;
    };
    const Case cases[] = {
        {"a curve of 70,000 points", [](Detail& d) { addCurve(d, 70000); }, 3},
        {"one triangle",
         [](Detail& d) {
             addPolygon(d, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
         },
         100000},
        {"a grid of 150 x 150 quads", [](Detail& d) { addQuadGrid(d, 150, 150); }, 60},
    };
    for (const Case& c : cases) {
        StringsTable strings;
        Detail d(&strings);
        c.build(d);
        const zv::test::StopAfterPolls asked(0);
        EXPECT_TRUE(zv::test::stopsInterrupted([&] { generate(d, c.count, {}, 0, asked.stop()); })) << c.what;
        const zv::test::StopAfterPolls never(1 << 30);
        EXPECT_TRUE(generate(d, c.count, {}, 0, never.stop()) == generate(d, c.count)) << c.what;
    }
}

}  // namespace
}  // namespace zv::geo::scatter
