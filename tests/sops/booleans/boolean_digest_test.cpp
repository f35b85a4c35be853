// Every output bit of Boolean over a spread of operations and settings,
// pinned by digest: any change to its operand preparation or its output
// assembly that moves a point, reorders elements or changes a value, an
// attribute or a group shows here.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/type_info.h"
#include "geo/generators/box.h"
#include "geo/generators/sphere.h"
#include "geo/generators/torus.h"
#include "geo/meshbool/meshbool_fixtures.h"
#include "sops/booleans/boolean.h"
#include "sops/sop_test_support.h"
#include "support/detail_digest.h"

namespace zv::sop_test {
namespace {

using geo::AttributeOwner;

// A geodesic sphere of 20 f^2 triangles centred at t, with point normals and
// colours, vertex uvs, a primitive number and a group of every third
// triangle.
void setSphere(geo::Detail& d, int32_t f, const float t[3], const char* group) {
    geo::generators::SphereShape shape;
    shape.type = 0;
    shape.freq = f;
    for (int k = 0; k < 3; ++k) {
        shape.t[k] = t[k];
    }
    geo::generators::SphereBuilder().build(d, shape, nullptr);
    geo::Attribute* n =
        d.addAttribute(AttributeOwner::Point, "N", geo::Storage::Float, 3, geo::kTypeInfoNormal, nullptr);
    geo::Attribute* cd =
        d.addAttribute(AttributeOwner::Point, "Cd", geo::Storage::Float, 3, geo::kTypeInfoColor, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        for (int64_t k = 0; k < 3; ++k) {
            const double x = d.P()->getAsDouble(p, k) - t[k];
            n->setFromDouble(p, k, x);
            cd->setFromDouble(p, k, 0.5 + 0.5 * x);
        }
    }
    geo::Attribute* uv = d.addAttribute(AttributeOwner::Vertex, "uv", geo::Storage::Float, 2, 0, nullptr);
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        uv->setFromDouble(v, 0, 0.001 * static_cast<double>(v));
        uv->setFromDouble(v, 1, 0.5);
    }
    geo::Attribute* face =
        d.addAttribute(AttributeOwner::Primitive, "face", geo::Storage::Int, 1, 0, nullptr);
    geo::ElementGroup* g = d.addGroup(AttributeOwner::Primitive, group, false, false);
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        face->setFromDouble(prim, 0, static_cast<double>(prim));
        if (prim % 3 == 0) {
            g->add(prim);
        }
    }
}

// A closed box of quads of that size at the origin.
void setBox(geo::Detail& d, float sx, float sy, float sz) {
    geo::generators::BoxShape shape;
    shape.surfType = 4;
    shape.consolidatePoints = true;
    shape.size = {sx, sy, sz};
    shape.scale = 1;
    geo::generators::BoxBuilder().build(d, shape, nullptr);
}

// A prism over a ten-pointed star from y = 0 to y = 1: its two caps are
// concave decagons.
void setStarPrism(geo::Detail& d) {
    std::vector<test::V3> ring;
    for (const double y : {0.0, 1.0}) {
        for (int k = 0; k < 10; ++k) {
            const double a = k * 0.6283185307179586;
            const double radius = k % 2 == 0 ? 1.5 : 0.6;
            ring.push_back({radius * std::cos(a), y, radius * std::sin(a)});
        }
    }
    const int64_t b = test::addPoints(d, ring);
    std::vector<int64_t> bottom;
    std::vector<int64_t> top;
    for (int64_t k = 0; k < 10; ++k) {
        bottom.push_back(b + 9 - k);
        top.push_back(b + 10 + k);
        const int64_t next = (k + 1) % 10;
        test::addPolygon(d, {b + k, b + next, b + 10 + next, b + 10 + k});
    }
    test::addPolygon(d, bottom);
    test::addPolygon(d, top);
}

