// Every output bit of Thicken over a spread of settings, pinned by digest:
// any change to its steps that moves a position, an attribute value, a
// group member or the vertex order shows here.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "sops/polygons/poly_extrude.h"
#include "sops/polygons/thicken.h"
#include "sops/sop_test_support.h"
#include "support/detail_digest.h"

namespace zv::sop_test {
namespace {

using geo::AttributeOwner;

// A bumpy nx x ny grid of quads with a point colour, vertex uvs, a
// primitive number and a primitive group over its first 18 faces.
void setBumpyGrid(geo::Detail& d, int nx = 7, int ny = 5) {
    // Has to come first, because the attributes and the group below are filled up to the grid's
    // point, vertex and primitive counts.
    setQuadGrid(d, nx, ny);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        const double x = d.P()->getAsDouble(p, 0);
        const double y = d.P()->getAsDouble(p, 1);
        // Only z changes. At x = 1, y = 0 it becomes 0.4 * sin(1.3), about 0.385, so neighbouring
        // faces get different normals.
        d.P()->setFromDouble(p, 2, 0.4 * std::sin(1.3 * x) * std::cos(0.9 * y));
    }
    geo::Attribute* cd = d.addAttribute(AttributeOwner::Point, "Cd", geo::Storage::Float, 3, 0, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        for (int k = 0; k < 3; ++k) {
            // Cycles through 0 to 0.6: point 5 gets 0.5, 0.6 and 0.
            cd->setFromDouble(p, k, 0.1 * static_cast<double>((p + k) % 7));
        }
    }
    geo::Attribute* uv = d.addAttribute(AttributeOwner::Vertex, "uv", geo::Storage::Float, 2, 0, nullptr);
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        // Each vertex gets its own pair, for example (0.3, 0.8) for vertex 10, so swapped vertices
        // change the digest. Values outside 0 to 1 are expected on larger grids.
        uv->setFromDouble(v, 0, 0.03 * static_cast<double>(v));
        uv->setFromDouble(v, 1, 1.0 - 0.02 * static_cast<double>(v));
    }
    geo::Attribute* id = d.addAttribute(AttributeOwner::Primitive, "face", geo::Storage::Int, 1, 0, nullptr);
    geo::ElementGroup* half = d.addGroup(AttributeOwner::Primitive, "half", false, false);
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        id->setFromDouble(prim, 0, static_cast<double>(prim));
        // On the default 7 x 5 grid this leaves 17 of the 35 faces outside the group, so both the
        // group and its inverse select something.
        if (prim < 18) {
            half->add(prim);
        }
    }
}

// One cook: numbers are applied with setParm, texts with setText, and whatever is not listed keeps
// its default.
struct Case {
    const char* name;
    std::vector<std::pair<const char*, double>> numbers;
    std::vector<std::pair<const char*, const char*>> texts;
    uint64_t digest;
};

const std::vector<std::pair<const char*, double>> kAllGroups = {
    {"outputbackgrp", 1},     {"outputfrontgrp", 1},     {"outputsidegrp", 1},
    {"outputbackseamgrp", 1}, {"outputfrontseamgrp", 1}, {"outputmiddleseamgrp", 1}};

// Takes its argument by value and appends to that copy, so kAllGroups stays as it is for the other
// cases.
std::vector<std::pair<const char*, double>> withAllGroups(std::vector<std::pair<const char*, double>> v) {
    v.insert(v.end(), kAllGroups.begin(), kAllGroups.end());
    return v;
}

// Cases left at the default have type 1; the others use 0, 2 and 3, so all four values are pinned,
// as are both extrusion modes.
TEST(ThickenDigest, OutputsStayBitForBit) {
    const Case cases[] = {
        {"defaults", {}, {}, 2392802649369801044ull},
        {"every output group", kAllGroups, {}, 17451705816688725126ull},
        {"both directions, dissolved", withAllGroups({{"both_directions", 1}}), {}, 6413808259762435964ull},
        {"both directions, seam kept",
         withAllGroups({{"both_directions", 1}, {"dissolve_middle_edge", 0}}),
         {},
         3804934198650697458ull},
        {"primitive normals, point normals out",
         {{"extrusionmode", 0}, {"type", 0}, {"depth", 0.25}},
         {},
         10891780543935224091ull},
        {"part of the grid, primitive normals out",
         withAllGroups({{"type", 2}, {"cuspangle", 20}}),
         {{"group", "half"}},
         7505161662832807477ull},
        {"the rest of the grid, detail normals",
         {{"negate", 1}, {"type", 3}, {"both_directions", 1}},
         {{"group", "half"}},
         6330295415197929108ull},
    };
    for (const Case& c : cases) {
        // Fresh strings, source and node for each case keep settings from leaking into the next
        // one. The strings come first because the other two hold their address.
        StringsTable strings;
        SourceSop source(&strings);
        Thicken node(12, TrackedString("thicken1"), &strings, 0);
        ASSERT_TRUE(node.connect(0, &source, 0));
        setBumpyGrid(*source.output());
        for (const auto& [name, value] : c.numbers) {
            setParm(node, name, 0, value);
        }
        for (const auto& [name, text] : c.texts) {
            setText(node, name, text);
        }
        // A failed cook ends the test here, since its output would say nothing about the settings.
        // A wrong digest below is only recorded, so one run reports every case that moved.
        ASSERT_EQ(cookFailure(node), "no failure") << c.name;
        EXPECT_EQ(test::digestOf(*node.outputGeo(0)), c.digest) << c.name;
    }
}

// A grid large enough for the extrusion's passes over one big piece, as
// Thicken runs it and alone with its own normals.
TEST(ThickenDigest, LargeGridStaysBitForBit) {
    struct Step {
        const char* name;
        bool thicken;
        // Parameter names belong to the node that the thicken flag picks: the extrusion has dist
        // where Thicken has depth.
        std::vector<std::pair<const char*, double>> numbers;
        uint64_t digest;
    };
    const Step steps[] = {
        {"thicken", true, {}, 5670288364468862317ull},
        {"thicken both ways", true, {{"both_directions", 1}}, 1910408448975193331ull},
        {"extrusion along point normals",
         false,
         {{"extrusionmode", 1}, {"dist", 0.3}, {"outputback", 1}, {"inset", 0.05}},
         14961519730089684232ull},
    };
    // Takes the base class so that both node types can share it. An ASSERT inside leaves only this
    // lambda, so the remaining steps still run after a failure.
    const auto check = [](SopNode& node, SourceSop& source, const Step& step) {
        ASSERT_TRUE(node.connect(0, &source, 0));
        // Makes 160 * 130 = 20800 quads. The group still holds just the first 18, but no step
        // selects by it.
        setBumpyGrid(*source.output(), 160, 130);
        for (const auto& [name, value] : step.numbers) {
            setParm(node, name, 0, value);
        }
        ASSERT_EQ(cookFailure(node), "no failure") << step.name;
        EXPECT_EQ(test::digestOf(*node.outputGeo(0)), step.digest) << step.name;
    };
    for (const Step& step : steps) {
        StringsTable strings;
        SourceSop source(&strings);
        // The two node types need separate objects, each living only for its own branch.
        if (step.thicken) {
            Thicken node(12, TrackedString("thicken1"), &strings, 0);
            check(node, source, step);
        } else {
            PolyExtrude node(12, TrackedString("polyextrude1"), &strings, 0);
            check(node, source, step);
        }
    }
}

}  // namespace
}  // namespace zv::sop_test
