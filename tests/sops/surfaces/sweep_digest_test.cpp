/*
 * Cooks a Sweep for each row of a table and compares a digest of the whole output geometry with a
 * stored value, so that even a small numeric change is noticed. A row names its parameter writes
 * and one of four input sets, which the builder functions below create. Each row gets its own
 * strings table, sources and node, so rows do not influence one another. The digests depend on the
 * builders as much as on the node: editing a coordinate or attribute there can change the expected
 * values of every row that uses it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "sops/sop_digest.h"
#include "sops/sop_test_support.h"
#include "sops/surfaces/sweep.h"

namespace zv {
namespace {

using sop_test::ParmWrite;

// Chooses which builders fill the two sources. The add functions extend geometry that is already
// built, and Stack is the one choice that leaves the backbone input unconnected.
enum class Inputs {
    Backbones,
    // Sections that also carry values of every frame kind.
    BackbonesAndKinds,
    // The stacked rings of buildStack without backbones.
    Stack,
    // Backbones that name their sections by point ("variant") and by
    // primitive ("pick").
    BackbonesWithPicks
};

// One row of the table. The writes are applied to a freshly made node, so a parameter that is not
// listed keeps the node's own default, and a changed default can alter the digest too. Rows that
// omit the last member use plain backbones and sections.
struct SweepCase {
    const char* label;
    std::vector<ParmWrite> writes;
    uint64_t digest;
    Inputs inputs = Inputs::Backbones;
};

// Two bent backbones of unequal spacing.
void buildBackbones(geo::Detail& d) {
    // The first curve has segments of about 1.02 and 1.56 in length, so spacing rows by length and
    // spacing them evenly give different texture coordinates. The curves have three and four
    // points, which also makes their row counts differ.
    sop_test::setPolylines(
        d,
        {{0, 0, 0}, {0.2, 0, 1}, {0.1, 0.4, 2.5}, {3, 0, 0}, {3.3, 0.5, 0.7}, {3.1, 1.2, 1.1}, {2.8, 1.6, 2}},
        {{0, 1, 2}, {3, 4, 5, 6}});
}

// A closed five-point ring and an open three-point arc, with a point "uv"
// and a primitive attribute.
void buildSections(geo::Detail& d) {
    std::vector<std::array<double, 3>> points;
    for (int k = 0; k < 5; ++k) {
        const double a = 2 * 3.14159265358979323846 * k / 5;
        points.push_back({0.5 * std::cos(a), 0.4 * std::sin(a), 0});
    }
    points.push_back({-0.3, 0, 0});
    points.push_back({0, 0.25, 0});
    points.push_back({0.35, 0.1, 0});
    sop_test::setPolylines(d, points, {{0, 1, 2, 3, 4}, {5, 6, 7}});
    // The polylines were created open; this sets the first one again with the same five vertices
    // but closed, and leaves the arc open.
    d.setPrimitive(0, 0, 5, true);
    geo::Attribute* uv = d.addAttribute(geo::AttributeOwner::Point, "uv", geo::Storage::Float, 3, 0, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        // The values change steadily with the point number, so any point mixed up with another
        // shows in the digest: point 4 gets u = 0.4 and v = 0.5. The third component is not
        // written.
        uv->setFromDouble(p, 0, 0.1 * static_cast<double>(p));
        uv->setFromDouble(p, 1, 0.7 - 0.05 * static_cast<double>(p));
    }
    geo::Attribute* width =
        d.addAttribute(geo::AttributeOwner::Primitive, "width", geo::Storage::Float, 1, 0, nullptr);
    // The two sections get different values so that the digest shows which one a face came from.
    // Two rows of the table also give this same name to a primitive row label.
    width->setFromDouble(0, 0, 0.5);
    width->setFromDouble(1, 0, 2);
}

// Three closed rings of six points up z, of radius 1, 3 and 0.5, with a
// point vector "v".
void buildStack(geo::Detail& d) {
    std::vector<std::array<double, 3>> points;
    // Each pair is a radius and a height. A six-point ring has sides as long as its radius, so the
    // perimeters are 6, 18 and 3 and the longest section lies in the middle, while the gaps along
    // z are 1 and 3.
    const double rings[3][2] = {{1, 0}, {3, 1}, {0.5, 4}};
    for (const auto& ring : rings) {
        for (int k = 0; k < 6; ++k) {
            const double a = 2 * 3.14159265358979323846 * k / 6;
            points.push_back({ring[0] * std::cos(a), ring[0] * std::sin(a), ring[1]});
        }
    }
    sop_test::setPolylines(d, points, {{0, 1, 2, 3, 4, 5}, {6, 7, 8, 9, 10, 11}, {12, 13, 14, 15, 16, 17}},
                           true);
    geo::Attribute* v = d.addAttribute(geo::AttributeOwner::Point, "v", geo::Storage::Float, 3, 3, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        // The x component differs at every point and z is a constant 1, so the vectors vary in
        // both direction and length; y is left unwritten.
        v->setFromDouble(p, 0, 0.25 * static_cast<double>(p));
        v->setFromDouble(p, 2, 1);
    }
}

// Section values of the kinds that follow the frames (vector, point,
// matrix), and one copied as it is.
void addSectionKinds(geo::Detail& d) {
    // The attributes are spread over points, vertices and primitives and use both float and double
    // storage. The sections must already be built, because the loops below run over the elements
    // that exist at this moment.
    geo::Attribute* v = d.addAttribute(geo::AttributeOwner::Point, "v", geo::Storage::Float, 3, 3, nullptr);
    geo::Attribute* rest =
        d.addAttribute(geo::AttributeOwner::Vertex, "rest", geo::Storage::Double, 3, 1, nullptr);
    geo::Attribute* xf = d.addAttribute(geo::AttributeOwner::Point, "xf", geo::Storage::Float, 9, 7, nullptr);
    geo::Attribute* m4 =
        d.addAttribute(geo::AttributeOwner::Primitive, "m4", geo::Storage::Double, 16, 8, nullptr);
    geo::Attribute* cd = d.addAttribute(geo::AttributeOwner::Point, "Cd", geo::Storage::Float, 3, 5, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        const double t = static_cast<double>(p);
        for (int64_t c = 0; c < 3; ++c) {
            v->setFromDouble(p, c, std::sin(t + static_cast<double>(c)));
            cd->setFromDouble(p, c, 0.1 * t + 0.2 * static_cast<double>(c));
        }
        for (int64_t c = 0; c < 9; ++c) {
            // Components 0, 4 and 8 form the diagonal of a 3 by 3 matrix, so point 0 holds the
            // identity and later points drift away from it. At point 2, component 4 is 1 + 0.05 *
            // 2 * 4 = 1.4.
            xf->setFromDouble(p, c, (c % 4 == 0 ? 1 : 0) + 0.05 * t * static_cast<double>(c));
        }
    }
    for (int64_t e = 0; e < d.vertexCount(); ++e) {
        for (int64_t c = 0; c < 3; ++c) {
            rest->setFromDouble(e, c, std::cos(0.7 * static_cast<double>(e + c)));
        }
    }
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        for (int64_t c = 0; c < 16; ++c) {
            // In a 4 by 4 matrix the diagonal is every fifth component. Primitive 1 gets 1 + 0.1 *
            // 6 = 1.6 in component 5, and even primitive 0 is not an exact identity.
            m4->setFromDouble(prim, c, (c % 5 == 0 ? 1 : 0) + 0.1 * static_cast<double>(prim + c));
        }
    }
}

// The sections of the backbones' points, 1, 0, 1, 0, ..., and of the
// backbones, 1 then 0.
void addPicks(geo::Detail& d) {
    geo::Attribute* variant =
        d.addAttribute(geo::AttributeOwner::Point, "variant", geo::Storage::Int, 1, 0, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        // The alternation follows the point number over the whole input and does not restart with
        // each backbone: the first curve reads 1, 0, 1 and the second, from point 3 on, reads 0,
        // 1, 0, 1.
        variant->setFromDouble(p, 0, static_cast<double>((p + 1) % 2));
    }
    geo::Attribute* pick =
        d.addAttribute(geo::AttributeOwner::Primitive, "pick", geo::Storage::Int, 1, 0, nullptr);
    // The first backbone names the open arc and the second the closed ring, so the two choices
    // differ in point count and in closure.
    pick->setFromDouble(0, 0, 1);
    pick->setFromDouble(1, 0, 0);
}

const std::vector<SweepCase>& sweepCases() {
    // Built once, on the first call, and shared afterwards. A write gives a parameter name, a
    // component and a number, with a text added where the parameter holds a name; uvscale uses
    // components 0 and 1. The two rows on bad label names differ just in the write that sets
    // ptrowattrib to P, the name of the position attribute.
    static const std::vector<SweepCase> table = {
        {"tube with every label and grid caps",
         {{"surfaceshape", 0, 1},
          {"computeuvs", 0, 1},
          {"endcaptype", 0, 3},
          {"capdivs", 0, 2},
          {"addendcapsgroup", 0, 1},
          {"addptrow", 0, 1},
          {"addptcol", 0, 1},
          {"addprimrow", 0, 1},
          {"addprimcol", 0, 1},
          {"addcurvenum", 0, 1},
          {"addcrosssectionnum", 0, 1}},
         0xac89784da6645e36},
        {"sections with their own uvs kept",
         {{"computeuvs", 0, 1}, {"copyorder", 0, 0}, {"addcrosssectionnum", 0, 1}},
         0xd96b7b713bba4550},
        {"sections with uvs overridden, flipped, even spacing",
         {{"computeuvs", 0, 1}, {"overrideexistinguvs", 0, 1}, {"lengthweighteduvs", 0, 0}, {"flipu", 0, 1}},
         0x1c17495b5b8b8083},
        {"length-weighted raw u, snapped v, scaled",
         {{"computeuvs", 0, 1},
          {"overrideexistinguvs", 0, 1},
          {"normalizeu", 0, 0},
          {"wrapu", 0, 0},
          {"normalizev", 0, 0},
          {"uvscale", 0, 2},
          {"uvscale", 1, 0.5},
          {"usemeshedgelengths", 0, 0},
          {"propscalepercurve", 0, 0}},
         0xd013083ec5422c67},
        {"every section on every backbone, reversed and swapped",
         {{"computeuvs", 0, 1},
          {"overrideexistinguvs", 0, 1},
          {"copyorder", 0, 4},
          {"reversecrosssections", 0, 1},
          {"swaprowcol", 0, 1},
          {"addptrow", 0, 1},
          {"addprimcol", 0, 1}},
         0xd2fc66533a9ec26f},
        {"ribbon of points with point uvs",
         {{"surfaceshape", 0, 3}, {"surfacetype", 0, 0}, {"computeuvs", 0, 1}, {"addptcol", 0, 1}},
         0x76bd4ad23c910031},
        {"bad and reserved label names",
         {{"surfaceshape", 0, 2},
          {"computeuvs", 0, 1},
          {"addptrow", 0, 1},
          {"ptrowattrib", 0, 0, "P"},
          {"addptcol", 0, 1},
          {"ptcolattrib", 0, 0, "3col"},
          {"addprimrow", 0, 1},
          {"primrowattrib", 0, 0, "width"}},
         0x8a0ee09df40b5b00},
        {"bad label names",
         {{"surfaceshape", 0, 2},
          {"computeuvs", 0, 1},
          {"addptrow", 0, 1},
          {"addptcol", 0, 1},
          {"ptcolattrib", 0, 0, "3col"},
          {"addprimrow", 0, 1},
          {"primrowattrib", 0, 0, "width"}},
         0x2ec1ebba90b60521},
        {"section kinds under the frames",
         {{"applyscale", 0, 1}, {"scale", 0, 1.5}},
         0x7be7c6b69f3fb8ed,
         Inputs::BackbonesAndKinds},
        {"proportional snapped v along backbones",
         {{"computeuvs", 0, 1}, {"overrideexistinguvs", 0, 1}, {"propscalepercurve", 0, 0}},
         0x6a153892db99ea57},
        {"stacked rings, longest section per curve",
         {{"computeuvs", 0, 1}, {"addptrow", 0, 1}},
         0xbbcacb5486472286,
         Inputs::Stack},
        {"stacked rings, normalized v",
         {{"computeuvs", 0, 1}, {"normalizev", 0, 1}, {"propscalepercurve", 0, 0}},
         0x57f51b426a1f2221,
         Inputs::Stack},
        {"stacked rings, snapped u",
         {{"computeuvs", 0, 1},
          {"normalizeu", 0, 0},
          {"propscalepercurve", 0, 0},
          {"usemeshedgelengths", 0, 0}},
         0x65be50479c1a36e1,
         Inputs::Stack},
        {"every section at every vertex, grid caps",
         {{"copyorder", 0, 0}, {"endcaptype", 0, 2}},
         0xe8ff99367026d04f},
        {"sections cycled per vertex, grid caps of 2, triangular poles",
         {{"copyorder", 0, 2}, {"endcaptype", 0, 2}, {"capdivs", 0, 2}, {"triangularpoles", 0, 1}},
         0xcc48a2737d87fcf6},
        {"sections cycled per primitive, rows and columns",
         {{"copyorder", 0, 3}, {"surfacetype", 0, 3}},
         0x1ed50225348a960c},
        {"each section on each backbone, grid caps, rows",
         {{"endcaptype", 0, 2}, {"surfacetype", 0, 1}},
         0x5df9e38d67b80f7b},
        {"sections by point attribute, grid caps",
         {{"copyorder", 0, 4}, {"endcaptype", 0, 2}},
         0x80e2b636b57a10b7,
         Inputs::BackbonesWithPicks},
        {"sections by primitive attribute",
         {{"copyorder", 0, 4}, {"crosssectionattrib", 0, 0, "pick"}},
         0x4f3cda2ed7f0f08b,
         Inputs::BackbonesWithPicks},
        {"stacked rings, grid caps, triangular poles",
         {{"endcaptype", 0, 2}, {"triangularpoles", 0, 1}},
         0xc139e4544e5109ea,
         Inputs::Stack},
        {"stacked rings closed, columns",
         {{"closeifnocurveinput", 0, 1}, {"surfacetype", 0, 2}},
         0x4386acdd8ff9457b,
         Inputs::Stack},
    };
    return table;
}

TEST(SweepDigest, OutputsStayBitForBit) {
    for (const SweepCase& c : sweepCases()) {
        // Adds the row's label to any failure message inside the loop body, since the assertions
        // themselves do not say which row was running.
        SCOPED_TRACE(c.label);
        // Declared before the nodes that take its address, so it is destroyed after them at the
        // end of each pass.
        StringsTable strings;
        sop_test::SourceSop backbones{&strings, 7};
        sop_test::SourceSop sections{&strings, 8};
        Sweep node{1, TrackedString("sweep1"), &strings, 0};
        if (c.inputs == Inputs::Stack) {
            buildStack(*sections.output());
        } else {
            buildBackbones(*backbones.output());
            buildSections(*sections.output());
            // The extra attributes come after buildSections because they are sized and filled by
            // the counts it creates. The same order holds for addPicks and the backbones.
            if (c.inputs == Inputs::BackbonesAndKinds) {
                addSectionKinds(*sections.output());
            }
            if (c.inputs == Inputs::BackbonesWithPicks) {
                addPicks(*backbones.output());
            }
            ASSERT_TRUE(node.connect(0, &backbones, 0));
        }
        ASSERT_TRUE(node.connect(1, &sections, 0));
        // A write that cannot be applied ends the test here, before a digest is taken from
        // settings other than those listed.
        ASSERT_TRUE(sop_test::applyWrites(node, c.writes));
        ASSERT_EQ(sop_test::cookFailure(node), "no failure");
        // Guards against a digest of empty or nearly empty geometry, which could stay the same
        // while saying nothing about the sweep.
        EXPECT_GT(node.outputGeo(0)->pointCount(), 5);
        // Both sides are turned into hexadecimal text so that a mismatch prints in the notation of
        // the table. This check does not end the loop, so one run reports the new digest of every
        // row that differs, provided no earlier assertion stops it.
        EXPECT_EQ(sop_test::hexDigest(sop_test::geometryDigest(*node.outputGeo(0))),
                  sop_test::hexDigest(c.digest));
    }
}

}  // namespace
}  // namespace zv
