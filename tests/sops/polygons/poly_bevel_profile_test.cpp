#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/strings_table.h"
#include "sops/polygons/poly_bevel.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::setParm;

// Every edge of the unit cube bevelled round at offset 0.2, with a second
// input for profile curves.
class PolyBevelProfileTest : public testing::Test {
protected:
    PolyBevelProfileTest() {
        sop_test::setUnitCube(*source.output());
        bevel.connect(0, &source, 0);
        bevel.connect(1, &curve, 0);
        setParm(bevel, "offset", 0, 0.2);
        setParm(bevel, "divisions", 0, 4);
    }

    const geo::Detail& cook() {
        EXPECT_EQ(cookFailure(bevel), "no failure");
        return *bevel.outputGeo(0);
    }

    // Fills plain with the output of the same bevel without a profile.
    void cookWithoutProfile() {
        const int64_t source = bevel.findParm("profilesource")->evalNumeric(0);
        setParm(bevel, "profilesource", 0, 0);
        plain = cook();
        setParm(bevel, "profilesource", 0, static_cast<double>(source));
    }

    StringsTable strings;
    sop_test::SourceSop source{&strings};
    sop_test::SourceSop curve{&strings};
    PolyBevel bevel{1, TrackedString("polybevel1"), &strings, 0};
    geo::Detail plain{&strings};
};

// The default ramp is flat at the neutral height: the fillets stay round.
TEST_F(PolyBevelProfileTest, TheDefaultRampKeepsTheRoundFillets) {
    setParm(bevel, "profilesource", 0, 1);
    cookWithoutProfile();
    for (const int sampling : {0, 1}) {
        setParm(bevel, "profilesampling", 0, sampling);
        sop_test::expectSameGeometry(cook(), plain, 1e-6);
    }
}

TEST_F(PolyBevelProfileTest, ChamfersAndPointBevelsBuildNoProfile) {
    setParm(bevel, "profilescale", 0, 1);
    setParm(bevel, "profileramp1value", 0, 1);
    for (const auto& [shape, groupType] : {std::array<int, 2>{3, 0}, {4, 1}}) {
        setParm(bevel, "filletshape", 0, shape);
        setParm(bevel, "grouptype", 0, groupType);
        setParm(bevel, "profilesource", 0, 1);
        cookWithoutProfile();
        sop_test::expectSameGeometry(cook(), plain, 0);
    }
}

// Control-point sampling of a ramp of three keys gives two segments whatever
// "divisions" asks for (the size check counts the segments), so the
// bevel has the size of one of two divisions; a raised middle key pushes
// the fillets outwards.
TEST_F(PolyBevelProfileTest, ControlPointsSetTheDivisions) {
    setParm(bevel, "profilesource", 0, 1);
    int32_t ramp = 0;
    while (ramp < bevel.parms().count() && bevel.parms().parmAt(ramp)->name != "profileramp") {
        ++ramp;
    }
    ASSERT_TRUE(bevel.parms().setInstanceCount(ramp, 3));
    const double keys[3][2] = {{0, 0.5}, {0.5, 1}, {1, 0.5}};
    const char* pos[] = {"profileramp1pos", "profileramp2pos", "profileramp3pos"};
    const char* value[] = {"profileramp1value", "profileramp2value", "profileramp3value"};
    for (int k = 0; k < 3; ++k) {
        setParm(bevel, pos[k], 0, keys[k][0]);
        setParm(bevel, value[k], 0, keys[k][1]);
    }
    setParm(bevel, "profilesampling", 0, 2);
    setParm(bevel, "symmetrizeprofile", 0, 0);
    setParm(bevel, "divisions", 0, 2000000000);
    const double shapedVolume = sop_test::enclosedVolume(cook());
    const int64_t shapedPoints = cook().pointCount();
    EXPECT_TRUE(sop_test::isClosedOrientedSurface(cook()));
    setParm(bevel, "divisions", 0, 2);
    cookWithoutProfile();
    EXPECT_EQ(shapedPoints, plain.pointCount());
    EXPECT_GT(shapedVolume, sop_test::enclosedVolume(plain) + 1e-3);
}

