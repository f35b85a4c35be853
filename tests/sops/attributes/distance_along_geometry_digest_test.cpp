/*
 * Cooks the DistanceAlongGeometry node over one fixed input and compares a digest of the output
 * geometry with a stored one, so that a change in the results shows even where it is tiny. A table
 * supplies the parameter writes and the digest; the test builds the input, applies the writes,
 * cooks and compares, in that order. A deliberate change to the node's results, or to buildInput,
 * calls for new digests in the table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/generators/grid.h"
#include "sops/attributes/distance_along_geometry.h"
#include "sops/sop_digest.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::ParmWrite;
using Owner = geo::AttributeOwner;

struct DistanceCase {
    const char* label;
    std::vector<ParmWrite> writes;
    uint64_t digest;
};

// A bumpy 40 x 30 grid with an existing float "mask" and a point group.
void buildInput(geo::Detail& d) {
    geo::generators::GridShape shape;
    shape.rows = 40;
    shape.cols = 30;
    shape.size[0] = 4;
    shape.size[1] = 3;
    geo::generators::buildGrid(d, shape, nullptr);
    geo::Attribute* P = d.P();
    geo::Attribute* mask = d.addAttribute(Owner::Point, "mask", geo::Storage::Float, 1, 0, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        // The sine moves y by at most 0.2, so distances over the surface differ from those on a
        // flat grid.
        P->setFromDouble(p, 1, 0.2 * std::sin(0.3 * static_cast<double>(p)));
        mask->setFromDouble(p, 0, 0.5);
    }
    geo::ElementGroup* half = d.addGroup(Owner::Point, "half", false, false);
    for (int64_t p = 0; p < d.pointCount() / 2; ++p) {
        half->add(p);
    }
}

const std::vector<DistanceCase>& distanceAlongGeometryCases() {
    // A row names only the parameters it changes, so a changed default can alter its output too.
    static const std::vector<DistanceCase> table = {
        {"edges from two starts", {{"startpts", 0, 0, "0 777"}, {"distmetric", 0, 0}}, 0x719f7f23d73fe05f},
        {"surface with mask",
         {{"startpts", 0, 0, "5"}, {"enableoutmask", 0, 1}, {"rad", 0, 1.5}},
         0x6e512e8c846831ac},
        {"surface within a group, mask by maximum",
         {{"startpts", 0, 0, "600"},
          {"group", 0, 0, "half"},
          {"enableoutmask", 0, 1},
          {"radiusfrom", 0, 1},
          {"remap2value", 0, 0.3}},
         0x46b8ab0ba308e5b4},
        {"heat",
         {{"startpts", 0, 0, "100-110"},
          {"distmetric", 0, 2},
          {"enableoutmask", 0, 1},
          {"outattrib", 0, 0, "d"}},
         0x8253f7f42aa6cd07},
        {"heat within a group",
         {{"startpts", 0, 0, "20"}, {"distmetric", 0, 2}, {"group", 0, 0, "half"}},
         0x2d19c3ce3a7832f1},
        {"no start points, mask only",
         {{"enableoutattrib", 0, 0}, {"enableoutmask", 0, 1}, {"outmask", 0, 0, "m2"}},
         0x705cd7b41f701c32},
    };
    return table;
}

TEST(DistanceAlongGeometryDigest, OutputsStayBitForBit) {
    for (const DistanceCase& c : distanceAlongGeometryCases()) {
        SCOPED_TRACE(c.label);
        // Each row gets its own string table, source and node, so no parameter of one row reaches
        // the next.
        StringsTable strings;
        sop_test::SourceSop source{&strings};
        buildInput(*source.output());
        DistanceAlongGeometry node{1, TrackedString("distancealonggeometry1"), &strings, 0};
        ASSERT_TRUE(node.connect(0, &source, 0));
        ASSERT_TRUE(sop_test::applyWrites(node, c.writes));
        ASSERT_EQ(sop_test::cookFailure(node), "no failure");
        // Both sides go through hexDigest so that a mismatch prints in a form that can be set
        // beside the table.
        EXPECT_EQ(sop_test::hexDigest(sop_test::geometryDigest(*node.outputGeo(0))),
                  sop_test::hexDigest(c.digest));
    }
}

}  // namespace
}  // namespace zv
