/*
 * Pins the output of the Ray node to recorded 64-bit digests. Each table row lists parameter
 * writes and a digest; the test builds a grid above a torus, applies the writes to a new node,
 * cooks it and compares the digest of the resulting geometry. A mismatch says that something
 * changed, not what or where. Because the input geometry feeds the result, editing the two
 * builders can invalidate recorded values just as a change in the node can.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/generators/grid.h"
#include "geo/generators/torus.h"
#include "sops/deform/ray.h"
#include "sops/sop_digest.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::ParmWrite;
using Owner = geo::AttributeOwner;
using Storage = geo::Storage;

// A row names only what differs from the node's defaults, so a changed default can alter a digest
// too.
struct RayCase {
    const char* label;
    // Parameter name, component and number, with a text as fourth entry for string parameters:
    // {"dir", 1, -1} sets the y of dir to -1.
    std::vector<ParmWrite> writes;
    // The input carries a point "N" pointing down.
    bool normals;
    // Recorded from a cook, not derived by hand; it belongs to exactly this combination of inputs
    // and writes.
    uint64_t digest;
};

// A 14 x 14 grid of quads 1.5 above the origin in the ZX plane with a point
// vector "aim", the point group "inner" and the primitive group "corner";
// with normals a point "N" pointing down.
void buildInput(geo::Detail& d, bool normals) {
    geo::generators::GridShape shape;
    shape.rows = 14;
    shape.cols = 14;
    shape.size[0] = 3;
    shape.size[1] = 3;
    shape.t[1] = 1.5;
    geo::generators::buildGrid(d, shape, nullptr);
    if (normals) {
        // Passed as the attribute's default value, which gives the vector to the points without a
        // loop.
        const double down[] = {0, -1, 0};
        d.addAttribute(Owner::Point, "N", Storage::Float, 3, geo::kTypeInfoNormal, down);
    }
    geo::Attribute* aim =
        d.addAttribute(Owner::Point, "aim", Storage::Float, 3, geo::kTypeInfoVector, nullptr);
    geo::ElementGroup* inner = d.addGroup(Owner::Point, "inner", false, false);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        const double t = static_cast<double>(p);
        // The direction leans a different way from point to point but keeps y at -1, towards the
        // torus. It is not unit length: point 0 has (0, -1, 0.2).
        aim->setFromDouble(p, 0, 0.3 * std::sin(t));
        aim->setFromDouble(p, 1, -1);
        aim->setFromDouble(p, 2, 0.2 * std::cos(0.5 * t));
        // p % 14 is the place within a run of 14 points, so places 4 to 9 are taken: 6 * 14 = 84
        // of the 196 points.
        if (p % 14 > 3 && p % 14 < 10) {
            inner->add(p);
        }
    }
    geo::ElementGroup* corner = d.addGroup(Owner::Primitive, "corner", false, false);
    // 14 points a side make 13 * 13 = 169 quads, so the fixed 40 stays in range; a smaller grid
    // would need a smaller number here.
    for (int64_t p = 0; p < 40; ++p) {
        corner->add(p);
    }
}

// A 20 x 12 torus with a point "temp", a vertex "uv", a primitive "Cd", a
// detail "level", the primitive group "half" and the point group "odd".
void buildCollision(geo::Detail& d) {
    geo::generators::TorusShape shape;
    shape.rows = 20;
    shape.cols = 12;
    geo::generators::TorusBuilder().build(d, shape, nullptr);
    geo::Attribute* temp = d.addAttribute(Owner::Point, "temp", Storage::Float, 1, 0, nullptr);
    geo::ElementGroup* odd = d.addGroup(Owner::Point, "odd", false, false);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        // Unique to each point: point 3 holds 1.5. An import from the wrong point therefore
        // changes the digest.
        temp->setFromDouble(p, 0, static_cast<double>(p) * 0.5);
        if (p % 2 == 1) {
            odd->add(p);
        }
    }
    geo::Attribute* uv =
        d.addAttribute(Owner::Vertex, "uv", Storage::Float, 3, geo::kTypeInfoTexture, nullptr);
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        // The periods 4 and 7 have no common factor, so a pair repeats only after 28 vertices.
        // Vertex 5 gets (0.25, 5/7), and the third component keeps its default.
        uv->setFromDouble(v, 0, static_cast<double>(v % 4) / 4);
        uv->setFromDouble(v, 1, static_cast<double>(v % 7) / 7);
    }
    geo::Attribute* cd =
        d.addAttribute(Owner::Primitive, "Cd", Storage::Float, 3, geo::kTypeInfoColor, nullptr);
    geo::ElementGroup* half = d.addGroup(Owner::Primitive, "half", false, false);
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        // Only the first component varies, through 0, 0.2, 0.4, 0.6 and 0.8.
        cd->setFromDouble(p, 0, static_cast<double>(p % 5) / 5);
        // Integer division: with an odd count the group would hold the smaller part.
        if (p < d.primitiveCount() / 2) {
            half->add(p);
        }
    }
    // A detail attribute has a single element, so the default value is all the data it needs; the
    // number is passed as a double although the storage is Int.
    const double level = 3;
    d.addAttribute(Owner::Detail, "level", Storage::Int, 1, 0, &level);
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<RayCase>& rayCases() {
    // As the labels tell, method 0 is minimum distance, while rows that leave it out project. A
    // dirmethod of 0 takes the vector dir and 2 the attribute in dirattrib; reverserays 1 turns
    // the ray round and 2 shoots both ways.
    static const std::vector<RayCase> table = {
        {"project along normals", {}, true, 0xf2e2d5ac030ceac8},
        {"project along computed normals, outputs",
         {{"putnml", 0, 1},
          {"putdist", 0, 1},
          {"newgrp", 0, 1},
          {"useprimnumattrib", 0, 1},
          {"useprimuvwattrib", 0, 1}},
         false,
         0x5438e71858495f66},
        {"hit normals replace N, scale and lift",
         {{"putnml", 0, 1}, {"scale", 0, 0.5}, {"lift", 0, 0.1}, {"putdist", 0, 1}},
         true,
         0xa63ac1a0076a6a89},
        {"minimum distance",
         {{"method", 0, 0}, {"putdist", 0, 1}, {"useprimuvwattrib", 0, 1}},
         true,
         0x6417c8e0068ef0e9},
        {"minimum distance within a bound, not moved",
         {{"method", 0, 0},
          {"maxraydistcheck", 0, 1},
          {"maxraydist", 0, 1.2},
          {"dotrans", 0, 0},
          {"newgrp", 0, 1}},
         true,
         0x1b5091d0f9dfcfcf},
        {"project within a bound",
         {{"maxraydistcheck", 0, 1}, {"maxraydist", 0, 1.3}, {"putdist", 0, 1}},
         true,
         0xcdf891a0697d6f8b},
        {"project with a negative bound",
         {{"maxraydistcheck", 0, 1}, {"maxraydist", 0, -1}, {"putdist", 0, 1}, {"newgrp", 0, 1}},
         true,
         0x8117fd906f8ad121},
        {"vector, both ways, within a bound",
         {{"dirmethod", 0, 0},
          {"dir", 1, -1},
          {"reverserays", 0, 2},
          {"maxraydistcheck", 0, 1},
          {"maxraydist", 0, 1.3},
          {"putdist", 0, 1}},
         false,
         0x43f4191fd608e08e},
        {"vector, reversed",
         {{"dirmethod", 0, 0}, {"dir", 1, 1}, {"reverserays", 0, 1}, {"putdist", 0, 1}},
         false,
         0x29a648de9070f8cd},
        {"vector, both ways, farthest",
         {{"dirmethod", 0, 0},
          {"dir", 1, -1},
          {"dir", 0, 0.1},
          {"reverserays", 0, 2},
          {"bidirectionalresult", 0, 1}},
         false,
         0x85a618888265e303},
        {"attribute, farthest surface, bias",
         {{"dirmethod", 0, 2},
          {"dirattrib", 0, 0, "aim"},
          {"lookfar", 0, 1},
          {"bias", 0, 0.2},
          {"useprimnumattrib", 0, 1}},
         true,
         0x9a6741f4583fd540},
        {"jittered samples, median",
         {{"sample", 0, 5}, {"jitter", 0, 0.2}, {"seed", 0, 3}, {"combinetype", 0, 1}, {"putdist", 0, 1}},
         true,
         0xfc2424aa0f462f64},
        {"jittered samples, shortest and longest",
         {{"sample", 0, 3}, {"jitter", 0, 0.1}, {"combinetype", 0, 3}, {"useprimuvwattrib", 0, 1}},
         true,
         0xc1f282231f6bcc1d},
        {"imported attributes and groups",
         {{"getptattribs", 0, 1},
          {"vertexattribnames", 0, 0, "uv"},
          {"primitiveattribnames", 0, 0, "Cd"},
          {"detailattribnames", 0, 0, "*"},
          {"gethitgroups", 0, 1},
          {"primitivegroupnames", 0, 0, "half"}},
         true,
         0xbe14305537ea3cb0},
        {"point group, collision group",
         {{"entity", 0, 1},
          {"group", 0, 0, "inner"},
          {"collision", 0, 0, "half"},
          {"newgrp", 0, 1},
          {"hitgrp", 0, 0, "inner"}},
         true,
         0x6debf0cb9066dc24},
        {"primitive group", {{"group", 0, 0, "corner"}, {"putdist", 0, 1}}, true, 0x734f849c0a02ac40},
        {"outputs named over existing attributes",
         {{"useprimnumattrib", 0, 1},
          {"primnumattrib", 0, 0, "aim"},
          {"useprimuvwattrib", 0, 1},
          {"primuvwattrib", 0, 0, "N"},
          {"putdist", 0, 1}},
         true,
         0xeaa45ca927f76577},
    };
    return table;
}

TEST(RayDigest, OutputsStayBitForBit) {
    for (const RayCase& c : rayCases()) {
        SCOPED_TRACE(c.label);
        // Strings, sources and node are made anew for every row, so no digest depends on the order
        // of the table or on an earlier cook.
        StringsTable strings;
        sop_test::SourceSop points{&strings, 7};
        sop_test::SourceSop collision{&strings, 8};
        buildInput(*points.output(), c.normals);
        buildCollision(*collision.output());
        Ray node{1, TrackedString("ray1"), &strings, 0};
        ASSERT_TRUE(node.connect(0, &points, 0));
        ASSERT_TRUE(node.connect(1, &collision, 0));
        // A write that fails ends the test here; otherwise the digest of a different setup would
        // be compared. The digest check below is an EXPECT, so one changed row does not hide the
        // rows after it.
        ASSERT_TRUE(sop_test::applyWrites(node, c.writes));
        ASSERT_EQ(sop_test::cookFailure(node), "no failure");
        // Both sides go through hexDigest, so a failure prints the new value in a form that can be
        // held against the table.
        EXPECT_EQ(sop_test::hexDigest(sop_test::geometryDigest(*node.outputGeo(0))),
                  sop_test::hexDigest(c.digest));
    }
}

}  // namespace
}  // namespace zv