// The height runs toward the side the curve bulges to, so a bump raises
// the fillets whichever way it points.
TEST_F(PolyBevelProfileTest, ACurveOnTheSecondInputShapesTheFillets) {
    setParm(bevel, "profilesource", 0, 2);
    cookWithoutProfile();
    sop_test::setPolylines(*curve.output(), {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {{0, 1, 2}}, true);
    sop_test::expectSameGeometry(cook(), plain, 0);
    sop_test::setPolylines(*curve.output(), {{0, 0, 0}, {1, -1, 0}, {2, 0, 0}}, {{0, 1, 2}}, false);
    geo::Detail shaped(&strings);
    shaped = cook();
    EXPECT_EQ(shaped.pointCount(), plain.pointCount());
    EXPECT_TRUE(sop_test::isClosedOrientedSurface(shaped));
    EXPECT_GT(sop_test::enclosedVolume(shaped), sop_test::enclosedVolume(plain) + 1e-3);
    sop_test::setPolylines(*curve.output(), {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {{0, 1, 2}}, false);
    sop_test::expectSameGeometry(cook(), shaped, 1e-6);
    curve.setHasGeometry(false);
    sop_test::expectSameGeometry(cook(), plain, 0);
}

// One edge of a strip folded by 90 degrees, bevelled with a lopsided
// profile: the fillets at its two ends follow the profile the same way
// round, so the cross-section at y = 0 is the one at y = 1.
TEST_F(PolyBevelProfileTest, AnAsymmetricProfileRunsOneWayAlongAnEdge) {
    sop_test::setPolylines(*source.output(),
                           {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}},
                           {{0, 1, 4, 3}, {1, 2, 5, 4}}, true);
    setParm(bevel, "grouptype", 0, 2);
    sop_test::setText(bevel, "group", "p1-4");
    setParm(bevel, "offset", 0, 0.3);
    setParm(bevel, "divisions", 0, 6);
    setParm(bevel, "profilesource", 0, 1);
    setParm(bevel, "symmetrizeprofile", 0, 0);
    int32_t ramp = 0;
    while (ramp < bevel.parms().count() && bevel.parms().parmAt(ramp)->name != "profileramp") {
        ++ramp;
    }
    ASSERT_TRUE(bevel.parms().setInstanceCount(ramp, 3));
    const double keys[3][2] = {{0, 0.5}, {0.3, 1}, {1, 0.5}};
    const char* pos[] = {"profileramp1pos", "profileramp2pos", "profileramp3pos"};
    const char* value[] = {"profileramp1value", "profileramp2value", "profileramp3value"};
    for (int k = 0; k < 3; ++k) {
        setParm(bevel, pos[k], 0, keys[k][0]);
        setParm(bevel, value[k], 0, keys[k][1]);
    }
    const geo::Detail& d = cook();
    std::vector<std::array<double, 2>> ends[2];
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        const math::Vec3<float> at = sop_test::position(d, p);
        if (at.x > 0.6 && at.z < 0.4) {
            ends[at.y < 0.5 ? 0 : 1].push_back({at.x, at.z});
        }
    }
    ASSERT_EQ(ends[0].size(), ends[1].size());
    ASSERT_GE(ends[0].size(), 5u);
    for (auto& end : ends) {
        std::sort(end.begin(), end.end());
    }
    for (size_t i = 0; i < ends[0].size(); ++i) {
        EXPECT_NEAR(ends[0][i][0], ends[1][i][0], 1e-6) << i;
        EXPECT_NEAR(ends[0][i][1], ends[1][i][1], 1e-6) << i;
    }
    // The profile is lopsided: mirrored across the fillet it differs.
    std::vector<std::array<double, 2>> mirrored;
    for (const auto& q : ends[0]) {
        mirrored.push_back({1 - q[1], 1 - q[0]});
    }
    std::sort(mirrored.begin(), mirrored.end());
    double apart = 0;
    for (size_t i = 0; i < mirrored.size(); ++i) {
        apart = std::max(
            apart, std::fabs(mirrored[i][0] - ends[0][i][0]) + std::fabs(mirrored[i][1] - ends[0][i][1]));
    }
    EXPECT_GT(apart, 1e-3);
}

}  // namespace
}  // namespace zv
