/*
 * Runs the passes that turn scattered points into an output detail, and checks how they treat a
 * stop. The fixture holds one long curve and three points on it, and hands them to the passes as a
 * set of pointers plus the stop. One test calls each pass alone with a stop already asked for; the
 * other runs the whole sequence with and without a stop and compares digests of the two outputs.
 */
#include "geo/scatter/output.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "geo/scatter/output_reset.h"
#include "geo/scatter/scatter_fixture.h"
#include "geo/scatter/transfer.h"
#include "support/detail_digest.h"
#include "support/stop_requests.h"

namespace zv::geo::scatter {
namespace {

using test::addCurve;
using test::surfaceOf;

// Three points on a curve of 70,000 points that carries a point value, a
// string and a group: each pass walks the curve for every point.
class ScatterOutput : public testing::Test {
protected:
    void SetUp() override {
        addCurve(in, 70000);
        Attribute* w = in.addAttribute(AttributeOwner::Point, "w", Storage::Float, 1, 0, nullptr);
        Attribute* name = in.addAttribute(AttributeOwner::Point, "name", Storage::String, 1, 0, nullptr);
        const int32_t label = name->addString("on");
        ElementGroup* low = in.addGroup(AttributeOwner::Point, "low", false, false);
        for (int64_t p = 0; p < in.pointCount(); ++p) {
            w->setFromDouble(p, 0, static_cast<double>(p % 5));
            std::get<PageAttribute<int>>(name->values).set(p, 0, label);
            // Half of the curve's points join the group, so the group transfer meets both members
            // and non-members.
            if (p < 35000) {
                low->add(p);
            }
        }
        surface = surfaceOf(in);
        density.surface = &surface;
        density.densityScale = 2;
        patterns = {TrackedString(), TrackedString(), TrackedString("*"), TrackedString()};
    }

    // The result points into the fixture's vectors, so they must not be resized while it is in
    // use.
    PointSources points(const CookStop& stop) const {
        return {&surface, prim.data(), u.data(), v.data(), static_cast<int64_t>(prim.size()), stop};
    }

    // Every pass that walks the points' primitive, into out.
    void run(Detail& out, const CookStop& stop) {
        const PointSources p = points(stop);
        // The output gets its three points here, before the passes below write to them.
        resetOutput(out, p.count);
        writeOutputPositions(out.positions(), p);
        // This fills shuffle rather than out, so the digest comparison does not cover what it
        // packs.
        packPoints(p, shuffle);
        TrackedVector<TransferAttrib> list;
        buildTransferList(list, in, patterns, {});
        TrackedVector<double> defaults;
        transferAttributes(out, list, p, defaults);
        transferGroups(out, in, patterns, p);
        Attribute* d = out.addAttribute(AttributeOwner::Point, "density", Storage::Float, 1, 0, nullptr);
        writeDensity(std::get<PageAttribute<float>>(d->values), p, density, false);
    }

    // The table comes before the detail that keeps its address: members are built in this order
    // and destroyed in reverse.
    StringsTable strings;
    Detail in{&strings};
    InputSurface surface;
    DensityContext density;
    TransferPatterns patterns;
    ShuffleBuffers shuffle;
    std::vector<int32_t> prim = {0, 0, 0};
    std::vector<float> u = {0.1f, 0.5f, 0.9f};
    std::vector<float> v = {0, 0, 0};
};

TEST_F(ScatterOutput, EveryPassThatWalksTheCurveLooksAtTheStop) {
    const zv::test::StopAfterPolls asked(0);
    const PointSources p = points(asked.stop());
    Detail out(&strings);
    resetOutput(out, p.count);
    TrackedVector<TransferAttrib> list;
    buildTransferList(list, in, patterns, {});
    // The passes below index entries 0 and 1, so a wrong size has to end the test here.
    ASSERT_EQ(list.size(), 2u);
    TrackedVector<double> defaults;
    Attribute* d = out.addAttribute(AttributeOwner::Point, "density", Storage::Float, 1, 0, nullptr);
    // Each pass is wrapped so that it runs only inside the stop check. The two attributes get a
    // call each, because in a shared call the first would be interrupted and the second never
    // reached.
    const std::function<void()> passes[] = {
        [&] { writeOutputPositions(out.positions(), p); },
        [&] { packPoints(p, shuffle); },
        [&] { transferAttributes(out, {list[0]}, p, defaults); },
        [&] { transferAttributes(out, {list[1]}, p, defaults); },
        [&] { transferGroups(out, in, patterns, p); },
        [&] { writeDensity(std::get<PageAttribute<float>>(d->values), p, density, false); },
    };
    for (size_t k = 0; k < std::size(passes); ++k) {
        EXPECT_TRUE(zv::test::stopsInterrupted(passes[k])) << k;
    }
}

TEST_F(ScatterOutput, AStopThatNeverComesChangesNothing) {
    Detail plain(&strings);
    run(plain, {});
    const zv::test::StopAfterPolls never(1 << 30);
    Detail looked(&strings);
    run(looked, never.stop());
    EXPECT_EQ(zv::test::digestOf(looked), zv::test::digestOf(plain));
    // Two empty outputs would have equal digests too, so the point count and the string attribute
    // are checked as well.
    EXPECT_EQ(plain.pointCount(), 3);
    EXPECT_NE(plain.findAttribute(AttributeOwner::Point, "name"), nullptr);
}

}  // namespace
}  // namespace zv::geo::scatter
