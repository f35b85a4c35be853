/*
 * Cooks a Hole node on one fixed mix of nested, tilted and loose polygons under four parameter
 * sets and compares a digest of the output geometry with a stored one. buildInput fills the
 * source's detail with shapes from square and ring, holeCases supplies the table, and the test
 * makes a new string table, source and node per row. Order matters there: input, connection and
 * parameters have to be in place before the cook, and the output is read after the cook is known
 * to have succeeded.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "sops/cleanup/hole.h"
#include "sops/sop_digest.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::ParmWrite;
using Owner = geo::AttributeOwner;
using Polygon = std::vector<std::array<double, 3>>;

// One table row. The writes go on top of the node's defaults, so an empty list cooks with the
// defaults. The digest stands for the whole expected output, so an intended change of the result
// needs a new value here.
struct HoleCase {
    const char* label;
    std::vector<ParmWrite> writes;
    // Holes are bridged into their outlines: fewer primitives come out.
    bool bridges;
    uint64_t digest;
};

Polygon square(double x, double y, double size, double z, bool reversed) {
    Polygon p = {{x, y, z}, {x + size, y, z}, {x + size, y + size, z}, {x, y + size, z}};
    // Starting at the same corner and walking the other way flips the winding: corners 0, 1, 2, 3
    // become 0, 3, 2, 1.
    if (reversed) {
        return {p[0], p[3], p[2], p[1]};
    }
    return p;
}

Polygon ring(double cx, double cy, double radius, int n, double z, double tilt) {
    Polygon p;
    // The first point is not repeated at the end, since the primitive is closed later. Tilt scales
    // the y distance from the centre into z: radius 0.3 with tilt 0.005 puts corners at most
    // 0.0015 off the plane.
    for (int i = 0; i < n; ++i) {
        const double a = 6.283185307179586 * i / n;
        const double y = cy + radius * std::sin(a);
        p.push_back({cx + radius * std::cos(a), y, z + tilt * (y - cy)});
    }
    return p;
}

// A square with three square holes, one holding a square of its own; a
// 48-gon with a 36-gon hole, a small square hole and a slightly tilted
// square; a square a little off its outline's plane; loose triangles. Every
// polygon on points of its own, with a point "Cd", a vertex "uv", a
// primitive "id" and the primitive group "some".
void buildInput(geo::Detail& d) {
    std::vector<Polygon> polygons = {
        square(0, 0, 4, 0, false),        square(0.5, 0.5, 1, 0, true),   square(2, 0.5, 1, 0, false),
        square(2.25, 0.75, 0.5, 0, true), square(0.5, 2.5, 1.2, 0, true), ring(8, 2, 2, 48, 0.5, 0),
        ring(7.5, 2, 0.8, 36, 0.5, 0),    square(9, 1, 0.5, 0.5, true),   ring(9.2, 3.1, 0.3, 4, 0.5, 0.005),
        square(0, 6, 3, 1, false),        square(1, 7, 1, 1.0004, true),
    };
    for (int t = 0; t < 12; ++t) {
        const double s = static_cast<double>(t);
        polygons.push_back({{s, 10 + std::sin(s), std::cos(s)},
                            {s + 0.7, 10.5, 0.3 * s},
                            {s + 0.2, 11 + std::cos(3 * s), -0.5}});
    }
    int64_t points = 0;
    for (const Polygon& p : polygons) {
        points += static_cast<int64_t>(p.size());
    }
    // Counts come before any element is written: the fixed polygons bring 120 points and the
    // twelve triangles 36, so 156 points and as many vertices for 23 primitives.
    d.setPointCount(points);
    d.setVertexAndPrimitiveCounts(points, static_cast<int64_t>(polygons.size()));
    geo::Attribute* cd =
        d.addAttribute(Owner::Point, "Cd", geo::Storage::Float, 3, geo::kTypeInfoColor, nullptr);
    geo::Attribute* uv =
        d.addAttribute(Owner::Vertex, "uv", geo::Storage::Float, 3, geo::kTypeInfoTexture, nullptr);
    geo::Attribute* id = d.addAttribute(Owner::Primitive, "id", geo::Storage::Int, 1, 0, nullptr);
    geo::ElementGroup* some = d.addGroup(Owner::Primitive, "some", false, false);
    int64_t p = 0;
    for (size_t prim = 0; prim < polygons.size(); ++prim) {
        const auto n = static_cast<int32_t>(polygons[prim].size());
        d.setPrimitive(static_cast<int64_t>(prim), p, n, true);
        id->setFromDouble(static_cast<int64_t>(prim), 0, static_cast<double>(100 + prim));
        // Leaves out primitives 2, 5, 8 and so on, so the group row runs without the square at (2,
        // 0.5) and without the 48-gon.
        if (prim % 3 != 2) {
            some->add(static_cast<int64_t>(prim));
        }
        // p runs on across the polygons, so vertex p sits on point p and no point is shared.
        for (int32_t i = 0; i < n; ++i, ++p) {
            for (int k = 0; k < 3; ++k) {
                d.P()->setFromDouble(p, k, polygons[prim][static_cast<size_t>(i)][static_cast<size_t>(k)]);
            }
            d.setVertexPoint(p, p);
            cd->setFromDouble(p, 0, std::fmod(0.31 * static_cast<double>(p), 1.0));
            uv->setFromDouble(p, 0, polygons[prim][static_cast<size_t>(i)][0] / 10);
            uv->setFromDouble(p, 1, polygons[prim][static_cast<size_t>(i)][1] / 10);
        }
    }
}

const std::vector<HoleCase>& holeCases() {
    static const std::vector<HoleCase> table = {
        {"holes bridged", {}, true, 0x809cff6b1124dbcf},
        {"wider tolerances, snapped",
         {{"dist", 0, 0.01}, {"angle", 0, 5}, {"snap", 0, 1}},
         true,
         0x5afa8a868af72de3},
        {"a group, unused points removed",
         {{"group", 0, 0, "some"}, {"removeunusedpoints", 0, 1}},
         true,
         0x059518c330fe3311},
        {"un-bridged", {{"break", 0, 1}}, false, 0xcc68add77b3686cb},
    };
    return table;
}

TEST(HoleDigest, OutputsStayBitForBit) {
    for (const HoleCase& c : holeCases()) {
        SCOPED_TRACE(c.label);
        StringsTable strings;
        sop_test::SourceSop source{&strings};
        buildInput(*source.output());
        Hole node{1, TrackedString("hole1"), &strings, 0};
        ASSERT_TRUE(node.connect(0, &source, 0));
        ASSERT_TRUE(sop_test::applyWrites(node, c.writes));
        ASSERT_EQ(sop_test::cookFailure(node), "no failure");
        // Checked in both directions: the un-bridged row has to come out without a lower primitive
        // count.
        EXPECT_EQ(node.outputGeo(0)->primitiveCount() < source.output()->primitiveCount(), c.bridges);
        EXPECT_EQ(sop_test::hexDigest(sop_test::geometryDigest(*node.outputGeo(0))),
                  sop_test::hexDigest(c.digest));
    }
}

}  // namespace
}  // namespace zv
