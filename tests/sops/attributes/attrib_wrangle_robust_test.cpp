#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/memory_tracker.h"
#include "sops/attributes/wrangle_node_rig.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using geo::Storage;
using wrangle_test::kDetail;
using wrangle_test::kNoFailure;
using wrangle_test::kPoints;
using wrangle_test::kVertices;
using wrangle_test::pointLine;
using wrangle_test::polygons;
using wrangle_test::WrangleNodeRig;

constexpr const char* kEndlessText = "Wrangle program stopped: too many steps in one batch (endless loop?)";
constexpr const char* kMemoryText =
    "Wrangle program stopped: it needs more than 2048 MB for strings, arrays and edits";

// "  3 " and the float cut at the formatter's 127 bytes.
std::string hostileFormatLine() {
    return "  3 4." + std::string(125, '0');
}

// A snippet the compiler accepts that tries to break the node; after it the
// node answers a plain snippet and, once the node is gone, every tracked
// byte is given back.
struct HostileRow {
    const char* label;
    const char* snippet;
    const char* failure;
    // An int point (or detail) attribute "r" the cook leaves, when it succeeds.
    bool hasResult = false;
    int64_t result = 0;
};

const HostileRow kHostileRows[] = {
    {"endless loop", "while (1) {}", kEndlessText},
    {"string doubling", "string s = \"ab\"; while (1) s += s; i@r = len(s);", kMemoryText},
    {"huge resize", "int a[]; resize(a, 2147483647); i@r = len(a);", kMemoryText},
    {"huge index store", "int a[]; a[2000000000] = 1; i@r = len(a);", kMemoryText},
    {"endless addpoint",
     "vector p = {1, 2, 3}; while (1) { addpoint(0, p); addpoint(0, p); addpoint(0, p); }", kMemoryText},
    {"int of nan", "i@r = int(atof(\"nan\"));", kNoFailure, true, 0},
    {"constant division by zero", "i@r = 7 / 0;", kNoFailure, true, 0},
    {"division by zero", "int z = i@zero; i@r = 7 / z + 7 % z;", kNoFailure, true, 0},
    {"most negative int over -1", "int m = -2147483647 - 1; i@r = m / -i@one;", kNoFailure, true,
     -2147483648ll},
    {"most negative int modulo -1", "int m = -2147483647 - 1; i@r = m % -i@one;", kNoFailure, true, 0},
};

class WrangleHostileTest : public testing::TestWithParam<int> {
protected:
    // A first cook builds what the engine keeps for the process, so that it
    // is not counted as left over.
    static void SetUpTestSuite() {
        WrangleNodeRig warm;
        pointLine(warm.in(), 4);
        EXPECT_EQ(warm.cook("i@r = 1;"), kNoFailure);
    }

    static void fill(WrangleNodeRig& rig) {
        pointLine(rig.in(), 2048);
        rig.in().addAttribute(AttributeOwner::Point, "zero", Storage::Int, 1, 0, nullptr);
        const double one = 1;
        rig.in().addAttribute(AttributeOwner::Point, "one", Storage::Int, 1, 0, &one);
        rig.in().addAttribute(AttributeOwner::Detail, "zero", Storage::Int, 1, 0, nullptr);
        rig.in().addAttribute(AttributeOwner::Detail, "one", Storage::Int, 1, 0, &one);
    }
};

TEST_P(WrangleHostileTest, EndsWithItsTextAndTheNodeAnswersAfterwards) {
    const int runOver = GetParam();
    const AttributeOwner owner = runOver == kDetail ? AttributeOwner::Detail : AttributeOwner::Point;
    const uint64_t startBytes = MemoryTracker::liveBytes();
    for (const HostileRow& row : kHostileRows) {
        SCOPED_TRACE(row.label);
        {
            WrangleNodeRig rig;
            fill(rig);
            ASSERT_EQ(rig.cook(row.snippet, runOver), row.failure);
            if (row.hasResult) {
                EXPECT_EQ(rig.value(owner, "r", 0), static_cast<double>(row.result));
                EXPECT_EQ(rig.value(owner, "r", runOver == kDetail ? 0 : 2047),
                          static_cast<double>(row.result));
            }
            ASSERT_EQ(rig.cook("i@after = 5;", runOver), kNoFailure);
            EXPECT_EQ(rig.value(owner, "after", 0), 5);
        }
        EXPECT_EQ(MemoryTracker::liveBytes(), startBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(RunOver, WrangleHostileTest, testing::Values(int{kDetail}, int{kPoints}),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == kDetail ? "Detail" : "Points");
                         });

// The executors of a parallel run count against one limit.
TEST(WrangleHostileMemory, ParallelBatchesShareOneBudget) {
    WrangleNodeRig rig;
    pointLine(rig.in(), 4096);
    const uint64_t startBytes = MemoryTracker::liveBytes();
    MemoryTracker::peak_usage.store(startBytes);
    ASSERT_EQ(rig.cook("string s = \"ab\"; while (1) s += s; i@r = strlen(s);"), kMemoryText);
    EXPECT_LT(MemoryTracker::peak_usage.load() - startBytes, (2048ull + 256) << 20);
}

TEST(WrangleHostileFormat, PrintfOfUnsupportedConversionsStaysBounded) {
    WrangleNodeRig rig;
    pointLine(rig.in(), 3);
    ASSERT_EQ(rig.cook("printf(\"%n %p %*d %.2000000000f\\n\", 1, 2, 3, 4.0);"), kNoFailure);
    EXPECT_EQ(rig.printLines(), std::vector<std::string>(3, hostileFormatLine()));
    ASSERT_EQ(rig.cook("printf(\"%n %p %*d %.2000000000f\", 1, 2, 3, 4.0);", kDetail), kNoFailure);
    EXPECT_EQ(rig.printLines(), std::vector<std::string>{hostileFormatLine()});
}

// A warning per point: the first 1000 distinct texts and one warning about
// the rest; an error later in the run still fails the cook.
TEST(WrangleHostileMessages, AWarningPerPointKeepsAThousand) {
    constexpr int64_t kCount = 100000;
    WrangleNodeRig rig;
    pointLine(rig.in(), kCount);
    ASSERT_EQ(rig.cook("warning(\"%d\", @ptnum);"), kNoFailure);
    std::vector<std::string> warnings = rig.messages(kMessageWarning);
    ASSERT_EQ(warnings.size(), 1001u);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(),
                         "Too many wrangle messages; only the first 1000 were kept"),
              1);
    std::sort(warnings.begin(), warnings.end());
    EXPECT_EQ(std::unique(warnings.begin(), warnings.end()), warnings.end());

    ASSERT_EQ(rig.cook("warning(\"%d\", @ptnum); if (@ptnum == 99999) error(\"last point\");"), "last point");
    // The error takes one of the thousand places.
    EXPECT_EQ(rig.messages(kMessageWarning).size(), 1000u);
    EXPECT_TRUE(rig.messages(kMessageError).empty());
    ASSERT_EQ(rig.cook("i@after = 5;"), kNoFailure);
    EXPECT_TRUE(rig.messages(kMessageWarning).empty());
}

