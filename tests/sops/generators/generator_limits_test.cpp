// Generators asked for outputs past the element bound refuse them before
// they allocate: each row fails with its message while the process's peak
// memory stays small.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sops/limit_case_rig.h"
#include "sops/sop_factories.h"

namespace zv {
namespace {

using sop_test::LimitCase;
using sop_test::LimitInputs;

// A finite double far beyond any integer type, so a count must be limited before it is converted
// or multiplied.
constexpr double kHuge = 1e300;
// This is 2^31 - 1, which a double holds exactly.
constexpr double kInt32Max = 2147483647;

// 2^30 points at the origin, on uniform pages.
void billionPoints(LimitInputs& in) {
    // Half of 2^31, so the points alone stay within the bound and only a pattern that uses them
    // twice goes past it.
    in.first.setPointCount(int64_t{1} << 30);
}

// 2^24 points and 200 point groups that hold every one of them.
void manyFullGroups(LimitInputs& in) {
    // 2^24 points in 200 groups make 3355443200 vertices if each group gives its own, well past
    // 2147483647, although the points themselves are few enough.
    const int64_t n = int64_t{1} << 24;
    in.first.setPointCount(n);
    for (int g = 0; g < 200; ++g) {
        geo::ElementGroup* group =
            in.first.addGroup(geo::AttributeOwner::Point, "all" + std::to_string(g), false, false);
        // A failed assertion only leaves this helper; the test that called it goes on.
        ASSERT_NE(group, nullptr);
        group->setRange(0, n, true);
    }
}

// A pattern that names every point of the input this many times.
std::string everyPointTimes(int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += "* ";
    }
    return text;
}

// Twice 2^30 is 2147483648, one more than the bound. These strings stand before kCases because its
// initialiser calls c_str() on them, and objects in one file are initialised in order of
// definition.
const std::string kTwiceEveryPoint = everyPointTimes(2);
// Both ranges include their ends, so each names 2^30 points and the pair again asks for
// 2147483648.
const std::string kRangeTwice = "0-1073741823 1073741823-0";
// 805306368 + 805306369 + 536870911 points: one more than the bound.
const std::string kSteppedRanges = "1073741823-0:3,4 !5-1073741823:4 0-536870910";

// Each row gives a label, the node's factory, its parameter writes, a function that fills the
// input or null, and the expected message. Rows expecting "Too many vertices." keep the points
// within the bound so that the later check is reached: a 46000 by 46000 grid has 2116000000
// points, which fit, but its 45999 * 45999 quadrilaterals need 8463632004 vertices.
const LimitCase kCases[] = {
    {"torus rows and columns", makeTorus, {{"rows", kHuge}, {"cols", kHuge}}, nullptr, "Too many points."},
    {"torus triangles",
     makeTorus,
     {{"rows", 1 << 15}, {"cols", 1 << 15}, {"surftype", 3}},
     nullptr,
     "Too many vertices."},
    {"tube rows and columns", makeTube, {{"rows", kHuge}, {"cols", kHuge}}, nullptr, "Too many points."},
    {"tube triangles",
     makeTube,
     {{"rows", 1 << 15}, {"cols", 1 << 15}, {"surftype", 3}},
     nullptr,
     "Too many vertices."},
    // 2^30 side points and as many again in the two separate caps.
    {"tube caps",
     makeTube,
     {{"rows", 2}, {"cols", 1 << 29}, {"cap", 1}, {"consolidatepts", 0}},
     nullptr,
     "Too many points."},
    {"circle closed arc", makeCircle, {{"arc", 2}, {"divs", kInt32Max}}, nullptr, "Too many points."},
    {"circle sliced arc", makeCircle, {{"arc", 3}, {"divs", 1 << 30}}, nullptr, "Too many vertices."},
    {"circle interpolated curve",
     makeCircle,
     {{"type", 1}, {"imperfect", 1}, {"divs", kInt32Max}},
     nullptr,
     "Too many points."},
    {"grid rows and columns", makeGrid, {{"rows", kHuge}, {"cols", kHuge}}, nullptr, "Too many points."},
    {"grid quadrilaterals",
     makeGrid,
     {{"rows", 46000}, {"cols", 46000}, {"surftype", 4}},
     nullptr,
     "Too many vertices."},
    {"sphere mesh", makeSphere, {{"type", 1}, {"rows", kHuge}, {"cols", kHuge}}, nullptr, "Too many points."},
    {"sphere mesh quadrilaterals",
     makeSphere,
     {{"type", 1}, {"rows", 40000}, {"cols", 40000}, {"surftype", 4}},
     nullptr,
     "Too many vertices."},
    {"geodesic sphere", makeSphere, {{"type", 0}, {"freq", kHuge}}, nullptr, "Too many points."},
    {"box divisions",
     makeBox,
     {{"divrate", 100000, 0}, {"divrate", 100000, 1}, {"divrate", 100000, 2}},
     nullptr,
     "Too many elements."},
    {"add, every point twice",
     makeAdd,
     {{"prim0", 0, 0, kTwiceEveryPoint.c_str()}},
     billionPoints,
     "Too many vertices."},
    {"add, a range forwards and back",
     makeAdd,
     {{"prim0", 0, 0, kRangeTwice.c_str()}},
     billionPoints,
     "Too many vertices."},
    {"add, stepped ranges one past the bound",
     makeAdd,
     {{"prim0", 0, 0, kSteppedRanges.c_str()}},
     billionPoints,
     "Too many vertices."},
    {"add, all points of every group",
     makeAdd,
     {{"switcher1", 1}, {"add", 3}, {"group", 0, 0, "*"}},
     manyFullGroups,
     "Too many vertices."},
};

class GeneratorLimits : public testing::TestWithParam<LimitCase> {};

// Each row runs as a test of its own, so one failing row does not hide the others.
TEST_P(GeneratorLimits, RefuseBeforeAllocating) {
    sop_test::expectLimitOutcome(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Requests, GeneratorLimits, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LimitCase>& info) {
                             // The index names the test because the labels contain spaces and
                             // commas, which GoogleTest does not allow in test names.
                             return "Row" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace zv
