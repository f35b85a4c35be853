/*
 * Cooks the Chain node over fixed shapes and curves and compares a digest of the resulting
 * geometry with a stored number. Builder functions fill two source nodes; expectDigest wires them
 * into a fresh Chain, applies the parameter writes of one case, cooks and compares. Cases share no
 * state, since each gets its own strings table, sources and node, so their order doesn't matter.
 * The builders' numbers are part of what the digests stand for: changing a coordinate or an
 * attribute value changes the input of the cases that use that builder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/deform/chain_test_geometry.h"
#include "sops/deform/chain.h"
#include "sops/sop_digest.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::ParmWrite;
using Owner = geo::AttributeOwner;

// One run of the node: the label names it in failure messages, the writes go to a node that
// otherwise holds its defaults, and the digest is what the cooked output must give. A write holds
// a parameter name, a component index and a number, plus a text for string parameters;
// curve_upcustom with 1 and 0.5 sets the second component to 0.5.
struct ChainCase {
    const char* label;
    std::vector<ParmWrite> writes;
    uint64_t digest;
};

// Three pieces along Z: a strip of two quads of depth 1.5, a quad of depth 1
// and a triangle of depth 0.5, with point normals and colours, a point class
// and a primitive name.
void buildPieces(geo::Detail& d) {
    // The two strip quads share points 1 and 4, which makes them one connected piece, while the
    // other two polygons share no point with anything. Four primitives thus form three pieces.
    chain_test::buildPolygons(d, 13, {{0, 1, 4, 3}, {1, 2, 5, 4}, {6, 7, 8, 9}, {10, 11, 12}});
    // The pieces stand side by side along X, at 0 to 1, 2 to 3 and 4 to 5, and each begins at z =
    // 0.
    const double xyz[13][3] = {{0, 0, 0},   {0.5, 0, 0},   {1, 0.1, 0},  {0, 0, 1.5}, {0.5, 0.2, 1.5},
                               {1, 0, 1.5}, {2, 0, 0},     {3, 0, 0},    {3, 0.5, 1}, {2, 0.5, 1},
                               {4, 0, 0},   {5, 0.3, 0.2}, {4.5, 1, 0.5}};
    for (int64_t p = 0; p < 13; ++p) {
        for (int k = 0; k < 3; ++k) {
            d.P()->setFromDouble(p, k, xyz[p][k]);
        }
    }
    geo::Attribute* n =
        d.addAttribute(Owner::Point, "N", geo::Storage::Float, 3, geo::kTypeInfoNormal, nullptr);
    geo::Attribute* cd =
        d.addAttribute(Owner::Point, "Cd", geo::Storage::Float, 3, geo::kTypeInfoColor, nullptr);
    for (int64_t p = 0; p < 13; ++p) {
        // Y stays 1 while X cycles through 0, 0.1 and 0.2, so neighbouring points carry different
        // normals and a mix-up between them can be told from the values.
        n->setFromDouble(p, 1, 1);
        n->setFromDouble(p, 0, 0.1 * static_cast<double>(p % 3));
        cd->setFromDouble(p, 0, 0.05 * static_cast<double>(p));
    }
    // Class numbers don't follow the primitive order: the strip is 2, the quad 0 and the triangle
    // 1. Picking by this attribute therefore differs from counting pieces in the order they
    // appear.
    chain_test::setNumbers(d, Owner::Point, "class", geo::Storage::Int,
                           {2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 1, 1, 1});
    // Both strip quads carry one name, so names and connectivity agree on three pieces.
    chain_test::setTexts(d, Owner::Primitive, "name", {"strip", "strip", "quad", "tri"});
}

// A bent polyline of 12 points and a wavy one of 9, with a point taper
// attribute and a primitive id.
void buildCurves(geo::Detail& d) {
    std::vector<int64_t> first;
    std::vector<int64_t> second;
    for (int64_t i = 0; i < 12; ++i) {
        first.push_back(i);
    }
    for (int64_t i = 12; i < 21; ++i) {
        second.push_back(i);
    }
    chain_test::buildPolygons(d, 21, {first, second});
    // Clearing the closed flag makes both primitives open polylines; a closed one would also have
    // a segment from its last point back to its first.
    d.primClosed.set(0, 0, 0);
    d.primClosed.set(1, 0, 0);
    geo::Attribute* taper = d.addAttribute(Owner::Point, "taper_attrib", geo::Storage::Float, 1, 0, nullptr);
    for (int64_t i = 0; i < 21; ++i) {
        // t restarts at 0 for the second curve, so point 12 sits at x = 6 and point 20, with t =
        // 8, at x = 14.8.
        const double t = static_cast<double>(i < 12 ? i : i - 12);
        if (i < 12) {
            // An arc of radius 4 seen along Y, climbing 0.3 per point. It leaves the origin along
            // X and bends towards Z; at point 11 the angle is 2.2 radians, past a quarter turn.
            d.P()->setFromDouble(i, 0, 4 * std::sin(0.2 * t));
            d.P()->setFromDouble(i, 1, 0.3 * t);
            d.P()->setFromDouble(i, 2, 4 - 4 * std::cos(0.2 * t));
        } else {
            d.P()->setFromDouble(i, 0, 6 + 1.1 * t);
            d.P()->setFromDouble(i, 1, 0.5 * std::sin(t));
            d.P()->setFromDouble(i, 2, 0.2 * t);
        }
        // Grows from 1 to 2.1 along the first curve and from 1 to 1.8 along the second.
        taper->setFromDouble(i, 0, 1 + 0.1 * t);
    }
    chain_test::setNumbers(d, Owner::Primitive, "id", geo::Storage::Int, {5, 6});
}

// Twenty loose triangles of depths 0.2 to 1.15 along Z and two quads that
// share an edge; a primitive "class" that interleaves seven classes and a
// point "Cd".
void buildManyPieces(geo::Detail& d) {
    std::vector<std::vector<int64_t>> polygons;
    for (int64_t t = 0; t < 20; ++t) {
        polygons.push_back({3 * t, 3 * t + 1, 3 * t + 2});
    }
    // The quads share the edge from 61 to 64, so the 22 primitives form 21 connected pieces.
    polygons.push_back({60, 61, 64, 63});
    polygons.push_back({61, 62, 65, 64});
    chain_test::buildPolygons(d, 66, polygons);
    geo::Attribute* cd =
        d.addAttribute(Owner::Point, "Cd", geo::Storage::Float, 3, geo::kTypeInfoColor, nullptr);
    for (int64_t p = 0; p < 66; ++p) {
        // Integer division gives the three corners of a triangle the same t: triangle 4 starts at
        // x = 4 and has depth 0.2 + 0.05 * 4 = 0.4. Only its third corner is moved to that depth,
        // the other two stay at z = 0.
        const double t = static_cast<double>(p / 3);
        const double depth = p < 60 ? 0.2 + 0.05 * t : 0.6;
        const double xyz[3] = {t + 0.3 * static_cast<double>(p % 3), 0.1 * static_cast<double>(p % 5),
                               p % 3 == 2 || p >= 63 ? depth : 0.0};
        for (int k = 0; k < 3; ++k) {
            d.P()->setFromDouble(p, k, xyz[k]);
        }
        cd->setFromDouble(p, 0, 0.015 * static_cast<double>(p));
    }
    std::vector<double> classes;
    for (int64_t prim = 0; prim < 22; ++prim) {
        // Steps of 3 modulo 7 give 0, 3, 6, 2, 5, 1, 4 and then repeat, so primitives of one class
        // lie seven apart. The joined quads, primitives 20 and 21, get 4 and 0: grouping by class
        // splits what connectivity keeps whole.
        classes.push_back(static_cast<double>((prim * 3) % 7));
    }
    chain_test::setNumbers(d, Owner::Primitive, "class", geo::Storage::Int, classes);
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const std::vector<ChainCase>& chainCases() {
    // A row lists just the parameters it changes, and it has to switch on the feature it tunes:
    // taper_factor comes with taper_enable. Editing the writes of a row calls for a new digest,
    // while reordering rows changes nothing.
    static const std::vector<ChainCase> table = {
        {"default", {}, 0x069f631cd96041ff},
        {"between pivots", {{"globalmode", 0, 1}}, 0x727c014e8e5aae02},
        {"between pivots, clipped ends and positions",
         {{"globalmode", 0, 1}, {"startbehavior", 0, 2}, {"endbehavior", 0, 1}, {"outputupos", 0, 1}},
         0xa19bb78ee230d0db},
        {"without deformation", {{"enabledeformation", 0, 0}, {"outputspotidx", 0, 1}}, 0x1aa688ee1d16f0f0},
        {"taper and rotation with ramps",
         {{"taper_enable", 0, 1},
          {"taper_factor", 0, 0.6},
          {"taper_enableramp", 0, 1},
          {"taper_ramp1value", 0, 0.3},
          {"rotate_enable", 0, 1},
          {"rotate_angle", 0, 45},
          {"rotate_enableramp", 0, 1},
          {"rotate_ramp2pos", 0, 0.7}},
         0x6116c0e6ace6ce15},
        {"taper by curve attribute",
         {{"taper_enable", 0, 1}, {"taper_attribscale", 0, 1}, {"recomputeN", 0, 1}},
         0xa1549689f1553917},
        {"clipped ends with curve numbers",
         {{"startbehavior", 0, 2}, {"endbehavior", 0, 2}, {"posoffset", 0, -0.1}, {"outputcurvenum", 0, 1}},
         0xd2e834c4e5ff2627},
        {"map length and offset by distance",
         {{"maplengthunit", 0, 0}, {"endpos", 0, 7}, {"posoffsetunit", 0, 1}, {"posoffset", 0, 1.5}},
         0x04b104ee762b8c4d},
        {"rigid pieces by attribute",
         {{"enablerigidity", 0, 1}, {"rigidmethod", 0, 1}, {"rigid_allowstretch", 0, 0}},
         0x0fa01f11c5a8f5a1},
        {"rigid group softened",
         {{"enablerigidity", 0, 1},
          {"rigidprims", 0, 0, "2"},
          {"soften_enable", 0, 1},
          {"soften_radius", 0, 0.8}},
         0x1adf36fb512e9604},
        {"rigid group softened by a ramp",
         {{"enablerigidity", 0, 1},
          {"rigidprims", 0, 0, "0-1"},
          {"soften_enable", 0, 1},
          {"soften_enableramp", 0, 1},
          {"soften_fallofframp1value", 0, 0.6}},
         0xab019b05f15bd647},
        {"between pivots, taper by attribute and twisted",
         {{"globalmode", 0, 1},
          {"taper_enable", 0, 1},
          {"taper_attribscale", 0, 1},
          {"rotate_enable", 0, 1},
          {"rotate_angle", 0, 20},
          {"curve_orientpointattribs", 0, 0}},
         0x34368a91d8748c96},
        {"rigidity mask",
         {{"enablerigidity", 0, 1}, {"rigid_enablemask", 0, 1}, {"rigid_basemask", 0, 0.4}},
         0xdd47bb10de41e9ea},
        {"custom up",
         {{"curve_controlup", 0, 4}, {"curve_upcustom", 0, 1}, {"curve_upcustom", 1, 0.5}},
         0x56574885fac5cb71},
        {"explicit pattern with caps",
         {{"repeatpatterntype", 0, 1},
          {"classpattern", 0, 0, "1 0"},
          {"usestartcap", 0, 1},
          {"startcapclass", 0, 0, "2"},
          {"useendcap", 0, 1}},
         0x66640803d901bd52},
        {"random by class attribute",
         {{"repeatpatterntype", 0, 2}, {"seed", 0, 3}, {"geoclassmethod", 0, 1}, {"piecespacing", 0, 0.2}},
         0x2760e575588aa7ef},
        {"explicit count, fuse by group",
         {{"numrepeatsmethod", 0, 1}, {"numrepeats", 0, 7}, {"fusemethod", 0, 0}, {"tol3d", 0, 0.5}},
         0xbd02a33cdeb7d1db},
        {"one curve, forward along X",
         {{"curvegroup", 0, 0, "1"}, {"geo_controlaxis", 0, 0}, {"attribs", 0, 0, "N"}},
         0x22f8483f9d241d32},
        {"custom forward, fused by start and end groups",
         {{"geo_controlaxis", 0, 3},
          {"geo_axisvector", 0, 1},
          {"geo_axisvector", 1, 0.5},
          {"geo_axisvector", 2, 2},
          {"fusemethod", 0, 1},
          {"fusestartgroup", 0, 0, "0-3"},
          {"fuseendgroup", 0, 0, "4-6"},
          {"tol3d", 0, 0.5}},
         0xd2c2f743f795f94a},
    };
    return table;
}

// Cooks Chain on the pieces buildShapes makes and the curves, and compares the
// digest of its output.
void expectDigest(const ChainCase& c, void (*buildShapes)(geo::Detail&), int64_t minPoints) {
    SCOPED_TRACE(c.label);
    // Declared first so that it is destroyed last, as the sources and the node are given its
    // address. The node is declared after the sources it connects to and so goes before them.
    StringsTable strings;
    sop_test::SourceSop shapes{&strings, 7};
    sop_test::SourceSop paths{&strings, 8};
    buildShapes(*shapes.output());
    buildCurves(*paths.output());
    Chain node{1, TrackedString("chain1"), &strings, 0};
    // A failed ASSERT leaves only this function, so the loop in the calling test goes on with its
    // next case.
    ASSERT_TRUE(node.connect(0, &shapes, 0));
    ASSERT_TRUE(node.connect(1, &paths, 0));
    ASSERT_TRUE(sop_test::applyWrites(node, c.writes));
    ASSERT_EQ(sop_test::cookFailure(node), "no failure");
    // The bound is strict and keeps an empty or nearly empty output from passing on its digest
    // alone.
    EXPECT_GT(node.outputGeo(0)->pointCount(), minPoints);
    // Both sides are turned into hex text, so a mismatch prints the new digest in a form that can
    // be compared with the table.
    EXPECT_EQ(sop_test::hexDigest(sop_test::geometryDigest(*node.outputGeo(0))),
              sop_test::hexDigest(c.digest));
}

TEST(ChainDigest, OutputsStayBitForBit) {
    for (const ChainCase& c : chainCases()) {
        expectDigest(c, buildPieces, 10);
    }
}

// Uses the shapes with 21 connected pieces and seven interleaved classes, so the grouping and
// ordering of classes weighs more here than with three pieces.
TEST(ChainDigest, ManyPiecesStayBitForBit) {
    const ChainCase cases[] = {
        {"a class per piece", {}, 0x4371b3baf0586193},
        {"interleaved classes by attribute", {{"geoclassmethod", 0, 1}}, 0x6cccfce0cb8d39c4},
        {"random classes, scaled",
         {{"repeatpatterntype", 0, 2}, {"seed", 0, 5}, {"uniformscale", 0, 0.5}},
         0xb16ec67bc71cd251},
        {"random weighted by attribute",
         {{"repeatpatterntype", 0, 4}, {"weightattrib", 0, 0, "class"}},
         0x8b1e10c0b02d9aa5},
    };
    for (const ChainCase& c : cases) {
        expectDigest(c, buildManyPieces, 30);
    }
}

}  // namespace
}  // namespace zv
