/*
 * Pins the output of Revolve to recorded digests over a table of parameter settings. Each row gets
 * a fresh string table, source and node, so no state passes from one row to the next. The row's
 * writes go on top of the node's defaults, the node cooks, and the digest of the resulting
 * geometry is compared with the recorded one. A mismatch is reported under the row's label.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "sops/sop_digest.h"
#include "sops/sop_test_support.h"
#include "sops/surfaces/revolve.h"

namespace zv {
namespace {

using sop_test::ParmWrite;

struct RevolveCase {
    const char* label;
    // Each write gives a parameter name, a component and a value, with text as a fourth item for a
    // string parameter: {"angle", 1, 200} sets the second angle. An empty list cooks the defaults.
    std::vector<ParmWrite> writes;
    uint64_t digest;
};

// An open profile of four points and a closed triangle beside the axis, with
// a point attribute.
void buildInput(geo::Detail& d) {
    sop_test::setPolylines(d,
                           {{1, 0, 0},
                            {1.5, 0.5, 0.2},
                            {1.2, 1, 0},
                            {0.8, 1.4, -0.1},
                            {2, 0, 0},
                            {2.5, 0.3, 0},
                            {2.2, 0.8, 0.1}},
                           {{0, 1, 2, 3}, {4, 5, 6}});
    // Primitive 1 takes the 3 vertices from vertex 4 on, right behind the four of the open
    // profile; the last argument closes it.
    d.setPrimitive(1, 4, 3, true);
    geo::Attribute* a =
        d.addAttribute(geo::AttributeOwner::Point, "mass", geo::Storage::Float, 1, 0, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        // Runs from 0 to 1.5 over the seven points, in steps that a float holds exactly.
        a->setFromDouble(p, 0, 0.25 * static_cast<double>(p));
    }
}

const std::vector<RevolveCase>& cases() {
    static const std::vector<RevolveCase> table = {
        {"closed", {}, 0x923a7bd9d252edf0},
        {"closed, slanted axis off the origin",
         {{"dir", 0, 0.3},
          {"dir", 1, 1},
          {"dir", 2, -0.2},
          {"origin", 0, 0.5},
          {"origin", 2, -1},
          {"divs", 0, 7}},
         0xc26cf378915c52a3},
        {"closed, two divisions", {{"divs", 0, 2}}, 0xdfdc76f3f96fbd72},
        {"open arc",
         {{"type", 0, 1}, {"angle", 0, 30}, {"angle", 1, 200}, {"divs", 0, 5}},
         0x524c5483a80d6c73},
        {"closed arc with caps and group",
         {{"type", 0, 2}, {"angle", 1, 120}, {"cap", 0, 1}, {"addendcapsgroup", 0, 1}},
         0x59f7006beb9ca42f},
        {"stretched around turns",
         {{"stretcharoundturns", 0, 1}, {"divs", 0, 4}, {"maxstretcharoundturns", 0, 1.2}},
         0x4d0414df786ecc67},
        {"stretched open arc",
         {{"type", 0, 1}, {"stretcharoundturns", 0, 1}, {"angle", 1, 90}},
         0xcf9490e5492801d9},
        {"zero axis", {{"dir", 1, 0}}, 0x5aab64cca05c70da},
        {"rows, unrolled, unswapped",
         {{"surftype", 0, 1},
          {"unrollclosedrowcol", 0, 1},
          {"swaprowcol", 0, 0},
          {"reversecrosssections", 0, 1}},
         0xe3eb18b4c983a1bb},
        {"uv options",
         {{"lengthweighteduvs", 0, 0},
          {"flipu", 0, 0},
          {"uvscale", 0, 2},
          {"uvscale", 1, 0.5},
          {"normalizev", 0, 1}},
         0x01ca5a5c7f418ffc},
        {"one profile by group", {{"group", 0, 0, "1"}, {"computeuvs", 0, 0}}, 0xb9cf78604f9acd33},
    };
    return table;
}

TEST(RevolveDigest, OutputsStayBitForBit) {
    for (const RevolveCase& c : cases()) {
        SCOPED_TRACE(c.label);
        // Declared ahead of the source and the node, which are given its address, so that it is
        // destroyed after them.
        StringsTable strings;
        sop_test::SourceSop source{&strings};
        buildInput(*source.output());
        Revolve node{1, TrackedString("revolve1"), &strings, 0};
        ASSERT_TRUE(node.connect(0, &source, 0));
        ASSERT_TRUE(sop_test::applyWrites(node, c.writes));
        ASSERT_EQ(sop_test::cookFailure(node), "no failure");
        // The open profile alone has 4 points, so an empty or barely filled output fails here with
        // a clearer message than a digest mismatch.
        EXPECT_GT(node.outputGeo(0)->pointCount(), 4);
        EXPECT_EQ(sop_test::hexDigest(sop_test::geometryDigest(*node.outputGeo(0))),
                  sop_test::hexDigest(c.digest));
    }
}

}  // namespace
}  // namespace zv
