/*
 * Runs a point search, an attribute import and a group import under three stops: one that allows
 * no polls, one that allows 2^30, and an empty one. The first must interrupt the step, and the
 * other two must leave details with equal digests. The imports read the hits that points() puts
 * into the shared scratch, so each step searches again before it imports.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "geo/ray/hit_import.h"
#include "geo/ray/point_hits.h"
#include "geo/ray/ray_fixture.h"
#include "support/detail_digest.h"
#include "support/stop_requests.h"

namespace zv::ray_test {
namespace {

// 22,500 points above one square of the collision geometry, which carries
// a string primitive attribute "tag" and a primitive group "g".
class RayStopsTest : public testing::Test {
protected:
    void SetUp() override {
        soup.add(square(-1, 0, -1, 2));
        scratch = soup.prepare();
        geo::Attribute* tag =
            soup.d.addAttribute(geo::AttributeOwner::Primitive, "tag", geo::Storage::String, 1, 0, nullptr);
        // The value of a string attribute is the number addString returns, written like any other
        // number to element 0, component 0.
        tag->setFromDouble(0, 0, tag->addString("top"));
        soup.d.addGroup(geo::AttributeOwner::Primitive, "g", false, false)->add(0);
    }

    // The points at height 1, searched along -y unless search is off.
    void points(geo::Detail& out, const CookStop& stop, bool search) {
        out.setPointCount(kSide * kSide);
        for (int64_t p = 0; p < out.pointCount(); ++p) {
            // Column p % 150 and row p / 150 (an integer division, done before the cast) spread x
            // and z from -0.5 to about 0.493. Point 151 is column 1, row 1, so both are 1/150 -
            // 0.5.
            out.positions().set(p, 0, static_cast<float>(p % kSide) / kSide - 0.5f);
            out.positions().set(p, 1, 1.0f);
            out.positions().set(p, 2, static_cast<float>(p / kSide) / kSide - 0.5f);
        }
        geo::ray::PointHitSettings settings;
        // The settings only point at the positions of out, so out must stay alive and keep its
        // points through the search.
        settings.P = &out.positions();
        settings.stop = stop;
        scratch->resetHits(out.pointCount());
        if (search) {
            geo::ray::findAllPointHits(*scratch, settings, out.pointCount());
        }
    }

    static constexpr int64_t kSide = 150;
    Soup soup;
    std::unique_ptr<geo::ray::Scratch> scratch;
};

TEST_F(RayStopsTest, EachStepStopsAndANeverStopChangesNothing) {
    geo::ray::ImportPatterns imports;
    imports.attributes[2] = "tag";
    imports.groups[2] = "g";
    const struct {
        const char* what;
        std::function<void(geo::Detail& out, const CookStop& stop)> run;
    } steps[] = {
        {"searches",
         [&](geo::Detail& out, const CookStop& stop) {
             points(out, stop, true);
         }},
        {"attribute imports",
         [&](geo::Detail& out, const CookStop& stop) {
             // The search gets an empty stop here, so an interruption can only come from the
             // import that follows.
             points(out, CookStop(), true);
             geo::ray::importAttributes(out, *scratch, imports, stop);
         }},
        {"group imports",
         [&](geo::Detail& out, const CookStop& stop) {
             points(out, CookStop(), true);
             geo::ray::importGroups(out, *scratch, imports, stop);
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        geo::Detail stopped(&soup.strings);
        const test::StopAfterPolls asked(0);
        EXPECT_TRUE(test::stopsInterrupted([&] { step.run(stopped, asked.stop()); }));
        geo::Detail never(&soup.strings);
        // This stop is live and gets polled, but 2^30 polls are far more than a step makes.
        const test::StopAfterPolls none(1 << 30);
        step.run(never, none.stop());
        geo::Detail plain(&soup.strings);
        step.run(plain, CookStop());
        EXPECT_EQ(test::digestOf(never), test::digestOf(plain));
    }
    // The searches hit the square.
    EXPECT_EQ(scratch->hitPrim[0], 0);
}

}  // namespace
}  // namespace zv::ray_test
