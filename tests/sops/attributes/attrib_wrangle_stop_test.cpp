// The session's stop reaches a wrangle cook inside its long single calls and
// phases: each row's cook fails with the interruption text at a look within
// the call, and a stop that never comes leaves every output bit as a cook
// outside a session does.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "core/cook_stop.h"
#include "geo/generators/grid.h"
#include "nodes/stop_lookup.h"
#include "sops/attributes/wrangle_node_rig.h"
#include "sops/sop_digest.h"
#include "support/stop_requests.h"

namespace zv {
namespace {

using wrangle_test::kDetail;
using wrangle_test::kNoFailure;
using wrangle_test::kPoints;
using wrangle_test::WrangleNodeRig;

// One row of the table: a snippet that spends its cook in long calls or a long phase, and the
// class it runs over. The label serves only to name the row when an expectation fails.
struct StopRow {
    const char* label;
    int runOver;
    std::string snippet;
};

// The result is left unused, so the caller appends a statement that reads m. The compile row asks
// for 700 products, which with the declaration and the closing f@x line makes 702 statements, so
// that compiling is the long phase.
std::string matrixProducts(int count) {
    std::string source = "matrix m;\n";
    for (int i = 0; i < count; ++i) {
        source += "m = m * m;\n";
    }
    return source;
}

// A 200 x 200 grid: 40,000 points in 39,601 quads.
void fillGrid(WrangleNodeRig& rig) {
    geo::generators::GridShape shape;
    shape.rows = 200;
    shape.cols = 200;
    geo::generators::buildGrid(rig.in(), shape, nullptr);
}

TEST(AttribWrangleStop, LooksComeWithinLongCallsAndANeverRequestedStopChangesNothing) {
    // Doubling with s += s keeps the snippets short: 20 doublings of "ab " give 3,145,728
    // characters, and 17 of "a  " give split 131,072 words.
    const StopRow rows[] = {
        {"sort", kDetail, "float a[]; resize(a, 200000); a = sort(a); f@x = a[7];"},
        {"argsort", kDetail, "int a[]; resize(a, 200000); int o[] = argsort(a); i@x = o[199999];"},
        {"find", kDetail, "int a[]; resize(a, 1000000); i@x = find(a, 1);"},
        {"reverse", kDetail, "int a[]; resize(a, 1000000); int r[] = reverse(a); i@x = len(r);"},
        {"sum", kDetail, "float a[]; resize(a, 1000000); f@x = sum(a);"},
        {"join", kDetail, "string a[]; resize(a, 500000); i@x = len(join(a, \",\"));"},
        {"case, compare, strip and reverse", kDetail,
         "string s = \"ab \"; for (int i = 0; i < 20; i++) s += s;"
         "i@x = len(toupper(s)) + (s < s + \"x\") + len(strip(s)) + len(reverse(s));"},
        {"split", kDetail, "string s = \"a  \"; for (int i = 0; i < 17; i++) s += s; i@x = len(split(s));"},
        {"replace", kDetail,
         "string s = \"ab\"; for (int i = 0; i < 19; i++) s += s; i@x = len(replace(s, \"b\", \"cd\"));"},
        {"nearpoints", kDetail, "i@x = len(nearpoints(0, {0, 0, 0}, 1e9, 40000));"},
        {"pcfind", kDetail, "i@x = len(pcfind(0, \"P\", {0.1, 0, 0}, 1e9, 40000));"},
        {"neighbours", kDetail, "i@x = len(neighbours(0, 500));"},
        {"added points", kDetail, "for (int i = 0; i < 100000; i++) addpoint(0, set(i, 0, 0));"},
        {"batches", kPoints, "@P.y += 1;"},
        {"compile", kDetail, matrixProducts(700) + "f@x = m.xx;"},
    };
    for (const StopRow& row : rows) {
        SCOPED_TRACE(row.label);
        WrangleNodeRig rig;
        fillGrid(rig);
        // No lookup is set yet, so this digest is the reference for a cook outside a session.
        ASSERT_EQ(rig.cook(row.snippet, row.runOver), kNoFailure);
        const uint64_t plain = sop_test::geometryDigest(rig.out());
        // A larger count lets the cook get further before the stop is asked for. A cook that
        // looked too few times to reach the count would finish normally and fail the expectation
        // below.
        for (const int64_t polls : {0, 4, 12}) {
            SCOPED_TRACE(polls);
            const test::StopAfterPolls asked(polls);
            StopLookup lookup(asked.stop());
            rig.node.setNodeLookup(&lookup);
            // A snippet of its own, so that each cook compiles.
            EXPECT_EQ(rig.cook(row.snippet + "\n// " + std::to_string(polls), row.runOver), kCookInterrupted);
        }
        const test::StopAfterPolls never(std::numeric_limits<int64_t>::max());
        StopLookup lookup(never.stop());
        rig.node.setNodeLookup(&lookup);
        // The last polled text ended in "// 12", so this one differs from it and compiles again,
        // now with the stop present but silent.
        ASSERT_EQ(rig.cook(row.snippet, row.runOver), kNoFailure);
        EXPECT_EQ(sop_test::geometryDigest(rig.out()), plain);
        // The lookup is destroyed before the rig, so the node has to let go of the pointer first.
        rig.node.setNodeLookup(nullptr);
    }
}

}  // namespace
}  // namespace zv
