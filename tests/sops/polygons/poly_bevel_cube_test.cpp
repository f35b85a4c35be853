/*
 * Bevels all edges of a unit cube and checks the result against counts and positions worked out by
 * hand. Each test instance takes one pair of division count and fillet shape from cubeCases(). The
 * test relies on a fixed output layout: merged corner points first, then 24 offset points, with
 * the six shrunken faces at the start of the primitives. From there it checks inset distances, the
 * total polygon count and, for some shapes, that the surface is closed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "geo/generators/box.h"
#include "geo/generators/lattice.h"
#include "sops/polygons/poly_bevel.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::setParm;

struct CubeCase {
    int divisions;
    int shape;
};

// GoogleTest finds this by argument lookup, so it has to stay in the same namespace as CubeCase.
void PrintTo(const CubeCase& c, std::ostream* os) {
    *os << "divisions " << c.divisions << " shape " << c.shape;
}

// Patch polygons of a corner of three offset points.
int patchPolygons(int n) {
    if (n == 1) {
        return 1;
    }
    // An odd n leaves one polygon in the middle, while an even n closes on a point. For n = 4 the
    // bands give 9 + 3 = 12; for n = 5 they give 1 + 12 + 6 = 19.
    int polygons = n % 2;
    for (int band = 0; 2 * band <= n - 2; ++band) {
        polygons += 3 * (n - 1 - 2 * band);
    }
    return polygons;
}

class PolyBevelCube : public testing::TestWithParam<CubeCase> {
protected:
    PolyBevelCube() {
        geo::generators::BoxShape box;
        box.surfType = geo::generators::kConnectQuads;
        box.consolidatePoints = true;
        box.size = {1, 1, 1};
        box.scale = 1;
        geo::generators::BoxBuilder().build(*source.output(), box, nullptr);
        bevel.connect(0, &source, 0);
    }

    StringsTable strings;
    sop_test::SourceSop source{&strings};
    PolyBevel bevel{1, TrackedString("polybevel1"), &strings, 0};
};

TEST_P(PolyBevelCube, EveryEdgeBevelled) {
    const CubeCase& c = GetParam();
    const geo::Detail& in = *source.output();
    ASSERT_EQ(in.pointCount(), 8);
    ASSERT_EQ(in.primitiveCount(), 6);
    setParm(bevel, "offset", 0, 0.1);
    setParm(bevel, "divisions", 0, c.divisions);
    setParm(bevel, "filletshape", 0, c.shape);
    ASSERT_EQ(cookFailure(bevel), "no failure");
    const geo::Detail& out = *bevel.outputGeo(0);
    // Shape 0 makes no fillet, so its division count has no effect on the expected numbers.
    const int n = c.shape == 0 ? 1 : c.divisions;

    // The offset points follow the merged points (even divisions only); each
    // lies on one face, 0.1 in from the face's two edges at its corner.
    const int merged = c.shape != 0 && n % 2 == 0 ? 8 : 0;
    // Each of the 8 corners has one offset point on each of its 3 faces, which makes 24. More
    // points may follow, hence the lower bound.
    ASSERT_GE(out.pointCount(), merged + 24);
    for (int64_t p = merged; p < merged + 24; ++p) {
        const math::Vec3<float> at = sop_test::position(out, p);
        int onFace = 0;
        int inset = 0;
        for (const float v : {at.x, at.y, at.z}) {
            // The cube is centred on the origin, so faces lie at 0.5 and insets at 0.5 - 0.1 =
            // 0.4. A point such as (0.5, 0.4, -0.4) scores 1 and 2.
            onFace += std::fabs(std::fabs(v) - 0.5f) < 1e-6f ? 1 : 0;
            inset += std::fabs(std::fabs(v) - 0.4f) < 1e-6f ? 1 : 0;
        }
        EXPECT_EQ(onFace, 1) << "point " << p;
        EXPECT_EQ(inset, 2) << "point " << p;
    }

    // The six faces come first, shrunk to quads of offset points.
    const int strips = c.shape == 0 ? 0 : 12 * n;
    // The cube has 12 edges and 8 corners. With n = 4 and a fillet the total is 6 + 48 + 96 = 150.
    const int patches = c.shape == 0 ? 0 : 8 * patchPolygons(n);
    if (c.shape != 1) {
        EXPECT_EQ(out.primitiveCount(), 6 + strips + patches);
    }
    for (int64_t prim = 0; prim < 6; ++prim) {
        const std::vector<int64_t> points = sop_test::primPoints(out, prim);
        ASSERT_EQ(points.size(), 4u);
        for (const int64_t p : points) {
            EXPECT_GE(p, merged);
            EXPECT_LT(p, merged + 24);
        }
    }
    if (c.shape >= 2) {
        EXPECT_TRUE(sop_test::isClosedOrientedSurface(out));
        for (int64_t prim = 0; prim < out.primitiveCount(); ++prim) {
            EXPECT_TRUE(out.primitiveInfo(prim).closed);
        }
    }
}

// Indexed by CubeCase::shape, so the order must match the filletshape values and cover 0 to 4.
const char* const kShapes[] = {"none", "solid", "crease", "chamfer", "round"};

std::vector<CubeCase> cubeCases() {
    std::vector<CubeCase> cases;
    for (int n = 1; n <= 5; ++n) {
        for (int shape = 0; shape <= 4; ++shape) {
            cases.push_back({n, shape});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(DivisionsAndShapes, PolyBevelCube, testing::ValuesIn(cubeCases()),
                         [](const testing::TestParamInfo<CubeCase>& info) {
                             // Gives names such as round5. GoogleTest needs them unique and free
                             // of spaces.
                             return std::string(kShapes[info.param.shape]) +
                                    std::to_string(info.param.divisions);
                         });

}  // namespace
}  // namespace zv
