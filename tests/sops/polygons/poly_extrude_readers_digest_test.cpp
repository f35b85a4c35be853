// Every output bit of PolyExtrude on inputs that take its shortcuts (one
// face, faces of their own points, closed pieces, one large piece of every
// face, several pieces, faces beside another primitive), pinned by digest
// for each setting that reads what a shortcut leaves out or computes its
// own way: the centres, the pass that turns and moves the front, the
// clusters' numbering, loops and axes.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "core/strings_table.h"
#include "poly_extrude_shapes.h"
#include "sops/polygons/poly_extrude.h"
#include "sops/sop_test_support.h"
#include "support/detail_digest.h"

namespace zv::polyextrude_test {
namespace {

using Parms = std::vector<std::pair<const char*, double>>;

enum Extra { kNothing, kTexture, kLocalCentre, kLocalTwist, kSpine };

struct Row {
    const char* what;
    Parms parms;
    Extra extra;
    uint64_t digest;
};

// A local centre on every point and a twist scale of 0 or 1 on every
// primitive, so that some pieces turn and some do not.
void addLocals(geo::Detail& d, Extra extra) {
    if (extra == kLocalCentre) {
        geo::Attribute* c =
            d.addAttribute(geo::AttributeOwner::Point, "localctr", geo::Storage::Float, 3, 0, nullptr);
        for (int64_t p = 0; p < d.pointCount(); ++p) {
            for (int k = 0; k < 3; ++k) {
                c->setFromDouble(p, k, 0.25 * k + 0.01 * static_cast<double>(p));
            }
        }
    } else if (extra == kLocalTwist) {
        geo::Attribute* t =
            d.addAttribute(geo::AttributeOwner::Primitive, "twistscale", geo::Storage::Float, 1, 0, nullptr);
        for (int64_t p = 0; p < d.primitiveCount(); ++p) {
            t->setFromDouble(p, 0, p % 2 == 0 ? 1 : 0);
        }
    }
}

uint64_t cookDigest(const Shape& shape, const Row& row) {
    StringsTable strings;
    sop_test::SourceSop source(&strings);
    sop_test::SourceSop spine(&strings, 10);
    PolyExtrude node(11, TrackedString("polyextrude1"), &strings, 0);
    EXPECT_TRUE(node.connect(0, &source, 0));
    shape.set(*source.output());
    if (row.extra == kTexture) {
        addTextureCoordinates(*source.output());
    }
    addLocals(*source.output(), row.extra);
    if (row.extra == kSpine) {
        sop_test::setPolylines(*spine.output(), {{0, 0, 0}, {0.2, 0.5, 0}, {0.1, 1.0, 0.3}, {0.4, 1.6, 0.2}},
                               {{0, 1, 2, 3}});
        EXPECT_TRUE(node.connect(1, &spine, 0));
        sop_test::setParm(node, "spinetype", 0, 2);
        sop_test::setParm(node, "divs", 0, 4);
    }
    sop_test::setParm(node, "dist", 0, 1);
    for (const auto& [name, value] : row.parms) {
        sop_test::setParm(node, name, 0, value);
    }
    if (row.extra == kLocalCentre) {
        sop_test::setParm(node, "uselocalctrattrib", 0, 1);
        sop_test::setParm(node, "twist", 0, 20);
    }
    if (row.extra == kLocalTwist) {
        sop_test::setParm(node, "uselocaltwistattrib", 0, 1);
        sop_test::setParm(node, "twist", 0, 40);
        sop_test::setParm(node, "splittype", 0, 0);
    }
    EXPECT_EQ(sop_test::cookFailure(node), "no failure") << shape.name;
    return test::digestOf(*node.outputGeo(0));
}

TEST(PolyExtrudeReadersDigest, ShortcutInputsStayBitForBit) {
    const Row rows[] = {
        // The lone piece's numbering, boundary and loops, read by the sides.
        {"plain", {}, kNothing, 12798473441040908507ull},
        // The front's centre, read by the end thickness alone.
        {"thickness scale 2", {{"thicknessscale", 2}}, kNothing, 4208196205174134694ull},
        {"thickness ramp 0.5 at the front",
         {{"thicknessramp2value", 0.5}},
         kNothing,
         12454933672416605230ull},
        {"thickness scale 2 at distance 0",
         {{"dist", 0}, {"thicknessscale", 2}},
         kNothing,
         16582641742113164079ull},
        // The front's centre, the pass that turns and moves the front and the
        // lone piece's axis.
        {"twist", {{"twist", 30}}, kNothing, 968348734757629717ull},
        {"local front transform",
         {{"xformfront", 1}, {"translate", 0.3}, {"rotate", 20}, {"scale", 1.2}},
         kNothing,
         4165108222382390382ull},
        {"global front transform",
         {{"xformfront", 1}, {"xformspace", 1}, {"translate", 0.3}, {"rotate", 20}},
         kNothing,
         16545563104300499022ull},
        // Both centres and the axis, read by the rings.
        {"three divisions", {{"divs", 3}}, kNothing, 3994846670836294384ull},
        {"twist ramp over three divisions",
         {{"divs", 3}, {"twistramp2value", 0.8}},
         kNothing,
         14654918845581359548ull},
        {"linear interpolation of a twist",
         {{"divs", 2}, {"twist", 30}, {"interpolation", 0}},
         kNothing,
         159521640969536578ull},
        // Both centres and the loops, read by the side texture coordinates.
        {"side texture coordinates", {}, kTexture, 7295795102155483418ull},
        // The centre that takes the front's place, and pieces that turn or not.
        {"local centre", {}, kLocalCentre, 15924709914883033289ull},
        {"local twist scale", {}, kLocalTwist, 16178759102248335661ull},
        // The lone piece's numbering and boundary, read by the directions,
        // the back faces, the groups and the normals.
        {"point normals", {{"extrusionmode", 1}}, kNothing, 5586613894822748596ull},
        {"inset", {{"inset", 0.05}}, kNothing, 6180285698360961189ull},
        {"faces alone", {{"splittype", 0}}, kNothing, 16066160351273929535ull},
        {"back and groups",
         {{"outputback", 1},
          {"outputfrontgrp", 1},
          {"outputbackgrp", 1},
          {"outputsidegrp", 1},
          {"outputfrontseamgrp", 1},
          {"outputbackseamgrp", 1}},
         kNothing,
         10174548455810395366ull},
        {"vertex normals", {{"addvertexnomrals", 1}}, kNothing, 12133749107195375938ull},
        // Both centres and the axis, read by the spine.
        {"spine from the second input", {}, kSpine, 4451390038479561743ull},
    };
    for (const Row& row : rows) {
        uint64_t digest = 0xcbf29ce484222325ull;
        for (const Shape& shape : kShortcutShapes) {
            const uint64_t d = cookDigest(shape, row);
            for (int i = 0; i < 8; ++i) {
                digest = (digest ^ ((d >> (8 * i)) & 0xff)) * 0x100000001b3ull;
            }
        }
        EXPECT_EQ(digest, row.digest) << row.what;
    }
}

}  // namespace
}  // namespace zv::polyextrude_test
