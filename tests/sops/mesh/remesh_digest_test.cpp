/*
 * Pins the remesh node's output to recorded 64-bit digests. Each table row names parameter writes
 * and the digest they must lead to; the test builds fresh torus inputs, connects them, applies the
 * writes, cooks, and compares the digests as hex text. The input builder and the table belong
 * together: a change to the torus, its id or its group calls for new digests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "sops/bumpy_torus.h"
#include "sops/mesh/remesh.h"
#include "sops/sop_digest.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::ParmWrite;
using Owner = geo::AttributeOwner;

struct RemeshCase {
    const char* label;
    std::vector<ParmWrite> writes;
    // Connects the second input as well; without it the reference torus is built but stays
    // unconnected.
    bool reference;
    uint64_t digest;
};

// The bumpy 20 x 12 torus with a primitive "id" and the primitive group
// "band"; bump shifts the bumps.
void buildTorus(geo::Detail& d, double bump) {
    sop_test::buildBumpyTorus(d, {20, 12, 0.06, 0.9, 0.23}, bump);
    geo::Attribute* id = d.addAttribute(Owner::Primitive, "id", geo::Storage::Int, 1, 0, nullptr);
    geo::ElementGroup* band = d.addGroup(Owner::Primitive, "band", false, false);
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        // Primitive 5 gets id 15, so apart from 0 an id never equals its primitive's number. The
        // group below holds primitives 24 to 149, 126 in all.
        id->setFromDouble(p, 0, static_cast<double>(p * 3));
        if (p >= 24 && p < 150) {
            band->add(p);
        }
    }
}

const std::vector<RemeshCase>& remeshCases() {
    // A write holds a parameter name, an index, a number and, for text parameters such as the
    // group, a string after a number of 0.
    static const std::vector<RemeshCase> table = {
        {"uniform", {{"targetsize", 0, 0.15}}, false, 0xb776e10661170479},
        {"more rounds, smoother",
         {{"targetsize", 0, 0.2}, {"iterations", 0, 4}, {"smoothing", 0, 0.6}},
         false,
         0xf445f30fbb2877ac},
        {"without smoothing, hard uv seams",
         {{"targetsize", 0, 0.15}, {"smoothing", 0, 0}, {"hardenuvseams", 0, 1}},
         false,
         0xa7ab11d0162f70fb},
        {"adaptive with outputs",
         {{"sizing", 0, 1},
          {"density", 0, 3},
          {"useoutmeshsizeattrib", 0, 1},
          {"useoutmeshqualityattrib", 0, 1},
          {"useouthardedgesgroup", 0, 1}},
         false,
         0xae7374ea9a679979},
        {"a group, with a reference",
         {{"targetsize", 0, 0.12}, {"group", 0, 0, "band"}},
         true,
         0x36fe51e90ff85288},
        {"input points only", {{"inputptsonly", 0, 1}}, false, 0x9e20532a31c5df0f},
    };
    return table;
}

TEST(RemeshDigest, OutputsStayBitForBit) {
    for (const RemeshCase& c : remeshCases()) {
        SCOPED_TRACE(c.label);
        StringsTable strings;
        sop_test::SourceSop source{&strings, 7};
        sop_test::SourceSop reference{&strings, 8};
        buildTorus(*source.output(), 0);
        buildTorus(*reference.output(), 1.5);
        Remesh node{1, TrackedString("remesh1"), &strings, 0};
        ASSERT_TRUE(node.connect(0, &source, 0));
        // Rows without a reference pass on the first operand, so connect is not even called for
        // them.
        ASSERT_TRUE(!c.reference || node.connect(1, &reference, 0));
        ASSERT_TRUE(sop_test::applyWrites(node, c.writes));
        ASSERT_EQ(sop_test::cookFailure(node), "no failure");
        EXPECT_GT(node.outputGeo(0)->primitiveCount(), 0);
        EXPECT_EQ(sop_test::hexDigest(sop_test::geometryDigest(*node.outputGeo(0))),
                  sop_test::hexDigest(c.digest));
    }
}

}  // namespace
}  // namespace zv
