#include "geo/boolean/boolean_output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/boolean/boolean_groups.h"
#include "geo/meshbool/meshbool.h"
#include "geo/meshbool/meshbool_fixtures.h"
#include "support/detail_digest.h"
#include "support/stop_requests.h"

namespace zv::geo::boolean {
namespace {

constexpr int kLines = 20000;

// A: a box beside 20,000 open lines that pass through, with point names and
// an edge group over every line; B: a box across A's box.
void buildInputs(Detail& a, Detail& b) {
    test::addBox(a, {0, 0, 0}, {1, 1, 1});
    EdgeGroup* lines = a.edgeGroups.create("lines", false);
    for (int i = 0; i < kLines; ++i) {
        const int64_t p = test::addPoints(a, {{2.0 + i, 0, 0}, {2.0 + i, 1, 0}});
        test::addPolygon(a, {p, p + 1}, false);
        lines->add(p, p + 1);
    }
    Attribute* name = a.addAttribute(AttributeOwner::Point, "name", Storage::String, 1, 0, nullptr);
    for (int64_t p = 0; p < a.pointCount(); ++p) {
        std::get<0>(name->values).set(p, 0, name->addString("p" + std::to_string(p % 97)));
    }
    test::addBox(b, {0.5, 0.5, 0.5}, {1.5, 1.5, 1.5});
}

// The output passes look at the stop: a stop from any of their looks on ends
// the output, and one that never comes changes nothing.
TEST(BooleanOutput, StopsAtEveryLookAndChangesNothingOtherwise) {
    StringsTable strings;
    Detail a(&strings);
    Detail b(&strings);
    buildInputs(a, b);
    meshbool::Options options;
    options.parts = {meshbool::Part::Union};
    const auto output = [&](Detail& out, const CookStop& stop) {
        BooleanScratch s;
        TrackedString error;
        ASSERT_TRUE(meshbool::run({&a, nullptr, false}, {&b, nullptr, false}, options, s.result, error))
            << error;
        ASSERT_TRUE(buildOutput(out, a, b, nullptr, s, true, stop));
        addPrimitiveGroup(out, "a", GroupRule::SideA, s.result, options.parts, false, stop);
        addSeamEdgeGroup(out, "seams", s.result, true, stop);
    };
    Detail whole(&strings);
    output(whole, {});
    ASSERT_GT(whole.primitiveCount(), kLines);
    int64_t polls = 0;
    for (;; ++polls) {
        const test::StopAfterPolls asked(polls);
        Detail out(&strings);
        if (!test::stopsInterrupted([&] { output(out, asked.stop()); })) {
            EXPECT_EQ(test::digestOf(out), test::digestOf(whole));
            break;
        }
    }
    EXPECT_GT(polls, 3);
}

}  // namespace
}  // namespace zv::geo::boolean
