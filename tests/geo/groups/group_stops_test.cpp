/*
 * Checks that the long-running group steps react to a stop request and that merely being asked
 * about one leaves their results alone. The fixture builds a grid large enough to give the steps
 * real work. Each table entry wraps one step as a function that takes the grid and a stop, works
 * on its own scratch or copy, and returns a digest. The single test runs every entry with a stop
 * that fires at once, then with one that never fires, and then with a default CookStop, and
 * compares the last two digests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <numeric>
#include <vector>

#include "core/edge_selection.h"
#include "core/strings_table.h"
#include "geo/generators/grid.h"
#include "geo/groups/connectivity.h"
#include "geo/groups/group_merge.h"
#include "geo/groups/range_instance.h"
#include "support/detail_digest.h"
#include "support/stop_requests.h"
#include "support/values_digest.h"

namespace zv::geo::groups {
namespace {

// 22,500 points, 22,201 quads and a vertex "uv" of the positions.
class GroupStopsTest : public testing::Test {
protected:
    // The uv values are the x and z of each vertex's point, so vertices that share a point also
    // share their uv and the layout has no seams. The third component is not written.
    void SetUp() override {
        generators::GridShape shape;
        shape.rows = 150;
        shape.cols = 150;
        generators::buildGrid(grid, shape, nullptr);
        Attribute* uv = grid.addAttribute(AttributeOwner::Vertex, "uv", Storage::Float, 3, 0, nullptr);
        for (int64_t v = 0; v < grid.vertexCount(); ++v) {
            const int64_t p = grid.vertexPoint.get(v, 0);
            uv->setFromDouble(v, 0, grid.P()->getAsDouble(p, 0));
            uv->setFromDouble(v, 1, grid.P()->getAsDouble(p, 2));
        }
    }

    // The labels of a labelling run, as a number.
    static uint64_t labelsDigest(const ConnectivityScratch& s) {
        return test::ValuesDigest().addAll(s.labels).value();
    }

    StringsTable strings;
    Detail grid{&strings};
};

struct StopStep {
    const char* what;
    // Runs the step on a copy of the grid; the digest of what it made.
    std::function<uint64_t(const Detail& grid, const CookStop& stop)> run;
};

TEST_F(GroupStopsTest, EachStepStopsAndANeverStopChangesNothing) {
    // Turns a primitive labeller into a step: it sizes the labels to one per primitive, all -1,
    // runs the labeller and digests the labels. The labeller is captured by value because the
    // returned function outlives this call.
    const auto labelling = [](auto label) {
        return [label](const Detail& d, const CookStop& stop) {
            ConnectivityScratch s;
            s.labels.assign(static_cast<size_t>(d.primitiveCount()), -1);
            label(d, s, stop);
            return labelsDigest(s);
        };
    };
    const StopStep steps[] = {
        {"point pieces",
         [](const Detail& d, const CookStop& stop) {
             ConnectivityScratch s;
             // One label per point here, not per primitive, which is why this step does not go
             // through the labelling helper.
             s.labels.assign(static_cast<size_t>(d.pointCount()), -1);
             labelPointPieces(d, s, true, true, stop);
             return labelsDigest(s);
         }},
        {"primitive pieces", labelling([](const Detail& d, ConnectivityScratch& s, const CookStop& stop) {
             labelPrimitivePieces(d, s, true, stop);
         })},
        {"seam pieces", labelling([](const Detail& d, ConnectivityScratch& s, const CookStop& stop) {
             labelSeamPieces(d, s, true, stop);
         })},
        {"uv pieces", labelling([](const Detail& d, ConnectivityScratch& s, const CookStop& stop) {
             labelUvPieces(d, *d.findAttribute(AttributeOwner::Vertex, "uv"), s, true, stop);
         })},
        {"string labels",
         [](const Detail& grid, const CookStop& stop) {
             Detail d(grid.strings());
             // The step writes into d, so it works on a copy; the shared grid must be the same for
             // each run or the digests could not be compared.
             d = grid;
             ConnectivityScratch s;
             s.labels.resize(static_cast<size_t>(d.pointCount()));
             // Labels 0 to 22,499 give each point a piece of its own, so there are as many
             // different labels to write as points.
             std::iota(s.labels.begin(), s.labels.end(), 0);
             writeLabels(d, AttributeOwner::Point, "piece", true, "piece", s, stop);
             return test::digestOf(d);
         }},
        {"connected range",
         [](const Detail& grid, const CookStop& stop) {
             Detail d(grid.strings());
             d = grid;
             RangeInstance r;
             r.name = "picked";
             r.connected = true;
             r.range.method = 1;
             r.range.total = 2;
             r.pieces.owner = AttributeOwner::Point;
             // This step takes its stop through the settings and not as an argument; without this
             // line it would ignore the request.
             r.stop = stop;
             GroupRangeScratch s;
             TrackedString error;
             EXPECT_TRUE(cookRangeInstance(d, r, s, nullptr, error)) << error;
             return test::digestOf(d);
         }},
        {"edge group merge",
         [](const Detail& grid, const CookStop& stop) {
             Detail d(grid.strings());
             d = grid;
             EdgeGroup all(d.strings(), {}, false);
             // Gathers the input without a stop: 2 * 150 * 149 = 44,700 edges. The merge below is
             // the part under test.
             addAllEdges(d, all);
             mergeIntoEdgeGroup(d, "edges", all, GroupMergeMode::Replace, stop);
             return test::digestOf(d);
         }},
    };
    for (const StopStep& step : steps) {
        SCOPED_TRACE(step.what);
        const test::StopAfterPolls asked(0);
        EXPECT_TRUE(test::stopsInterrupted([&] { step.run(grid, asked.stop()); }));
        // A limit of about a billion polls is out of reach, so the step polls a live stop that
        // never fires, unlike the default CookStop it is compared with.
        const test::StopAfterPolls never(1 << 30);
        EXPECT_EQ(step.run(grid, never.stop()), step.run(grid, CookStop()));
    }
}

}  // namespace
}  // namespace zv::geo::groups
