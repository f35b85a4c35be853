/*
 * Guards the numeric output of the Measure node by cooking one fixed torus under many parameter
 * sets and comparing a digest of each result with a stored constant. The digest helper receives
 * the table and the input builder, so the rows differ only in the parameters they write. The
 * stored constants belong to this exact geometry, its attributes and its group, so a change to the
 * input builder calls for new digests even when the node itself is untouched.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "sops/bumpy_torus.h"
#include "sops/measure/measure.h"
#include "sops/sop_digest_table.h"

namespace zv::measure_digest {
namespace {

using sop_test::DigestCase;
using Owner = geo::AttributeOwner;

// The bumpy 16 x 10 torus with a primitive "class" of three values and the
// point group "some".
void buildInput(geo::Detail& d) {
    sop_test::buildBumpyTorus(d, {16, 10, 0.08, 0.7, 0.17}, 0);
    geo::Attribute* cls = d.addAttribute(Owner::Primitive, "class", geo::Storage::Int, 1, 0, nullptr);
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        // Out of every seven primitives in a row, 0 to 2 get class 0, 3 and 4 get class 1, and 5
        // and 6 get class 2, so the pieces differ in size and each consists of scattered runs, not
        // one block. Primitive 10 gives 10 % 7 = 3, hence class 1.
        cls->setFromDouble(p, 0, static_cast<double>(p % 7 < 3 ? 0 : (p % 7 < 5 ? 1 : 2)));
    }
    geo::ElementGroup* some = d.addGroup(Owner::Point, "some", false, false);
    for (int64_t p = 0; p < d.pointCount(); p += 3) {
        some->add(p);
    }
}

// A write gives the parameter name, the component, the number and, for string parameters, the
// text, so {"measure", 0, 4} puts 4 into component 0. Parameters a row leaves out are not
// mentioned in its label either.
const std::vector<DigestCase>& measureCases() {
    static const std::vector<DigestCase> table = {
        {"area of each primitive", {}, 0x0afae47656e54513},
        {"perimeter per piece",
         {{"measure", 0, 0}, {"integrationdomain", 0, 1}, {"pieceattrib", 0, 0, "class"}},
         0x2687c6515fba0f14},
        {"volume throughout with a total",
         {{"measure", 0, 2}, {"integrationdomain", 0, 2}, {"usetotalattrib", 0, 1}},
         0x484a9dc143534b7b},
        {"centroids of points", {{"grouptype", 0, 0}, {"measure", 0, 3}}, 0xc4744ba55fb0e284},
        {"gaussian curvature of points",
         {{"grouptype", 0, 0}, {"measure", 0, 4}, {"curvaturetype", 0, 0}},
         0x48c7a0baff301dd4},
        {"mean curvature of primitives", {{"measure", 0, 4}, {"curvaturetype", 0, 1}}, 0xbc79997351771eb2},
        {"principal directions of points",
         {{"grouptype", 0, 0}, {"measure", 0, 4}, {"curvaturetype", 0, 2}, {"principalreportas", 0, 1}},
         0xea146f5f3ce2a37b},
        {"larger absolute principal vectors",
         {{"measure", 0, 4},
          {"curvaturetype", 0, 2},
          {"principaltype", 0, 1},
          {"principalsign", 0, 1},
          {"principalreportas", 0, 2}},
         0xa814d468cd71d720},
        {"curvedness per piece",
         {{"measure", 0, 4},
          {"curvaturetype", 0, 3},
          {"integrationdomain", 0, 1},
          {"pieceattrib", 0, 0, "class"}},
         0xa5522d290d5c2f3f},
        {"gradient of a colour component on points",
         {{"grouptype", 0, 0}, {"measure", 0, 5}, {"srcattrib", 0, 0, "Cd"}, {"srccomp", 0, 0}},
         0x942cef93bc360c36},
        {"laplacian of the colour on points",
         {{"grouptype", 0, 0}, {"measure", 0, 6}, {"srcattrib", 0, 0, "Cd"}, {"srccomp", 0, 3}},
         0xbf0e0d3724f2e84b},
        {"tangent boundary integral of the colour",
         {{"measure", 0, 7}, {"srcattrib", 0, 0, "Cd"}, {"srccomp", 0, 3}, {"integrationmode", 0, 1}},
         0x96926648e3b306cf},
        {"normal surface integral on points throughout",
         {{"grouptype", 0, 0},
          {"measure", 0, 8},
          {"srcattrib", 0, 0, "Cd"},
          {"srccomp", 0, 3},
          {"integrationmode", 0, 2},
          {"integrationdomain", 0, 2}},
         0x59c0f588a8e15fe1},
        {"a group of points, range group and bake",
         {{"group", 0, 0, "some"},
          {"grouptype", 0, 0},
          {"measure", 0, 1},
          {"userangegroup", 0, 1},
          {"rangegroup", 0, 0, "inrange"},
          {"bakeintooutput", 0, 1},
          {"useremaprange", 0, 1}},
         0xcc549218d6035da1},
    };
    return table;
}

TEST(MeasureDigest, OutputsStayBitForBit) {
    sop_test::expectDigests<Measure>(measureCases(), buildInput, 12, "measure1");
}

}  // namespace
}  // namespace zv::measure_digest
