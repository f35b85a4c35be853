/*
 * Cooks a fresh PointsFromVolume node for each row of a parameter table, on a stretched cube, and
 * compares a digest of the output geometry with a recorded 64-bit value. The rows combine the
 * sparse and dense methods with scattering, relaxing, oversampling, jitter, dithering and
 * inversion, so a change in one of these paths shows up under its label.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "sops/points/points_from_volume.h"
#include "sops/sop_digest.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::ParmWrite;

struct VolumeCase {
    const char* label;
    // Applied in order to a new node, so a parameter that a row does not name keeps its default
    // value.
    std::vector<ParmWrite> writes;
    uint64_t digest;
};

const std::vector<VolumeCase>& pointsFromVolumeCases() {
    static const std::vector<VolumeCase> table = {
        {"sparse", {{"particlesep", 0, 0.2}}, 0xdcfe835dea1bc541},
        {"dense with scale and group",
         {{"pointmethod", 0, 0},
          {"particlesep", 0, 0.25},
          {"addscale", 0, 1},
          {"newg", 0, 1},
          {"outputgroup", 0, 0, "fill"}},
         0x6a4392b0cbda8df4},
        {"sparse with a scattered shell",
         {{"particlesep", 0, 0.25}, {"doscatter", 0, 1}, {"scatter", 0, 0.5}, {"jitterseed", 0, 3}},
         0x377a3502f7e21035},
        {"sparse shell at an isovalue, relaxed",
         {{"particlesep", 0, 0.3},
          {"doscatter", 0, 1},
          {"iso", 0, -0.05},
          {"relaxpoints", 0, 1},
          {"relaxiterations", 0, 3}},
         0xdf29e2286d34dd65},
        {"dense shell, inverted",
         {{"pointmethod", 0, 0}, {"particlesep", 0, 0.3}, {"doscatter", 0, 1}, {"invert", 0, 1}},
         0xc9198ccc45ab03fe},
        {"dense shell with group",
         {{"pointmethod", 0, 0},
          {"particlesep", 0, 0.3},
          {"doscatter", 0, 1},
          {"newg", 0, 1},
          {"outputgroup", 0, 0, "g"}},
         0xf3d5143a50ad83cf},
        {"sparse, oversampled, jittered and dithered",
         {{"particlesep", 0, 0.2},
          {"dooversampling", 0, 1},
          {"oversampling", 0, 3.5},
          {"jitterscale", 0, 0.8},
          {"jitterseed", 0, 2},
          {"dodither", 0, 1}},
         0x405ca5c0d1792672},
        {"sparse tetrahedral, above a minimum isovalue",
         {{"particlesep", 0, 0.25}, {"inittype", 0, 1}, {"dominiso", 0, 1}, {"miniso", 0, -0.1}},
         0xde8b89b1b772273d},
        {"dense tetrahedral, oversampled and jittered, inside by the triangles",
         {{"pointmethod", 0, 0},
          {"particlesep", 0, 0.25},
          {"dooversampling", 0, 1},
          {"oversampling", 0, 2.5},
          {"inittype", 0, 1},
          {"converttofog", 0, 0},
          {"jitterscale", 0, 0.5}},
         0x60dcf2eca7d334de},
    };
    return table;
}

TEST(PointsFromVolumeDigest, OutputsStayBitForBit) {
    for (const VolumeCase& c : pointsFromVolumeCases()) {
        SCOPED_TRACE(c.label);
        // Source and node are rebuilt for each row, so no buffer or point from an earlier row can
        // affect the digest.
        StringsTable strings;
        sop_test::SourceSop source{&strings, 7};
        sop_test::setUnitCube(*source.output());
        geo::Detail& in = *source.output();
        for (int64_t p = 0; p < in.pointCount(); ++p) {
            // Maps x from 0..1 to 0.1..1.4, which makes the shape longer in x than in y and z and
            // moves it off the origin.
            in.P()->setFromDouble(p, 0, in.P()->getAsDouble(p, 0) * 1.3 + 0.1);
        }
        PointsFromVolume node{1, TrackedString("pointsfromvolume1"), &strings, 0};
        ASSERT_TRUE(node.connect(0, &source, 0));
        // Failed writes and cooks end the test at once, before a digest is taken of geometry that
        // does not belong to the row.
        ASSERT_TRUE(sop_test::applyWrites(node, c.writes));
        ASSERT_EQ(sop_test::cookFailure(node), "no failure");
        // Keeps a row from passing on an output with hardly any points.
        EXPECT_GT(node.outputGeo(0)->pointCount(), 5);
        // Compared as hex text, so a mismatch prints both digests in the form used for the table.
        EXPECT_EQ(sop_test::hexDigest(sop_test::geometryDigest(*node.outputGeo(0))),
                  sop_test::hexDigest(c.digest));
    }
}

}  // namespace
}  // namespace zv
