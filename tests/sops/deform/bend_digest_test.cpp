/*
 * Guards the full result of the Bend node by comparing a digest of its output with a stored value,
 * one case per combination of features. buildInput makes a deterministic grid that carries the
 * attributes and groups the cases name, bendCases lists the parameter writes with their expected
 * digests, and the test builds, connects, writes, cooks and hashes in that order. The digests
 * belong to this exact input and these exact writes, so a change to either calls for new values in
 * the cases it touches.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/generators/grid.h"
#include "sops/deform/bend.h"
#include "sops/sop_digest.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::ParmWrite;
using Owner = geo::AttributeOwner;
using Storage = geo::Storage;

// One row of the table: the writes to apply to a fresh node and the digest its output must have.
// The label appears in the trace when the case fails.
struct BendCase {
    const char* label;
    // Each write names a parameter, a component and a number, with an optional text for string
    // parameters; {"goaldir", 2, 0.3} sets the z component.
    std::vector<ParmWrite> writes;
    // Connects the rest geometry: the input moved 0.1 along z.
    bool restInput;
    uint64_t digest;
};

// A 20 x 12 grid in the ZX plane over [-1, 1], lifted a little, with point
// "N", "v" and "rest", a vertex "N", the scale attributes of every stage, a
// point group "front" and a primitive group "strip".
void buildInput(geo::Detail& d) {
    geo::generators::GridShape shape;
    shape.rows = 20;
    shape.cols = 12;
    shape.size[0] = 2;
    shape.size[1] = 2;
    geo::generators::buildGrid(d, shape, nullptr);
    // This pointer and the ones below are held while more attributes are added, so the code relies
    // on an addition leaving existing attributes where they are.
    geo::Attribute* P = d.P();
    const double up[] = {0, 1, 0};
    d.addAttribute(Owner::Point, "N", Storage::Float, 3, geo::kTypeInfoNormal, up);
    d.addAttribute(Owner::Vertex, "N", Storage::Float, 3, geo::kTypeInfoNormal, up);
    geo::Attribute* v = d.addAttribute(Owner::Point, "v", Storage::Float, 3, geo::kTypeInfoVector, nullptr);
    geo::Attribute* rest =
        d.addAttribute(Owner::Point, "rest", Storage::Float, 3, geo::kTypeInfoNone, nullptr);
    const char* scales[] = {"bend_attrib", "twist_attrib", "taper_attrib", "squish_attrib",
                            "lengthscale_attrib"};
    // Five entries to match the names in scales; both loops over k use the same count.
    geo::Attribute* scale[5];
    for (int k = 0; k < 5; ++k) {
        scale[k] = d.addAttribute(Owner::Point, scales[k], Storage::Float, 1, 0, nullptr);
    }
    geo::ElementGroup* front = d.addGroup(Owner::Point, "front", false, false);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        const double t = static_cast<double>(p);
        // A ripple of at most 0.05 that differs from point to point: point 0 stays at 0 and point
        // 1 rises to about 0.032. It must come before the rest positions, which copy the finished
        // height.
        P->setFromDouble(p, 1, 0.05 * std::sin(0.7 * t));
        v->setFromDouble(p, 0, std::cos(t));
        v->setFromDouble(p, 2, 1);
        for (int c = 0; c < 3; ++c) {
            // The rest shape is the input shrunk to 0.9 about the origin, so bending by rest
            // differs from bending by position.
            rest->setFromDouble(p, c, P->getAsDouble(p, c) * 0.9);
        }
        for (int k = 0; k < 5; ++k) {
            // Values run from 0.5 to 1.0 in steps of 0.1. At point 4 the five attributes hold 0.9,
            // 1.0, 0.5, 0.6 and 0.7; five consecutive numbers have different remainders by 6, so
            // reading the wrong stage's attribute at a point gives a different scale.
            scale[k]->setFromDouble(p, 0, 0.5 + 0.1 * static_cast<double>((p + k) % 6));
        }
        // Takes part of the grid only, so the group cases mix moved and unmoved points. z is still
        // the generator's value, since only y was changed above.
        if (P->getAsDouble(p, 2) > 0.2) {
            front->add(p);
        }
    }
    geo::ElementGroup* strip = d.addGroup(Owner::Primitive, "strip", false, false);
    // Half open: primitives 30 to 89, sixty in all, so the grid must have at least 90.
    for (int64_t p = 30; p < 90; ++p) {
        strip->add(p);
    }
}

// Builds the table on the first call and returns the same one afterwards, so the reference stays
// valid for the loop in the test.
const std::vector<BendCase>& bendCases() {
    // Starts the region at z = -1 with length 2, which fits it to the grid.
    static const ParmWrite kRegion[] = {{"origin", 2, -1}, {"length", 0, 2}};
    // Takes the writes by value and puts the region in front, so a case's own writes come after it
    // in the list.
    const auto with = [](std::vector<ParmWrite> writes) {
        writes.insert(writes.begin(), std::begin(kRegion), std::end(kRegion));
        return writes;
    };
    // Menu parameters are written as numbers: "grouptype" 3 means points and 4 means primitives,
    // and "bendmode" 1 means a goal direction. A range such as "0-100" includes both ends, so it
    // selects 101 points.
    static const std::vector<BendCase> table = {
        {"bend", with({{"bend", 0, 90}}), false, 0xa39271aec4f287d5},
        {"bend, twist, taper, capture attribute",
         with({{"bend", 0, 120},
               {"enabletwist", 0, 1},
               {"twist", 0, 70},
               {"enabletaper", 0, 1},
               {"taper", 0, 1.6},
               {"squish", 0, 0.7},
               {"enableoutattrib", 0, 1}}),
         false, 0xf56126c3ff44ad5b},
        {"both directions, continuous twist, unlimited",
         with({{"bend", 0, 45},
               {"symmetricdeformation", 0, 1},
               {"limit_deformation", 0, 0},
               {"enabletwist", 0, 1},
               {"twist", 0, 90},
               {"continuoustwist", 0, 1}}),
         false, 0xe895ddd88bda5190},
        {"goal direction, length scale preserving volume",
         with({{"bendmode", 0, 1},
               {"goaldir", 0, 1},
               {"goaldir", 2, 0.3},
               {"enablelengthscale", 0, 1},
               {"lengthscale", 0, 1.4},
               {"preservevolume", 0, 1}}),
         false, 0x23d89cabd3696884},
        {"smooth taper along x with a ramp",
         with({{"bend", 0, 30},
               {"enabletaper", 0, 1},
               {"tapermode", 0, 1},
               {"taperaxes", 0, 1},
               {"taper", 0, 0.4},
               {"enableramp", 0, 1}}),
         false, 0xdde15b9beafd7189},
        {"every scale by attribute, masked",
         with({{"bend", 0, 60},
               {"bendscalemode_angle", 0, 1},
               {"enabletwist", 0, 1},
               {"twist", 0, 40},
               {"twistscalemode", 0, 1},
               {"enabletaper", 0, 1},
               {"taper", 0, 1.5},
               {"taperscalemode", 0, 1},
               {"squish", 0, 0.5},
               {"squishscalemode", 0, 1},
               {"enablelengthscale", 0, 1},
               {"lengthscale", 0, 0.8},
               {"lengthscalescalemode", 0, 1},
               {"maskmode", 0, 1},
               {"mask", 0, 0, "squish_attrib"}}),
         false, 0x361ab3dad9b095cf},
        {"custom up vector at an angle, capture direction",
         with({{"bend", 0, 80}, {"up", 0, 1}, {"up", 1, 1}, {"upangle", 0, 30}, {"dir", 0, 0.2}}), false,
         0x52142e95fc030a1f},
        {"x axis up", with({{"bend", 0, 80}, {"upvectorcontrol", 0, 0}}), false, 0xbff33eee7042d602},
        {"point group, normals recomputed, lengths free",
         with({{"bend", 0, 90}, {"group", 0, 0, "front"}, {"updateaffectednmls", 0, 1}, {"vlength", 0, 0}}),
         false, 0x6be3be6cbc5bd8f4},
        {"primitive group, only v transformed",
         with({{"bend", 0, 90}, {"group", 0, 0, "strip"}, {"grouptype", 0, 4}, {"attribs", 0, 0, "v"}}),
         false, 0x0613e6373f618648},
        {"point numbers", with({{"bend", 0, 90}, {"group", 0, 0, "0-100"}, {"grouptype", 0, 3}}), false,
         0x1421bb2cfad2043b},
        {"rest attribute",
         with({{"bend", 0, 90}, {"userest", 0, 1}, {"enabletwist", 0, 1}, {"twist", 0, 30}}), false,
         0x7864d60bbc5ebabb},
        {"rest geometry", with({{"bend", 0, 90}, {"userest", 0, 1}}), true, 0x20508e427b80b9f4},
        {"no attributes transformed", with({{"bend", 0, 90}, {"attribs", 0, 0, ""}}), false,
         0x207b9999bd65a87f},
        {"deformation off", with({{"bend", 0, 90}, {"dodeform", 0, 0}}), false, 0xa6b763c60eb4eb7a},
    };
    return table;
}

// New strings, sources and node for each case, so no parameter written by one case can reach the
// next.
TEST(BendDigest, OutputsStayBitForBit) {
    for (const BendCase& c : bendCases()) {
        SCOPED_TRACE(c.label);
        StringsTable strings;
        sop_test::SourceSop source{&strings, 9};
        sop_test::SourceSop rest{&strings, 10};
        buildInput(*source.output());
        // The rest source is built for each case but connected only where the row asks for it. The
        // "rest attribute" case leaves input 1 open so that the point attribute is used instead.
        buildInput(*rest.output());
        geo::Attribute* restP = rest.output()->P();
        for (int64_t p = 0; p < rest.output()->pointCount(); ++p) {
            // Moves the rest shape along the capture axis, so the same point falls 0.1 further
            // into the region than its input position does.
            restP->setFromDouble(p, 2, restP->getAsDouble(p, 2) + 0.1);
        }
        Bend node{11, TrackedString("bend1"), &strings, 0};
        ASSERT_TRUE(node.connect(0, &source, 0));
        if (c.restInput) {
            ASSERT_TRUE(node.connect(1, &rest, 0));
        }
        // Writes follow the connections and precede the cook, and a write that fails ends the test
        // before a meaningless digest is compared.
        ASSERT_TRUE(sop_test::applyWrites(node, c.writes));
        ASSERT_EQ(sop_test::cookFailure(node), "no failure");
        // Both sides go through hexDigest so that a mismatch prints in the form used in the table.
        EXPECT_EQ(sop_test::hexDigest(sop_test::geometryDigest(*node.outputGeo(0))),
                  sop_test::hexDigest(c.digest));
    }
}

}  // namespace
}  // namespace zv