// A box from (-1, 0.25, -1) to (1, 0.75, 0.5) whose edge along x at its
// lowest corner holds its midpoint too: one of the two faces on it fans into
// a triangle of no area.
void setBoxWithMidpoint(geo::Detail& d) {
    std::vector<test::V3> corners = test::boxCorners({-1, 0.25, -1}, {1, 0.75, 0.5});
    corners.push_back({0, 0.25, -1});
    const int64_t b = test::addPoints(d, corners);
    const std::vector<std::vector<int64_t>> faces = {{8, 1, 2, 3, 0}, {4, 7, 6, 5}, {0, 4, 5, 1, 8},
                                                     {2, 6, 7, 3},    {1, 5, 6, 2}, {0, 3, 7, 4}};
    for (const auto& f : faces) {
        std::vector<int64_t> face;
        for (int64_t p : f) {
            face.push_back(b + p);
        }
        test::addPolygon(d, face);
    }
}

// A sheet of two open square pyramids whose tips meet at the origin.
void setPinchedSheet(geo::Detail& d) {
    const int64_t tip = test::addPoints(d, {{0, 0, 0}});
    for (const double z : {1.0, -1.0}) {
        const int64_t ring = test::addPoints(d, {{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}});
        for (int64_t k = 0; k < 4; ++k) {
            test::addPolygon(d, {tip, ring + k, ring + (k + 1) % 4});
        }
    }
}

void setTorus(geo::Detail& d) {
    geo::generators::TorusBuilder().build(d, geo::generators::TorusShape{}, nullptr);
}

struct Case {
    const char* name;
    std::vector<std::pair<const char*, double>> numbers;
    uint64_t digest;
};

// Cooks each case on the operands that fill makes and compares its digest.
template <class Fill>
void expectDigests(const std::vector<Case>& cases, Fill&& fill) {
    for (const Case& c : cases) {
        StringsTable strings;
        SourceSop a(&strings, 9);
        SourceSop b(&strings, 10);
        Boolean node(11, TrackedString("boolean1"), &strings, 0);
        ASSERT_TRUE(node.connect(0, &a, 0));
        ASSERT_TRUE(node.connect(1, &b, 0));
        fill(*a.output(), *b.output());
        for (const auto& [name, value] : c.numbers) {
            setParm(node, name, 0, value);
        }
        ASSERT_EQ(cookFailure(node), "no failure") << c.name;
        EXPECT_GT(node.outputGeo(0)->primitiveCount(), 0) << c.name;
        EXPECT_EQ(test::digestOf(*node.outputGeo(0)), c.digest) << c.name;
    }
}

const std::vector<std::pair<const char*, double>> kEveryGroup = {
    {"usebinsidea", 1},    {"useboutsidea", 1},  {"useaboverlap", 1},     {"useaonlypieces", 1},
    {"usebonlypieces", 1}, {"useabpieces", 1},   {"usereversedpolys", 1}, {"useaxapolys", 1},
    {"useaxbpolys", 1},    {"useaxalist", 1},    {"useaxblist", 1},       {"useaaseamedges", 1},
    {"usebbseamedges", 1}, {"useabseamedges", 1}};

std::vector<std::pair<const char*, double>> withEveryGroup(std::vector<std::pair<const char*, double>> v) {
    v.insert(v.end(), kEveryGroup.begin(), kEveryGroup.end());
    return v;
}

TEST(BooleanDigest, OutputsStayBitForBit) {
    const std::vector<Case> cases = {
        {"union", {}, 17233929645683888088ull},
        {"union, every group", kEveryGroup, 11920013397969756213ull},
        {"intersect", {{"booleanop", 1}}, 15609450131585823809ull},
        {"subtract", withEveryGroup({{"booleanop", 2}}), 3374169800326292278ull},
        {"subtract both ways, triangles kept",
         {{"booleanop", 2}, {"subtractchoices", 2}, {"detriangulate", 0}},
         18067125937288246718ull},
        {"subtract, every triangle fan rebuilt",
         {{"booleanop", 2}, {"detriangulate", 1}, {"uniqueseams", 1}},
         3559078208235384076ull},
        {"shatter", withEveryGroup({{"booleanop", 3}, {"shatterchoices", 2}}), 6730008356653220145ull},
        {"b as a surface", {{"booleanop", 2}, {"bsurface", 1}}, 17187496751734370025ull},
    };
    const float zero[3] = {0, 0, 0};
    const float moved[3] = {0.5f, 0.3f, 0.2f};
    expectDigests(cases, [&](geo::Detail& a, geo::Detail& b) {
        setSphere(a, 5, zero, "ga");
        setSphere(b, 4, moved, "gb");
    });
}

