/*
 * Cooks the resample node on generated curves and reduces the output geometry to a digest, so that
 * a change in the results shows up as a different number. Five small curves are compared with
 * stored digests under five sets of parameters. A much larger input is cooked first on one thread
 * and then eight times with that limit lifted, and the digests have to agree.
 */
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/curve/curve_test_geometry.h"
#include "sops/curves/resample.h"
#include "sops/sop_digest_table.h"

namespace zv {
namespace {

using curve_test::Prim;
using sop_test::DigestCase;

// An open polygon of 9 points on a wave, a closed polygon of 7, a clamped
// cubic NURBS of 6, a quad and a triangle (unselected by "0-3"), with a
// point attribute and a primitive group.
void buildResampleCurves(geo::Detail& d) {
    std::vector<math::Vec3d> points;
    std::vector<Prim> prims(5);
    for (int k = 0; k < 9; ++k) {
        // The index is taken before the point is pushed, so it names the point about to be added.
        // Every curve here gets its own run of points and shares none.
        prims[0].points.push_back(static_cast<int64_t>(points.size()));
        points.push_back({0.6 * k, std::sin(0.8 * k), 0.1 * k});
    }
    prims[1].closed = true;
    for (int k = 0; k < 7; ++k) {
        prims[1].points.push_back(static_cast<int64_t>(points.size()));
        // The step is a seventh of a full turn, so k = 6 stops one step short of the start and the
        // closed polygon has no doubled point.
        const double a = 0.8975979010256552 * k;
        points.push_back({4 + 1.5 * std::cos(a), 3 + std::sin(a), 0.2 * std::sin(3 * a)});
    }
    // Six control points of order 4 need 6 + 4 = 10 knots. The end knots repeat four times, which
    // makes the curve start and end on its outer control points.
    prims[2] = {1, false, {}, 4, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}};
    for (int k = 0; k < 6; ++k) {
        prims[2].points.push_back(static_cast<int64_t>(points.size()));
        points.push_back({-2.0 + 0.9 * k, -2 + 0.6 * ((k % 2) ? 1 : -1), 0.3 * k});
    }
    prims[3].closed = true;
    for (int k = 0; k < 4; ++k) {
        prims[3].points.push_back(static_cast<int64_t>(points.size()));
        points.push_back({8.0 + (k == 1 || k == 2), (k >= 2 ? 1.0 : 0.0), 0});
    }
    prims[4].closed = true;
    for (int k = 0; k < 3; ++k) {
        prims[4].points.push_back(static_cast<int64_t>(points.size()));
        points.push_back({-5.0 + k, 5.0 + (k == 1), 0.5});
    }
    curve_test::build(d, points, prims);
    geo::Attribute* mass =
        d.addAttribute(geo::AttributeOwner::Point, "mass", geo::Storage::Float, 1, 0, nullptr);
    // The points have to exist before they can be given values: mass runs from 0.5 at point 0 to
    // 6.1 at point 28.
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        mass->setFromDouble(p, 0, 0.5 + 0.2 * static_cast<double>(p));
    }
    d.addGroup(geo::AttributeOwner::Primitive, "some", false, false)->add(1);
}

TEST(ResampleDigest, OutputsStayBitForBit) {
    const std::vector<DigestCase> cases = {
        {"defaults", {}, 0xa8f57ea3d11bdcd4},
        {"short length, selected", {{"length", 0, 0.05}, {"group", 0, 0, "0-3"}}, 0x1f47cf9a4af24d25},
        {"segments by edge, with every optional attribute",
         {{"dolength", 0, 0},
          {"dosegs", 0, 1},
          {"segs", 0, 5},
          {"edge", 0, 1},
          {"doptdistattr", 0, 1},
          {"docurveuattr", 0, 1},
          {"docurvenumattr", 0, 1},
          {"dotangentattr", 0, 1}},
         0x94bbd81ec856e5af},
        {"interpolating curves, uneven and shifted",
         {{"treatpolysas", 0, 2}, {"length", 0, 0.2}, {"allequal", 0, 0}, {"randomshift", 0, 1}},
         0xc924109608e23139},
        {"subdivision curves as polygons",
         {{"treatpolysas", 0, 1}, {"outputsubdpoly", 0, 1}},
         0x1189752f6b4ace95},
    };
    sop_test::expectDigests<Resample>(cases, buildResampleCurves, 1, "resample1");
}

// Two open polygons of 200,000 points on circles, long enough to be measured
// in parallel, before and after 3,200 short closed ones.
void buildLongAmongShort(geo::Detail& d) {
    std::vector<math::Vec3d> points;
    std::vector<Prim> prims;
    const auto circle = [&](double z) {
        // The reference stays valid because prims does not grow again until the loop is done.
        Prim& p = prims.emplace_back();
        for (int k = 0; k < 200000; ++k) {
            p.points.push_back(static_cast<int64_t>(points.size()));
            const double a = 6.283185307179586 * k / 200000;
            points.push_back({std::cos(a), std::sin(a), z});
        }
    };
    circle(0);
    for (int q = 0; q < 3200; ++q) {
        Prim& p = prims.emplace_back();
        p.closed = true;
        for (int k = 0; k < 4; ++k) {
            p.points.push_back(static_cast<int64_t>(points.size()));
            // With q / 80 as integer division the squares form 40 rows of 80; q = 81 starts at
            // (0.1, 0.1).
            points.push_back({0.1 * (q % 80) + 0.1 * (k == 1 || k == 2), 0.1 * (q / 80) + 0.1 * (k >= 2), 2});
        }
    }
    circle(1);
    curve_test::build(d, points, prims);
}

uint64_t resampledDigest() {
    // Nothing outlives a call, so each digest comes from a new node with no buffers from an
    // earlier cook. EXPECT is used below because ASSERT needs a function that returns void.
    StringsTable strings;
    sop_test::SourceSop source{&strings};
    buildLongAmongShort(*source.output());
    Resample node{1, TrackedString("resample1"), &strings, 0};
    EXPECT_TRUE(node.connect(0, &source, 0));
    EXPECT_TRUE(sop_test::applyWrites(node, {{"length", 0, 0.01}}));
    EXPECT_EQ(sop_test::cookFailure(node), "no failure");
    return sop_test::geometryDigest(*node.outputGeo(0));
}

// A thread that waits for a long curve's parallel measure never takes up
// another run of curves with the same working records.
TEST(ResampleDigest, LongCurvesAmongShortOnesResampleAsOnOneThread) {
    uint64_t serial = 0;
    {
        // The limit holds only while this object lives, so the closing brace gives the later runs
        // their threads back.
        const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
        serial = resampledDigest();
    }
    // Scheduling can differ from run to run, so one matching digest would prove little.
    for (int run = 0; run < 8; ++run) {
        EXPECT_EQ(sop_test::hexDigest(resampledDigest()), sop_test::hexDigest(serial)) << run;
    }
}

}  // namespace
}  // namespace zv
