// The copy operators multiply counts: copies of an input asked for past the
// element bound are refused before anything is sized, and copies of nothing
// cost nothing, however many are asked for.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sops/limit_case_rig.h"
#include "sops/sop_factories.h"

namespace zv {
namespace {

using sop_test::LimitCase;
using sop_test::LimitInputs;

// Held as a double like the parameter values in the table, so that kInt32Max + 1 is exactly 2^31
// and not an integer overflow.
constexpr double kInt32Max = 2147483647;

void emptyInput(LimitInputs&) {}

void onePoint(LimitInputs& in) {
    in.first.setPointCount(1);
}

void twoPoints(LimitInputs& in) {
    in.first.setPointCount(2);
}

// 2^30 points fit the 32-bit range by themselves; three copies make 3,221,225,472 and do not.
void billionPoints(LimitInputs& in) {
    in.first.setPointCount(int64_t{1} << 30);
}

// A triangle on one point: three vertices per copy for one point.
void pinchedTriangle(geo::Detail& d) {
    d.setPointCount(1);
    d.setVertexAndPrimitiveCounts(3, 1);
    for (int v = 0; v < 3; ++v) {
        d.setVertexPoint(v, 0);
    }
    d.setPrimitive(0, 0, 3, true);
}

// The product is 4,294,967,294, which cut to 32 bits would read as -2, so the check has to be made
// in a wider type.
void twoPointsOnTheBound(LimitInputs& in) {
    in.first.setPointCount(2);
    in.second.setPointCount(static_cast<int64_t>(kInt32Max));
}

// The copies need 2^30 points and 2^30 primitives, both within the bound, but 3 * 2^30 vertices.
// The request is refused for its vertices alone.
void pinchedTriangleOnBillionPoints(LimitInputs& in) {
    pinchedTriangle(in.first);
    in.second.setPointCount(int64_t{1} << 30);
}

// The first input stays empty, so the product is zero although the target count is at its largest.
void nothingOnTheBound(LimitInputs& in) {
    in.second.setPointCount(static_cast<int64_t>(kInt32Max));
}

// The last field is the expected error, and nullptr stands for a cook that must succeed. An empty
// input does not excuse any count: 10^12 copies of nothing are refused, 2^30 are not.
const LimitCase kCases[] = {
    {"copy transform, 10^12 copies of nothing",
     makeCopyXform,
     {{"ncy", 1e12}},
     emptyInput,
     "Too many elements."},
    {"copy transform, 2^31 copies of a point",
     makeCopyXform,
     {{"ncy", kInt32Max + 1}},
     onePoint,
     "Too many elements."},
    {"copy transform, the bound's copies of two points",
     makeCopyXform,
     {{"ncy", kInt32Max}},
     twoPoints,
     "Too many elements."},
    {"copy transform, three copies of 2^30 points",
     makeCopyXform,
     {{"ncy", 3}},
     billionPoints,
     "Too many elements."},
    {"copy transform, 2^30 numbered copies of nothing",
     makeCopyXform,
     {{"ncy", 1 << 30}, {"docopyattrib", 1}},
     emptyInput,
     nullptr},
    {"copy to points, two points on the bound's targets",
     makeCopyToPoints,
     {},
     twoPointsOnTheBound,
     "Too many elements."},
    {"copy to points, three vertices on 2^30 targets",
     makeCopyToPoints,
     {},
     pinchedTriangleOnBillionPoints,
     "Too many elements."},
    {"copy to points, nothing on the bound's targets", makeCopyToPoints, {}, nothingOnTheBound, nullptr},
};

class CopyLimits : public testing::TestWithParam<LimitCase> {};

TEST_P(CopyLimits, RefuseOrCostNothing) {
    sop_test::expectLimitOutcome(GetParam());
}

// Test names may hold just letters, digits and underscores, which the labels do not keep to, so
// rows are named by index. A row put in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(Requests, CopyLimits, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LimitCase>& info) {
                             return "Row" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace zv
