#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "sops/sop_test_support.h"
#include "sops/surfaces/poly_wire.h"

namespace zv {
namespace {

using sop_test::position;
using sop_test::primPoints;
using sop_test::setParm;

class PolyWireTubesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(wire.connect(0, &source, 0)); }

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *wire.outputGeo(0); }
    void polylines(const std::vector<std::array<double, 3>>& points,
                   const std::vector<std::vector<int64_t>>& curves, bool closed = false) {
        sop_test::setPolylines(input(), points, curves, closed);
    }
    std::array<float, 2> uv(int64_t vertex) const {
        const geo::Attribute* a = out().findAttribute(geo::AttributeOwner::Vertex, "uv");
        return {static_cast<float>(a->getAsDouble(vertex, 0)), static_cast<float>(a->getAsDouble(vertex, 1))};
    }
    void cook() { ASSERT_EQ(sop_test::cookFailure(wire), "no failure"); }

    StringsTable strings;
    sop_test::SourceSop source{&strings};
    PolyWire wire{1, TrackedString("polywire1"), &strings, 0};
};

TEST_F(PolyWireTubesTest, SingleEdgeMakesTwoCappedRingsAndFourQuads) {
    polylines({{0, 0, 0}, {1, 0, 0}}, {{0, 1}});
    cook();
    ASSERT_EQ(out().pointCount(), 8);
    ASSERT_EQ(out().primitiveCount(), 6);
    EXPECT_EQ(primPoints(out(), 0), (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(primPoints(out(), 1), (std::vector<int64_t>{7, 6, 5, 4}));
    EXPECT_EQ(primPoints(out(), 2), (std::vector<int64_t>{0, 4, 5, 1}));
    EXPECT_EQ(primPoints(out(), 5), (std::vector<int64_t>{3, 7, 4, 0}));
    // Frame (0, 0, -1), (0, -1, 0): the ring starts at +V2 rotated.
    const std::vector<math::Vec3<double>> ring = {{0, -0.1, 0}, {0, 0, -0.1}, {0, 0.1, 0}, {0, 0, 0.1}};
    for (int64_t l = 0; l < 4; ++l) {
        sop_test::expectNear(position(out(), l), ring[l], 1e-7, "start ring");
        sop_test::expectNear(position(out(), 4 + l), ring[l] + math::Vec3<double>{1, 0, 0}, 1e-7, "end ring");
    }
    for (int64_t v = 0; v < 8; ++v) {
        EXPECT_EQ(uv(v), (std::array<float, 2>{0, 0})) << "cap vertex " << v;
    }
    for (int64_t prim = 0; prim < 6; ++prim) {
        EXPECT_TRUE(out().primitiveInfo(prim).closed);
    }
}

TEST_F(PolyWireTubesTest, ClosedSquareBendsAtEveryCorner) {
    polylines({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, true);
    cook();
    ASSERT_EQ(out().pointCount(), 16);
    ASSERT_EQ(out().primitiveCount(), 16);
    const std::array<math::Vec3<double>, 4> corners = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
    for (int64_t c = 0; c < 4; ++c) {
        int above = 0;
        int below = 0;
        int diagonal = 0;
        for (int64_t l = 0; l < 4; ++l) {
            const math::Vec3<float> p = position(out(), 4 * c + l);
            const math::Vec3<double> d{p.x - corners[c].x, p.y - corners[c].y, p.z - corners[c].z};
            if (std::fabs(d.x) < 1e-6 && std::fabs(d.y) < 1e-6) {
                above += std::fabs(d.z - 0.1) < 1e-6;
                below += std::fabs(d.z + 0.1) < 1e-6;
            } else {
                EXPECT_NEAR(std::fabs(d.z), 0, 1e-6);
                EXPECT_NEAR(std::fabs(d.x), std::fabs(d.y), 1e-6);
                diagonal += std::fabs(std::hypot(d.x, d.y) - 0.1414214) < 1e-6;
            }
        }
        EXPECT_EQ(above, 1) << "corner " << c;
        EXPECT_EQ(below, 1) << "corner " << c;
        EXPECT_EQ(diagonal, 2) << "corner " << c;
    }
    EXPECT_TRUE(sop_test::isClosedOrientedSurface(out()));
}

}  // namespace
}  // namespace zv