// Both inputs the same torus: every face meets a coincident one.
TEST(BooleanDigest, CoincidentOperandsStayBitForBit) {
    const std::vector<Case> cases = {
        {"union", {}, 7673234592458755604ull},
        {"shatter", withEveryGroup({{"booleanop", 3}, {"shatterchoices", 2}}), 4807902908397666048ull},
        {"intersect, triangles kept", {{"booleanop", 1}, {"detriangulate", 0}}, 8100160307869347031ull},
        {"b as a surface", {{"bsurface", 1}}, 6152671815792154677ull},
        {"a as a surface", withEveryGroup({{"booleanop", 0}, {"asurface", 1}}), 14540700283504235187ull},
    };
    expectDigests(cases, [](geo::Detail& a, geo::Detail& b) {
        setTorus(a);
        setTorus(b);
    });
}

// A box with a thin bar through its top and bottom faces: those faces come
// out with holes.
TEST(BooleanDigest, PiercedFacesStayBitForBit) {
    const std::vector<Case> cases = {
        {"union", {}, 18319129335007922812ull},
        {"union, seam points kept", {{"removeinlinepoints", 0}}, 14840408814573427263ull},
        {"subtract, unchanged polygons only", withEveryGroup({{"booleanop", 2}, {"detriangulate", 1}}),
         5675951183970188950ull},
        {"shatter, unique seams",
         {{"booleanop", 3}, {"shatterchoices", 2}, {"uniqueseams", 1}},
         1394247719883344338ull},
        {"b as a surface", {{"booleanop", 2}, {"bsurface", 1}}, 12849162956919543432ull},
    };
    expectDigests(cases, [](geo::Detail& a, geo::Detail& b) {
        setBox(a, 2, 2, 2);
        setBox(b, 0.5f, 3, 0.5f);
    });
}

// Operands whose preparation cuts concave polygons, removes faces of no area,
// welds points or splits a point where two fans meet.
TEST(BooleanDigest, PreparedOperandsStayBitForBit) {
    const std::vector<Case> solids = {
        {"union", {}, 9383277322268923322ull},
        {"subtract", {{"booleanop", 2}}, 8702447691726743297ull},
        {"shatter, triangles kept",
         {{"booleanop", 3}, {"shatterchoices", 2}, {"detriangulate", 0}},
         6136061262205472546ull},
        {"b as a surface", {{"booleanop", 2}, {"bsurface", 1}}, 8555814501665075007ull},
    };
    expectDigests(solids, [](geo::Detail& a, geo::Detail& b) {
        setStarPrism(a);
        setBoxWithMidpoint(b);
    });
    const std::vector<Case> welded = {
        {"union", {}, 147539305822943871ull},
        {"intersect", {{"booleanop", 1}}, 7824058800795692723ull},
    };
    expectDigests(welded, [](geo::Detail& a, geo::Detail& b) {
        setStarPrism(a);
        test::addSoupBox(b, {-1, 0.25, -1}, {1, 0.75, 0.5});
    });
    const std::vector<Case> pinched = {
        {"a as a surface", {{"asurface", 1}}, 8051959826087485336ull},
        {"a as a surface, subtract", {{"asurface", 1}, {"booleanop", 2}}, 17019062144002828741ull},
    };
    expectDigests(pinched, [](geo::Detail& a, geo::Detail& b) {
        setPinchedSheet(a);
        test::addBox(b, {-0.5, -0.4, 0.3}, {0.7, 0.6, 2});
    });
}

}  // namespace
}  // namespace zv::sop_test
