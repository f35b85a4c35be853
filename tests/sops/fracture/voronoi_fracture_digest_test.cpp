// Every output bit of VoronoiFracture over a spread of settings, pinned by
// digest: both outputs, so any change to its phases that moves a position,
// an attribute value, a group member or a constraint link shows here.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "sops/fracture/voronoi_fracture.h"
#include "sops/generators/sphere.h"
#include "sops/sop_test_support.h"
#include "support/detail_digest.h"

namespace zv::sop_test {
namespace {

using geo::AttributeOwner;

// A sphere with a point colour, a primitive number and a primitive group
// over its first half.
void setMarkedSphere(StringsTable& strings, geo::Detail& d) {
    // The sphere node lives only in this function, so its output is copied into d. The copy has to
    // come before the attributes and the group, since it replaces what d held.
    Sphere sphere(11, TrackedString("sphere"), &strings, 0);
    sphere.cook();
    d = *sphere.outputGeo(0);
    geo::Attribute* cd = d.addAttribute(AttributeOwner::Point, "Cd", geo::Storage::Float, 3, 0, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        for (int k = 0; k < 3; ++k) {
            // Values run from 0 to 0.6 and differ between the channels of a point: point 5 gets
            // 0.5, 0.6 and 0. Swapped channels or a wrong source point therefore change the
            // digest.
            cd->setFromDouble(p, k, 0.1 * static_cast<double>((p + k) % 7));
        }
    }
    geo::Attribute* id = d.addAttribute(AttributeOwner::Primitive, "face", geo::Storage::Int, 1, 0, nullptr);
    geo::ElementGroup* half = d.addGroup(AttributeOwner::Primitive, "half", false, false);
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        id->setFromDouble(prim, 0, static_cast<double>(prim));
        // For an odd count the middle primitive belongs to the group: of 5 primitives, 0, 1 and 2
        // are in it.
        if (2 * prim < d.primitiveCount()) {
            half->add(prim);
        }
    }
}

// Random sites in the sphere's box with a point attribute "heat".
void setSites(geo::Detail& d, int count) {
    // The pinned digests depend on this seed, the range and the order of the draws, which the
    // braces below fix as x, y, z. The standard does not specify the exact values of
    // uniform_real_distribution, so they also depend on the standard library in use.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> at(-0.9, 0.9);
    std::vector<std::array<double, 3>> points;
    for (int i = 0; i < count; ++i) {
        points.push_back({at(rng), at(rng), at(rng)});
    }
    setPolylines(d, points, {}, false);
    geo::Attribute* heat = d.addAttribute(AttributeOwner::Point, "heat", geo::Storage::Float, 1, 0, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        // Multiples of 0.5 are exact in float, so the nine sites carry 0 to 4 without rounding.
        heat->setFromDouble(p, 0, 0.5 * static_cast<double>(p));
    }
}

// One row of settings with its two expected digests. Numbers are set through setParm and texts
// through setText; pieces is the digest of output 0 and constraints that of output 1.
struct Case {
    const char* name;
    std::vector<std::pair<const char*, double>> numbers;
    std::vector<std::pair<const char*, const char*>> texts;
    uint64_t pieces;
    uint64_t constraints;
};

TEST(VoronoiFractureDigest, OutputsStayBitForBit) {
    // Some digests repeat on purpose of the settings: the 3D triangulation row equals the defaults
    // in both outputs, as these sites fill space, and the row without normals keeps the
    // constraints of the defaults while its pieces differ. A change that breaks only one of such a
    // pair tells which setting it touches.
    const Case cases[] = {
        {"defaults", {}, {}, 12389452518413842919ull, 12195565842213481996ull},
        {"no interior surfaces, recomputed normals",
         {{"createinteriorsurfaces", 0}, {"computeexteriornormals", 1}, {"exteriorcuspangle", 30}},
         {},
         258798908471940122ull,
         15502694117207652293ull},
        {"no normals, every attribute out",
         {{"computeinteriornormals", 0},
          {"computeexteriornormals", 2},
          {"outputpieceattrib", 1},
          {"outputcellptattrib", 1},
          {"outputclippieceattrib", 1},
          {"mergegroups", 0}},
         {{"attribnameprefix", "vf_"}},
         15443078264625132733ull,
         12195565842213481996ull},
        {"appended names, copied cell attributes",
         {{"namemethod", 1}, {"copycellattribs", 1}, {"interiorcuspangle", 40}},
         {{"fracturenamespace", "ns"},
          {"ptattributes", "heat"},
          {"primattributes", "heat"},
          {"constraintptattributes", "heat"}},
         10753585598345690936ull,
         17834109627501476589ull},
        {"part of the sphere, maintained numbering",
         {{"connectivitypartition", 2}, {"cutplaneoffset", 0.05}},
         {{"group", "half"}},
         10096839599490977257ull,
         16458876645113770119ull},
        {"2d triangulation, no partition",
         {{"triangulation", 1}, {"connectivitypartition", 0}},
         {{"nameprefix", "chunk"}},
         11009130308680602739ull,
         14725311114833321046ull},
        {"3d triangulation", {{"triangulation", 2}}, {}, 12389452518413842919ull, 12195565842213481996ull},
    };
    // Each row builds its own string table, sources and node, so a parameter set by one row cannot
    // reach the next and rows can be added or reordered freely. The table is declared first
    // because the nodes hold on to its address.
    for (const Case& c : cases) {
        StringsTable strings;
        SourceSop source(&strings, 9);
        SourceSop sites(&strings, 10);
        VoronoiFracture node(3, TrackedString("vf"), &strings, 0);
        ASSERT_TRUE(node.connect(0, &source, 0));
        ASSERT_TRUE(node.connect(1, &sites, 0));
        setMarkedSphere(strings, *source.output());
        setSites(*sites.output(), 9);
        for (const auto& [name, value] : c.numbers) {
            setParm(node, name, 0, value);
        }
        for (const auto& [name, text] : c.texts) {
            setText(node, name, text);
        }
        // A failed cook ends the whole test, since digests of its outputs would say nothing. The
        // two digest checks are not fatal, so one run reports the mismatches of the remaining rows
        // too.
        ASSERT_EQ(cookFailure(node), "no failure") << c.name;
        EXPECT_EQ(test::digestOf(*node.outputGeo(0)), c.pieces) << c.name;
        EXPECT_EQ(test::digestOf(*node.outputGeo(1)), c.constraints) << c.name;
    }
}

}  // namespace
}  // namespace zv::sop_test
