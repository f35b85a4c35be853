/*
 * Pins the output of Skin to recorded digests over a table of settings. Each row builds two
 * families of wavy polylines that cross each other, connects the second only where asked, applies
 * its writes, cooks and hashes the output. Sources, node and string table are new for each row, so
 * the rows are independent.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "sops/sop_digest.h"
#include "sops/sop_test_support.h"
#include "sops/surfaces/skin.h"

namespace zv {
namespace {

using sop_test::ParmWrite;
using Owner = geo::AttributeOwner;

struct SkinCase {
    const char* label;
    // Connects the second family to input 1. Left false, the node sees input 0 alone, and a V
    // family can then only come from it through "vprims".
    bool second;
    bool normals;
    std::vector<ParmWrite> writes;
    uint64_t digest;
};

// count wavy polylines of length points each, polyline i at depth i (along
// z for the U family, x for the V family), with a float point attribute.
void buildFamily(geo::Detail& d, int count, int length, bool across, const char* attribute) {
    std::vector<std::array<double, 3>> points;
    std::vector<std::vector<int64_t>> curves;
    for (int i = 0; i < count; ++i) {
        std::vector<int64_t> curve;
        for (int k = 0; k < length; ++k) {
            curve.push_back(static_cast<int64_t>(points.size()));
            // Both parameters run from 0 to 3 inclusive, in steps of 0.5 for 7 points, for
            // example. Length and count must be at least 2, or the division is 0 / 0.
            const double a = static_cast<double>(k) / (length - 1) * 3;
            const double b = static_cast<double>(i) / (count - 1) * 3;
            const double y = 0.3 * std::sin(a + b);
            // Swapping a and b turns the family by a quarter while the height still depends on x +
            // z alone. The V curves thus follow the same wave, 0.05 above the U curves, and the
            // two families never quite meet.
            points.push_back(across ? std::array<double, 3>{b, y + 0.05, a} : std::array<double, 3>{a, y, b});
        }
        curves.push_back(curve);
    }
    sop_test::setPolylines(d, points, curves);
    geo::Attribute* a = d.addAttribute(Owner::Point, attribute, geo::Storage::Float, 1, 0, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        a->setFromDouble(p, 0, 0.1 * static_cast<double>(p));
    }
    // The group's name differs between the families, as the attribute's does, so the output shows
    // which input each came from.
    geo::ElementGroup* g = d.addGroup(Owner::Primitive, across ? "vside" : "uside", false, false);
    g->add(0);
}

void addNormals(geo::Detail& d) {
    geo::Attribute* n =
        d.addAttribute(Owner::Point, "N", geo::Storage::Float, 3, geo::kTypeInfoNormal, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        // Only the y component is written, so the normals point straight up.
        n->setFromDouble(p, 1, 1);
    }
}

const std::vector<SkinCase>& skinCases() {
    // The row with every third polyline expects the same digest as "one family": of five
    // polylines, number 2 would have no partner at distance 3, so all of them form one set, just
    // as with the defaults.
    static const std::vector<SkinCase> table = {
        {"one family", false, false, {}, 0x52ed8575ed2fc2d7},
        {"one family kept", false, false, {{"prim", 0, 1}, {"surftype", 0, 2}}, 0xe016dcb2b74572b9},
        {"two families", true, false, {}, 0x5b0f91e582a8bf83},
        {"two families kept", true, false, {{"prim", 0, 1}}, 0x3ff5be5c5b5417db},
        {"two families kept, normals on input 0",
         true,
         true,
         {{"prim", 0, 1}, {"surftype", 0, 5}},
         0x0bbd683e23d1eab3},
        {"two families from one input kept",
         false,
         false,
         {{"vprims", 0, 0, "3-4"}, {"uprims", 0, 0, "0-2"}, {"prim", 0, 1}},
         0x83ce1cb3370d2255},
        {"groups of two as rows and columns",
         false,
         false,
         {{"skinops", 0, 1}, {"inc", 0, 2}, {"surftype", 0, 2}},
         0x82c3308d65ae728f},
        {"every second as triangles",
         false,
         false,
         {{"skinops", 0, 2}, {"inc", 0, 2}, {"surftype", 0, 3}},
         0x2fe11d3a38be3407},
        {"every third falls back to one set",
         false,
         false,
         {{"skinops", 0, 2}, {"inc", 0, 3}},
         0x52ed8575ed2fc2d7},
        {"wrapped", false, false, {{"closev", 0, 1}, {"surftype", 0, 6}}, 0x8ff94fbfa41da78d},
    };
    return table;
}

TEST(SkinDigest, OutputsStayBitForBit) {
    for (const SkinCase& c : skinCases()) {
        SCOPED_TRACE(c.label);
        StringsTable strings;
        sop_test::SourceSop u{&strings, 7};
        sop_test::SourceSop v{&strings, 8};
        buildFamily(*u.output(), 5, 7, false, "mass");
        // Built for every row, even where it stays unconnected. Its 4 polylines of 6 points differ
        // from the 5 of 7 on input 0, so mixing up the two directions changes the counts.
        buildFamily(*v.output(), 4, 6, true, "heat");
        if (c.normals) {
            addNormals(*u.output());
        }
        Skin node{1, TrackedString("skin1"), &strings, 0};
        ASSERT_TRUE(node.connect(0, &u, 0));
        if (c.second) {
            ASSERT_TRUE(node.connect(1, &v, 0));
        }
        ASSERT_TRUE(sop_test::applyWrites(node, c.writes));
        ASSERT_EQ(sop_test::cookFailure(node), "no failure");
        // Input 0 holds 5 polylines, so an output that merely passes them through fails here.
        EXPECT_GT(node.outputGeo(0)->primitiveCount(), 5);
        EXPECT_EQ(sop_test::hexDigest(sop_test::geometryDigest(*node.outputGeo(0))),
                  sop_test::hexDigest(c.digest));
    }
}

}  // namespace
}  // namespace zv
