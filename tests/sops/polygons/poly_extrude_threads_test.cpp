/*
 * Checks that an extrusion cooked on one thread gives exactly the geometry it gives on the default
 * number of threads. Each test builds a wavy grid, cooks it while a TBB limit holds the
 * parallelism to one, and flattens the output into a list of numbers. It then cooks the same input
 * without the limit and compares both lists with plain equality, so a sum that rounds differently
 * in another order is enough to fail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <tbb/global_control.h>

#include "poly_extrude_fixture.h"

namespace zv::polyextrude_test {
namespace {

// Topology and every point, vertex and primitive attribute value, exactly.
std::vector<double> contents(const geo::Detail& d) {
    // The counts lead the list, so outputs of different sizes already differ in the first three
    // entries.
    std::vector<double> values = {double(d.pointCount()), double(d.vertexCount()),
                                  double(d.primitiveCount())};
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        const geo::PrimitiveInfo info = d.primitiveInfo(p);
        values.insert(values.end(), {double(info.start), double(info.vertexCount), double(info.closed)});
    }
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        values.push_back(double(d.vertexPoint.get(v, 0)));
    }
    for (int32_t o = 0; o < 3; ++o) {
        const geo::AttributeSet& set = d.attributes(static_cast<geo::AttributeOwner>(o));
        // The values follow the order of the live list and carry no attribute names, so both
        // outputs must hold their attributes in the same order to match.
        for (const auto& a : set.live) {
            for (int64_t e = 0; e < set.elementCount; ++e) {
                for (int64_t c = 0; c < a->tupleSize; ++c) {
                    values.push_back(a->getAsDouble(e, c));
                }
            }
        }
    }
    return values;
}

class PolyExtrudeThreadsTest : public PolyExtrudeFixture {
public:
    void SetUp() override { ASSERT_TRUE(node.connect(0, &source, 0)); }

    // A wavy nx x ny grid with a point attribute to carry over.
    void setWavyGrid(int nx, int ny) {
        sop_test::setQuadGrid(input(), nx, ny);
        geo::Attribute* w =
            input().addAttribute(geo::AttributeOwner::Point, "w", geo::Storage::Float, 1, 0, nullptr);
        for (int64_t p = 0; p < input().pointCount(); ++p) {
            const double x = input().P()->getAsDouble(p, 0);
            const double y = input().P()->getAsDouble(p, 1);
            input().P()->setFromDouble(p, 2, 0.3 * std::sin(0.7 * x) * std::cos(0.4 * y));
            w->setFromDouble(p, 0, x - 2 * y);
        }
    }
};

// Wide enough for many pages of corners and points.
TEST_F(PolyExtrudeThreadsTest, OneThreadEqualsAll) {
    setWavyGrid(48, 40);
    const std::vector<std::pair<std::string, std::vector<std::pair<const char*, double>>>> cases = {
        {"faces alone", {{"splittype", 0}, {"divs", 3}}},
        {"one piece", {{"splittype", 1}, {"divs", 4}}},
        {"one piece inset and twisted", {{"splittype", 1}, {"divs", 5}, {"inset", 0.2}, {"twist", 40}}},
        {"faces alone twisted with thickness",
         {{"splittype", 0}, {"divs", 6}, {"twist", 25}, {"thicknessscale", 0.5}}},
        {"with back and groups", {{"splittype", 1}, {"outputback", 1}, {"outputfrontgrp", 1}}},
    };
    for (const auto& [name, parms] : cases) {
        for (const auto& [parm, value] : parms) {
            set(parm, value);
        }
        set("dist", 0.4);
        std::vector<double> single;
        {
            // The limit lasts as long as this object, so the block has to close before the second
            // cook.
            tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
            cook();
            single = contents(out());
        }
        cook();
        EXPECT_EQ(contents(out()), single) << name;
        // Puts the parameters back, since the next case lists only what it needs and would
        // otherwise inherit, say, the twist of 40. The thickness scale returns to 1 instead of 0,
        // and divs, zeroed here, is set to 1 after the loop.
        for (const auto& [parm, value] : parms) {
            set(parm, parm == std::string("thicknessscale") ? 1 : 0);
        }
        set("divs", 1);
    }
}

// One piece large enough that its points are summed and moved in parallel.
TEST_F(PolyExtrudeThreadsTest, ALargePieceOnOneThreadEqualsAll) {
    setWavyGrid(100, 90);
    set("splittype", 1);
    set("dist", 0.4);
    set("divs", 3);
    set("inset", 0.05);
    std::vector<double> single;
    {
        tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
        cook();
        single = contents(out());
    }
    cook();
    EXPECT_EQ(contents(out()), single);
}

}  // namespace
}  // namespace zv::polyextrude_test
