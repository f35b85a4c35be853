/*
 * Pins the exact output of Carve: three sets of curves are cooked under several parameter
 * settings, and each result is compared with a recorded 64-bit digest. The builders collect
 * positions and Prim descriptions in two lists and pass them to curve_test::build; each test pairs
 * one builder with a table of cases and hands both to expectDigests. A row lists just the
 * parameters it writes, so a changed default of Carve can alter a digest as well. The inputs come
 * from fixed formulas without random values, since a digest is comparable only for identical
 * points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/curve/curve_test_geometry.h"
#include "sops/curves/carve.h"
#include "sops/sop_digest_table.h"

namespace zv {
namespace {

using curve_test::Prim;
using sop_test::DigestCase;

// An open polygon of 12 points on a wave, a closed polygon of 8, a clamped
// cubic NURBS of 6 and a cubic Bezier of 4, with a point attribute, a
// primitive group and an edge group.
void buildCurves(geo::Detail& d) {
    std::vector<math::Vec3d> points;
    std::vector<Prim> prims(4);
    for (int k = 0; k < 12; ++k) {
        // The number of the next point is the current size of the list, so it is read before the
        // push_back. The four curves get points 0-11, 12-19, 20-25 and 26-29 and share none.
        prims[0].points.push_back(static_cast<int64_t>(points.size()));
        points.push_back({0.5 * k, std::sin(0.7 * k), 0.1 * k});
    }
    prims[1].closed = true;
    for (int k = 0; k < 8; ++k) {
        prims[1].points.push_back(static_cast<int64_t>(points.size()));
        // The factor is pi/4, so eight steps make one turn. The last corner lies at 7/4 pi and the
        // first is not repeated, because the closed flag supplies the final edge.
        const double a = 0.7853981633974483 * k;
        points.push_back({3 + std::cos(a), 2 + std::sin(a), 0.2 * std::cos(2 * a)});
    }
    // Six control points of order 4 need 6 + 4 = 10 knots, and the fourfold end knots make the
    // curve start and end on its outer control points. The assignment replaces the whole Prim, so
    // it has to come before the loop that fills its points.
    prims[2] = {1, false, {}, 4, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}};
    for (int k = 0; k < 6; ++k) {
        prims[2].points.push_back(static_cast<int64_t>(points.size()));
        points.push_back({-2.0 + 0.8 * k, 4 + 0.5 * ((k % 2) ? 1 : -1), 0});
    }
    // The breakpoints 0 and 1 bound a single cubic segment, which takes exactly 4 control points.
    prims[3] = {2, false, {}, 4, {0, 1}};
    for (int k = 0; k < 4; ++k) {
        prims[3].points.push_back(static_cast<int64_t>(points.size()));
        points.push_back({1.0 * k, -3, k == 1 || k == 2 ? 1.5 : 0});
    }
    curve_test::build(d, points, prims);
    // Attribute and groups follow build because they refer to points and primitives that it
    // creates.
    geo::Attribute* mass =
        d.addAttribute(geo::AttributeOwner::Point, "mass", geo::Storage::Float, 1, 0, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        // Multiples of 0.25 are exact in 32-bit floats: point 0 gets 0.5 and point 29 gets 7.75,
        // and no two points share a value.
        mass->setFromDouble(p, 0, 0.5 + 0.25 * static_cast<double>(p));
    }
    d.addGroup(geo::AttributeOwner::Primitive, "some", false, false)->add(1);
    geo::EdgeGroup* edges = d.edgeGroups.create("seam", false);
    // Edge 2-3 belongs to the open polygon and 13-14 to the closed one, whose points start at 12.
    edges->add(2, 3);
    edges->add(13, 14);
}

TEST(CarveDigest, OutputsStayBitForBit) {
    const std::vector<DigestCase> cases = {
        {"defaults", {}, 0x942905d32147dbcd},
        {"both cuts, inside and outside kept",
         {{"secondu", 0, 1}, {"domainu1", 0, 0.2}, {"domainu2", 0, 0.7}, {"keepout", 0, 1}},
         0x9ac4eeb6330d2a71},
        {"second cut alone by arc length",
         {{"firstu", 0, 0}, {"secondu", 0, 1}, {"arclen", 0, 1}},
         0x624bd9c84b13fefb},
        {"points extracted between the cuts, originals kept",
         {{"secondu", 0, 1}, {"stdswitcher1", 0, 1}, {"divsu", 0, 5}, {"keepOriginal", 0, 1}},
         0x742b87439cdce5ac},
    };
    sop_test::expectDigests<Carve>(cases, buildCurves, 1, "carve1");
}

// An open polygon of 200,000 points on a wave, a closed polygon of 150,000
// and a clamped cubic NURBS of 80,000 control points: each longer than the
// stretches a long curve is copied and moved in.
void buildLongCurves(geo::Detail& d) {
    std::vector<math::Vec3d> points;
    std::vector<Prim> prims(3);
    for (int k = 0; k < 200000; ++k) {
        prims[0].points.push_back(static_cast<int64_t>(points.size()));
        points.push_back({0.001 * k, std::sin(0.01 * k), 0});
    }
    prims[1].closed = true;
    for (int k = 0; k < 150000; ++k) {
        prims[1].points.push_back(static_cast<int64_t>(points.size()));
        // The factor is 2 pi / 150,000, one turn for the whole loop, so the last point stops one
        // step short of the first.
        const double a = 4.18879020478639e-05 * k;
        points.push_back({5 * std::cos(a), 5 * std::sin(a), std::sin(7 * a)});
    }
    constexpr int kCVs = 80000;
    prims[2] = {1, false, {}, 4, {0, 0, 0}};
    for (int k = 0; k <= kCVs - 4; ++k) {
        prims[2].knots.push_back(static_cast<double>(k));
    }
    prims[2].knots.insert(prims[2].knots.end(), 3, static_cast<double>(kCVs - 4));
    for (int k = 0; k < kCVs; ++k) {
        prims[2].points.push_back(static_cast<int64_t>(points.size()));
        points.push_back({0.01 * k, -3 + ((k % 3) ? 0.5 : -0.5), 0.001 * k});
    }
    curve_test::build(d, points, prims);
}

// 30,000 closed quads and 30,000 open polygons of three points.
void buildManyCurves(geo::Detail& d) {
    std::vector<math::Vec3d> points;
    std::vector<Prim> prims;
    // Each pass adds 7 points and two primitives: quad k uses points 7k to 7k + 3, line k uses 7k
    // + 4 to 7k + 6. Closed and open curves therefore alternate, with the closed ones at even
    // numbers, up to 210,000 points and 60,000 primitives.
    for (int k = 0; k < 30000; ++k) {
        const double y = static_cast<double>(k);
        Prim quad{0, true, {}};
        // Only the first corner spells out its type; the element type of the list is deduced from
        // it.
        for (const math::Vec3d& corner :
             {math::Vec3d{0, y, 0}, {1, y, 0}, {1, y + 0.5, 0}, {0, y + 0.5, 0}}) {
            quad.points.push_back(static_cast<int64_t>(points.size()));
            points.push_back(corner);
        }
        prims.push_back(quad);
        Prim line{0, false, {}};
        for (int i = 0; i < 3; ++i) {
            line.points.push_back(static_cast<int64_t>(points.size()));
            points.push_back({2.0 + i, y, 0.5 * (i % 2)});
        }
        prims.push_back(line);
    }
    curve_test::build(d, points, prims);
}

TEST(CarveDigest, LongCurvesStayBitForBit) {
    const std::vector<DigestCase> cases = {
        {"defaults", {}, 0x75a021b9b66e7486},
        {"both cuts, inside and outside kept",
         {{"secondu", 0, 1}, {"domainu1", 0, 0.2}, {"domainu2", 0, 0.7}, {"keepout", 0, 1}},
         0x61c802015579e821},
        {"first cut by arc length, outside kept", {{"arclen", 0, 1}, {"keepout", 0, 1}}, 0x774117d8625653ec},
        {"points extracted between the cuts, originals kept",
         {{"secondu", 0, 1}, {"stdswitcher1", 0, 1}, {"divsu", 0, 20}, {"keepOriginal", 0, 1}},
         0x81277246bde37760},
    };
    sop_test::expectDigests<Carve>(cases, buildLongCurves, 1, "carve1");
}

// The settings repeat the first two of the long curves, here spread over many small primitives
// instead of a few long ones.
TEST(CarveDigest, ManyCurvesStayBitForBit) {
    const std::vector<DigestCase> cases = {
        {"defaults", {}, 0xd8fab079d53e5ad7},
        {"both cuts, inside and outside kept",
         {{"secondu", 0, 1}, {"domainu1", 0, 0.2}, {"domainu2", 0, 0.7}, {"keepout", 0, 1}},
         0xa8b7a6500b52c49c},
    };
    sop_test::expectDigests<Carve>(cases, buildManyCurves, 1, "carve1");
}

}  // namespace
}  // namespace zv