// 3072 vertices of 1024 triangles, each on points of its own.
void triangles(geo::Detail& d) {
    std::vector<std::vector<double>> points;
    std::vector<std::vector<int64_t>> prims;
    for (int64_t t = 0; t < 1024; ++t) {
        for (int64_t k = 0; k < 3; ++k) {
            points.push_back({static_cast<double>(t), static_cast<double>(k), 0});
        }
        prims.push_back({3 * t, 3 * t + 1, 3 * t + 2});
    }
    polygons(d, points, prims);
}

std::vector<std::string> numbers(std::initializer_list<std::pair<int, int>> ranges) {
    std::vector<std::string> lines;
    for (const auto& [first, last] : ranges) {
        for (int i = first; i < last; ++i) {
            lines.push_back(std::to_string(i));
        }
    }
    return lines;
}

// Writing "P" over vertices runs the three batches in order: the third
// starts after the first two kept 1200 lines and only counts its own.
TEST(WranglePrintBudget, SequentialBatchesKeepTheirLinesUntilTheBudgetIsSpent) {
    WrangleNodeRig rig;
    triangles(rig.in());
    ASSERT_EQ(rig.cook("@P = @P; if (@vtxnum % 1024 < 600) printf(\"%d\\n\", @vtxnum);", kVertices),
              kNoFailure);
    const wrangle::CookBuffers* buffers = rig.node.cookBuffers();
    ASSERT_NE(buffers, nullptr);
    EXPECT_EQ(std::vector<int32_t>(buffers->batchPrintCounts.begin(), buffers->batchPrintCounts.end()),
              (std::vector<int32_t>{600, 600, 0}));
    ASSERT_EQ(buffers->batchResults.size(), 3u);
    EXPECT_EQ(buffers->batchResults[2].droppedPrints, 600);
    EXPECT_EQ(rig.printLines(), numbers({{0, 600}, {1024, 1424}}));
    EXPECT_EQ(rig.node.suppressedPrints(), 800);
}

// In parallel the batches keep what they print before the budget is seen
// spent, yet the node takes the first 1000 lines in batch order.
TEST(WranglePrintBudget, ParallelBatchesGiveTheSameText) {
    WrangleNodeRig rig;
    pointLine(rig.in(), 3072);
    ASSERT_EQ(rig.cook("if (@ptnum % 1024 < 600) printf(\"%d\\n\", @ptnum);"), kNoFailure);
    EXPECT_EQ(rig.printLines(), numbers({{0, 600}, {1024, 1424}}));
    EXPECT_EQ(rig.node.suppressedPrints(), 800);
}

TEST(WranglePrintBudget, OneBatchKeepsAThousandLines) {
    WrangleNodeRig rig;
    pointLine(rig.in(), 1024);
    ASSERT_EQ(rig.cook("printf(\"%d\\n\", @ptnum); printf(\"again\\n\");"), kNoFailure);
    EXPECT_EQ(rig.printLines(), numbers({{0, 1000}}));
    EXPECT_EQ(rig.node.suppressedPrints(), 1048);
    ASSERT_EQ(rig.cook("printf(\"%d\\n\", @ptnum);", kDetail), kNoFailure);
    EXPECT_EQ(rig.printLines(), std::vector<std::string>{"-1"});
    EXPECT_EQ(rig.node.suppressedPrints(), 0);
}

}  // namespace
}  // namespace zv
