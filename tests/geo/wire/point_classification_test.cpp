/*
 * Checks what the wire graph step derives for each point: its kind, radius, division count and
 * joint offset. A test lays out polylines in a WireRig, fills in settings or point attributes,
 * calls graph() and reads the per-point arrays from rig.s. Settings have to be in place before
 * graph(), since the results are computed there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "geo/wire/wire_rig.h"

namespace zv::geo::wire {
namespace {

using test::WireRig;

// A centre point 0 with edges to points 1, 2 and 3.
void threeEdges(WireRig& rig, const std::array<double, 3>& a, const std::array<double, 3>& b,
                const std::array<double, 3>& c) {
    // Three separate two-point polylines share point 0, so it has three edges and the others have
    // one.
    rig.polylines({{0, 0, 0}, a, b, c}, {{0, 1}, {0, 2}, {0, 3}});
}

struct KindCase {
    const char* name;
    int32_t smoothing;
    int32_t maxValence;
    // Smooth attribute value at every point, NaN for none.
    double smoothValue;
    // MaxValenceTwo changes only the centre, whose three edges exceed 2; with a maximum of 0 the
    // single edge of an end exceeds it too.
    std::vector<uint8_t> kinds;  // centre, then the three ends
};

class WirePointKinds : public testing::TestWithParam<KindCase> {};

TEST_P(WirePointKinds, FollowValenceSmoothingAndMaxValence) {
    const KindCase& c = GetParam();
    WireRig rig;
    rig.settings.smoothing = c.smoothing;
    rig.settings.maxValence = c.maxValence;
    threeEdges(rig, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    // NaN marks a case without the attribute, so a NaN attribute value needs its own test below.
    // When present, the attribute overrides the setting: 0.4 rounds to off although smoothing is
    // 1.
    if (!std::isnan(c.smoothValue)) {
        rig.settings.smooth = rig.pointValues("smooth", std::vector<double>(4, c.smoothValue));
    }
    rig.graph();
    EXPECT_EQ(std::vector<uint8_t>(rig.s.pointKind.begin(), rig.s.pointKind.end()), c.kinds);
}

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Cases, WirePointKinds,
                         testing::Values(KindCase{"Smooth", 1, 25, kNone, {4, 2, 2, 2}},
                                         KindCase{"SmoothOff", 0, 25, kNone, {1, 1, 1, 1}},
                                         KindCase{"MaxValenceTwo", 1, 2, kNone, {1, 2, 2, 2}},
                                         KindCase{"MaxValenceZero", 1, 0, kNone, {1, 1, 1, 1}},
                                         KindCase{"AttributeRoundsToOff", 1, 25, 0.4, {1, 1, 1, 1}},
                                         KindCase{"AttributeRoundsToOn", 0, 25, 0.6, {4, 2, 2, 2}}),
                         [](const auto& info) { return info.param.name; });

// The same layout gives a smooth joint in WireJointOffsets, where no attribute is set.
TEST(WirePointKinds, NanSmoothValueTurnsSmoothingOff) {
    WireRig rig;
    threeEdges(rig, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    rig.settings.smooth = rig.pointValues("smooth", std::vector<double>(4, std::nan("")));
    rig.graph();
    EXPECT_EQ(rig.s.pointKind[0], kHardJoint);
}

// Point 2 belongs to no polyline, so its scale of 4 is not applied and the radius stays 0.1, while
// point 1 gets 0.1 * 3.
TEST(WirePointKinds, UnusedPointKeepsTheSettings) {
    WireRig rig;
    rig.polylines({{0, 0, 0}, {1, 0, 0}, {5, 5, 5}}, {{0, 1}});
    rig.settings.divisionCount = 6;
    rig.settings.scale = rig.pointValues("pscale", {2, 3, 4});
    rig.graph();
    EXPECT_EQ(rig.s.pointKind[2], kUnused);
    EXPECT_EQ(rig.s.pointRadius[2], 0.1);
    EXPECT_EQ(rig.s.pointDivisions[2], 6);
    EXPECT_DOUBLE_EQ(rig.s.pointRadius[1], 0.3);
}

struct DivisionCase {
    double value;
    int32_t divisions;
};

class WireDivisions : public testing::TestWithParam<DivisionCase> {};

// The value is rounded, then held between 3 and the largest int32: 2.4 rounds to 2 and is raised
// to 3, 4.5 rounds up to 5, NaN gives 3 and 1e12 the maximum.
TEST_P(WireDivisions, AttributeRoundsAndHasAMinimum) {
    WireRig rig;
    rig.polylines({{0, 0, 0}, {1, 0, 0}}, {{0, 1}});
    rig.settings.divisions = rig.pointValues("div", {GetParam().value, 4});
    rig.graph();
    EXPECT_EQ(rig.s.pointDivisions[0], GetParam().divisions);
}

INSTANTIATE_TEST_SUITE_P(Values, WireDivisions,
                         testing::Values(DivisionCase{2.4, 3}, DivisionCase{4.5, 5}, DivisionCase{-7, 3},
                                         DivisionCase{std::nan(""), 3}, DivisionCase{1e12, 2147483647}));

struct OffsetCase {
    const char* name;
    std::array<double, 3> a, b, c;
    double offset;
};

class WireJointOffsets : public testing::TestWithParam<OffsetCase> {};

// The expected offsets fit a radius of 0.1: at 120 degrees 1.05 * 0.1 / tan(60) = 0.0606218. The
// other two are 0.45 of the shortest edge, 0.45 * 0.01 = 0.0045 and 0.45 * 1.
TEST_P(WireJointOffsets, StopWhereNeighbouringTubesPart) {
    const OffsetCase& c = GetParam();
    WireRig rig;
    threeEdges(rig, c.a, c.b, c.c);
    rig.graph();
    ASSERT_EQ(rig.s.pointKind[0], kSmoothJoint);
    // The expected values have at most seven decimals, so the tolerance is half a unit of the last
    // one.
    EXPECT_NEAR(rig.s.jointOffset[0], c.offset, 5e-8);
    EXPECT_EQ(rig.s.jointOffset[1], 0.0);
}

const double kSin120 = std::sqrt(3.0) / 2;

INSTANTIATE_TEST_SUITE_P(
    Cases, WireJointOffsets,
    testing::Values(OffsetCase{"At120Degrees", {1, 0, 0}, {-0.5, kSin120, 0}, {-0.5, -kSin120, 0}, 0.0606218},
                    OffsetCase{"ShortEdge", {0.01, 0, 0}, {0, 1, 0}, {-1, 0, 0}, 0.0045},
                    OffsetCase{"SameDirection", {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, 0.45}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zv::geo::wire
