/*
 * Guards the fuse node against unintended changes by hashing its whole output for a table of
 * settings. Each row builds the same input and target geometry, sizes the multiparms, applies its
 * writes, cooks and compares the digest with the recorded one. A mismatch tells that something in
 * the output differs, not what. An edit to buildInput puts every digest in doubt, an edit to
 * buildTarget only those of rows that connect the second input.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "sops/cleanup/fuse.h"
#include "sops/sop_digest.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::ParmWrite;
using Owner = geo::AttributeOwner;
using Storage = geo::Storage;

// One row of the table. Rows are filled by position, so the field order must match them.
struct FuseCase {
    const char* label;
    // Each write gives a name, a component, a number and, for text parameters, a string:
    // "gridspacing" with component 1 sets the second spacing.
    std::vector<ParmWrite> writes;
    // Instances of the attribute and group multiparms, set before the writes.
    int attribInstances;
    // A row that writes "pointgroupnames2" needs at least 2 here, or that parameter does not
    // exist.
    int groupInstances;
    // Whether the target geometry is connected as second input; without it the points fuse among
    // themselves.
    bool target;
    uint64_t digest;
};

// Two 8 x 8 grids of quads 0.25 apart, the second starting where the first
// ends with its seam points a little off the first's; every point has "Cd",
// "weight", "pscale", "N", "id", "snap_to" and a "name" of two values;
// vertices have "uv"; groups "left" (points of the first grid), "seam"
// (points near x = 2) and the primitive group "top".
void buildInput(geo::Detail& d) {
    std::vector<std::array<double, 3>> points;
    std::vector<std::vector<int64_t>> quads;
    for (int grid = 0; grid < 2; ++grid) {
        // Point number where this grid starts: 0, then 81. The grids share no points, so the seam
        // is doubled until it is fused.
        const auto base = static_cast<int64_t>(points.size());
        for (int j = 0; j <= 8; ++j) {
            for (int i = 0; i <= 8; ++i) {
                // At most 0.01 in x and y. Together with the z wave, seam partners lie less than
                // 0.035 apart while grid neighbours are about 0.25 apart, so a tolerance of 0.05
                // reaches only the seam and 0.3 the neighbours as well.
                const double jitter = grid == 1 ? 0.01 * std::sin(1.3 * (i + 9 * j)) : 0.0;
                points.push_back({0.25 * (i + 8 * grid) + jitter, 0.25 * j - jitter, 0.02 * std::cos(i + j)});
            }
        }
        for (int j = 0; j < 8; ++j) {
            for (int i = 0; i < 8; ++i) {
                // Rows hold 9 points, so the first quad of the second grid is 81 82 91 90.
                const int64_t a = base + j * 9 + i;
                quads.push_back({a, a + 1, a + 10, a + 9});
            }
        }
    }
    sop_test::setPolylines(d, points, quads, true);
    geo::Attribute* cd = d.addAttribute(Owner::Point, "Cd", Storage::Float, 3, geo::kTypeInfoColor, nullptr);
    geo::Attribute* weight = d.addAttribute(Owner::Point, "weight", Storage::Float, 1, 0, nullptr);
    geo::Attribute* pscale = d.addAttribute(Owner::Point, "pscale", Storage::Float, 1, 0, nullptr);
    geo::Attribute* n = d.addAttribute(Owner::Point, "N", Storage::Float, 3, geo::kTypeInfoNormal, nullptr);
    geo::Attribute* id = d.addAttribute(Owner::Point, "id", Storage::Int, 1, 0, nullptr);
    geo::Attribute* snapTo = d.addAttribute(Owner::Point, "snap_to", Storage::Int, 1, 0, nullptr);
    geo::Attribute* name = d.addAttribute(Owner::Point, "name", Storage::String, 1, 0, nullptr);
    // String values are written as the numbers addString returns, which is what setFromDouble
    // stores further down.
    const double names[] = {static_cast<double>(name->addString("left")),
                            static_cast<double>(name->addString("right"))};
    geo::ElementGroup* left = d.addGroup(Owner::Point, "left", false, false);
    geo::ElementGroup* seam = d.addGroup(Owner::Point, "seam", false, false);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        const double t = static_cast<double>(p);
        // Wrapped into 0 to 1: point 10 gets 0.7 here and 0.1 in the next component.
        cd->setFromDouble(p, 0, std::fmod(0.37 * t, 1.0));
        cd->setFromDouble(p, 1, std::fmod(0.11 * t, 1.0));
        cd->setFromDouble(p, 2, 0.5);
        // Cycles from 0.25 to 4.25, so no point has zero weight.
        weight->setFromDouble(p, 0, 0.25 + static_cast<double>(p % 5));
        pscale->setFromDouble(p, 0, 0.01 + 0.05 * static_cast<double>(p % 3));
        n->setFromDouble(p, 2, 1);
        // Neighbouring numbers differ by 3 and the next but one by 6, so a match tolerance of 4
        // takes in the first and not the second.
        id->setFromDouble(p, 0, t * 3);
        // Every fourth point names one of the 162 points: 4 names 28, and 24 names 168 - 162 = 6.
        // Points 0 and 108 name themselves. The rest hold -1, which is no point number.
        snapTo->setFromDouble(p, 0, p % 4 == 0 ? static_cast<double>((p * 7) % 162) : -1);
        name->setFromDouble(p, 0, names[p % 7 == 0 ? 1 : 0]);
        if (p < 81) {
            left->add(p);
        }
        const double x = d.P()->getAsDouble(p, 0);
        // Catches the last column of the first grid and the jittered first column of the second,
        // 18 points; the next columns lie near 1.75 and 2.25.
        if (x > 1.9 && x < 2.1) {
            seam->add(p);
        }
    }
    geo::Attribute* uv =
        d.addAttribute(Owner::Vertex, "uv", Storage::Float, 3, geo::kTypeInfoTexture, nullptr);
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        uv->setFromDouble(v, 0, static_cast<double>(v % 4) / 4);
        uv->setFromDouble(v, 1, static_cast<double>(v % 9) / 9);
    }
    geo::ElementGroup* top = d.addGroup(Owner::Primitive, "top", false, false);
    // Each grid has 64 quads, so the range takes 24 from the first and 36 from the second.
    for (int64_t p = 40; p < 100; ++p) {
        top->add(p);
    }
}

// Target points along the seam and beyond, with their own "Cd" and "name".
void buildTarget(geo::Detail& d) {
    std::vector<std::array<double, 3>> points;
    for (int k = 0; k < 12; ++k) {
        // The first nine rise beside the seam, up to y = 1.99. The last three, from 2.24 on, lie
        // above both grids, more than 0.2 from any input point.
        points.push_back({1.98 + 0.003 * k, 0.25 * k - 0.01, 0});
    }
    // No quads are passed, so the target is made of loose points only.
    sop_test::setPolylines(d, points, {});
    geo::Attribute* cd = d.addAttribute(Owner::Point, "Cd", Storage::Float, 3, geo::kTypeInfoColor, nullptr);
    geo::Attribute* name = d.addAttribute(Owner::Point, "name", Storage::String, 1, 0, nullptr);
    const double right = name->addString("right");
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        cd->setFromDouble(p, 0, 1);
        cd->setFromDouble(p, 1, static_cast<double>(p) / 12);
        name->setFromDouble(p, 0, right);
    }
}

// Rows list only what departs from the node's defaults, so a changed default can move many digests
// at once. Two rows share 0x88a7b5d79f798b13: picking the closest point gives the same result at a
// reach of 1.2 as without a limit, because each point has a neighbour well inside 1.2. Without
// "algorithm" set to 1 the same two reaches give different digests.
const std::vector<FuseCase>& fuseCases() {
    static const std::vector<FuseCase> table = {
        {"near points, seam", {{"tol3d", 0, 0.05}}, 0, 0, false, 0x87908977fc87bbd6},
        {"near points, neighbours fuse", {{"tol3d", 0, 0.3}}, 0, 0, false, 0x4f5960640e499f3a},
        {"closest, kept fused points and degenerates",
         {{"tol3d", 0, 0.3}, {"algorithm", 0, 1}, {"keepconsolidatedpoints", 0, 1}, {"deldegen", 0, 0}},
         0,
         0,
         false,
         0x89b4ad223d1c9c87},
        {"unused points removed, no normals",
         {{"tol3d", 0, 0.3}, {"delunusedpoints", 0, 1}, {"deldegenpoints", 0, 0}, {"recomputenml", 0, 0}},
         0,
         0,
         false,
         0x17b98b1caecdf77a},
        {"median positions, radius, snapped group and attribute",
         {{"tol3d", 0, 0.05},
          {"positionsnapmethod", 0, 6},
          {"useradiusattrib", 0, 1},
          {"createsnappedgroup", 0, 1},
          {"createsnappedattrib", 0, 1}},
         0,
         0,
         false,
         0xe05e2f837c8d2597},
        {"weighted positions, match and mismatch names",
         {{"tol3d", 0, 0.3}, {"positionsnapmethod", 0, 10}, {"usematchattrib", 0, 1}, {"matchtype", 0, 1}},
         0,
         0,
         false,
         0xcc09f3f591cc1069},
        {"match on id within a tolerance",
         {{"tol3d", 0, 0.3}, {"usematchattrib", 0, 1}, {"matchattrib", 0, 0, "id"}, {"matchtol", 0, 4}},
         0,
         0,
         false,
         0xdfdd9d9dd8ece4aa},
        {"query and target groups, modified target",
         {{"tol3d", 0, 0.3},
          {"querygroup", 0, 0, "left"},
          {"usetargetgroup", 0, 1},
          {"targetgroup", 0, 0, "seam"},
          {"modifyboth", 0, 1}},
         0,
         0,
         false,
         0x4c4b550c5d8adef9},
        {"target group without modification",
         {{"tol3d", 0, 0.3}, {"usetargetgroup", 0, 1}, {"targetgroup", 0, 0, "seam"}},
         0,
         0,
         false,
         0x5fc54dcab12afdfa},
        {"attributes and groups merged",
         {{"tol3d", 0, 0.3},
          {"attribsnapmethod1", 0, 2},
          {"pointattribnames1", 0, 0, "Cd"},
          {"attribsnapmethod2", 0, 11},
          {"pointattribnames2", 0, 0, "id pscale"},
          {"attribsnapmethod3", 0, 3},
          {"pointattribnames3", 0, 0, "name"},
          {"grouppropagation1", 0, 2},
          {"pointgroupnames1", 0, 0, "left"},
          {"grouppropagation2", 0, 3},
          {"pointgroupnames2", 0, 0, "seam"}},
         3,
         2,
         false,
         0x980bcf8c89b1fdc9},
        {"grid spacing rounded up",
         {{"snaptype", 0, 1}, {"gridspacing", 0, 0.3}, {"gridspacing", 1, 0.2}, {"gridround", 0, 2}},
         0,
         0,
         false,
         0xaef9417d642c5eb9},
        {"grid lines within a tolerance, snapped group",
         {{"snaptype", 0, 1},
          {"gridtype", 0, 1},
          {"gridlines", 0, 3},
          {"gridoffset", 1, 0.5},
          {"gridtol", 0, 0.05},
          {"createsnappedgroup", 0, 1},
          {"attribsnapmethod1", 0, 1},
          {"pointattribnames1", 0, 0, "weight"}},
         1,
         0,
         false,
         0x34d53f0330b66c37},
        {"power of two grid rounded down, not fused",
         {{"snaptype", 0, 1}, {"gridtype", 0, 2}, {"gridround", 0, 1}, {"consolidatesnappedpoints", 0, 0}},
         0,
         0,
         false,
         0xa7f5d11a132807a3},
        {"specified points",
         {{"snaptype", 0, 2}, {"createsnappedattrib", 0, 1}, {"positionsnapmethod", 0, 2}},
         0,
         0,
         false,
         0xa444d31dac4fa6a5},
        {"specified points, modified target group",
         {{"snaptype", 0, 2}, {"usetargetgroup", 0, 1}, {"targetgroup", 0, 0, "left"}, {"modifyboth", 0, 1}},
         0,
         0,
         false,
         0xa595c98468e244ad},
        {"dozens of points within reach, picked by walking",
         {{"tol3d", 0, 1.2}},
         0,
         0,
         false,
         0x45769e7e5f3923f0},
        {"closest within a wide reach",
         {{"tol3d", 0, 1.2}, {"algorithm", 0, 1}},
         0,
         0,
         false,
         0x88a7b5d79f798b13},
        {"unlimited reach in one geometry", {{"usetol3d", 0, 0}}, 0, 0, false, 0x58a3b866c57b6c5f},
        {"unlimited reach in one geometry, closest",
         {{"usetol3d", 0, 0}, {"algorithm", 0, 1}},
         0,
         0,
         false,
         0x88a7b5d79f798b13},
        {"second input within a wide reach, closest",
         {{"tol3d", 0, 1.2}, {"algorithm", 0, 1}},
         0,
         0,
         true,
         0x9038b77b7980e292},
        {"second input, lowest target",
         {{"tol3d", 0, 0.05},
          {"createsnappedattrib", 0, 1},
          {"attribsnapmethod1", 0, 9},
          {"pointattribnames1", 0, 0, "Cd name"}},
         1,
         0,
         true,
         0x0e70dd97b1816ef7},
        {"second input, closest, unlimited distance",
         {{"usetol3d", 0, 0},
          {"algorithm", 0, 1},
          {"querygroup", 0, 0, "seam"},
          {"createsnappedgroup", 0, 1}},
         0,
         0,
         true,
         0xf427b82547c0554d},
    };
    return table;
}

// Looks up the position of a multiparm by name, since setInstanceCount takes an index. The first
// match ends the search, and a name that is not in the list is a fatal failure.
void setInstances(Fuse& node, const char* name, int count) {
    const params::ParmsList& list = node.parms();
    for (int32_t i = 0; i < list.count(); ++i) {
        if (list.parmAt(i)->name == name) {
            // Being in a helper, this assertion ends only the helper; the calling test continues.
            ASSERT_TRUE(node.parms().setInstanceCount(i, count));
            return;
        }
    }
    FAIL() << name;
}

// Everything is built anew for each row, so no cached state or parameter passes between rows. A
// wrong digest lets the remaining rows run, while a failed assertion in this body ends the whole
// test.
TEST(FuseDigest, OutputsStayBitForBit) {
    for (const FuseCase& c : fuseCases()) {
        SCOPED_TRACE(c.label);
        // Outlives the sources and the node below, which are given its address.
        StringsTable strings;
        sop_test::SourceSop source{&strings, 9};
        sop_test::SourceSop target{&strings, 10};
        buildInput(*source.output());
        buildTarget(*target.output());
        Fuse node{11, TrackedString("fuse1"), &strings, 0};
        ASSERT_TRUE(node.connect(0, &source, 0));
        if (c.target) {
            ASSERT_TRUE(node.connect(1, &target, 0));
        }
        // Has to come before the writes: the row that merges attributes writes
        // "pointattribnames3", which exists only once there are three instances.
        setInstances(node, "numpointattribs", c.attribInstances);
        setInstances(node, "numgroups", c.groupInstances);
        ASSERT_TRUE(sop_test::applyWrites(node, c.writes));
        // Runs the cook itself. Stopping here on a failure keeps the digest from being taken of an
        // unfinished output.
        ASSERT_EQ(sop_test::cookFailure(node), "no failure");
        // Both sides are turned into hex, so a failure prints the new value in the notation of the
        // table.
        EXPECT_EQ(sop_test::hexDigest(sop_test::geometryDigest(*node.outputGeo(0))),
                  sop_test::hexDigest(c.digest));
    }
}

}  // namespace
}  // namespace zv
