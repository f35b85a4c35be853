// The thickness at the front scales every front about its cluster's front
// centre, also where nothing else reads that centre.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/page_attribute.h"
#include "core/strings_table.h"
#include "poly_extrude_shapes.h"
#include "sops/polygons/poly_extrude.h"
#include "sops/sop_test_support.h"

namespace zv::polyextrude_test {
namespace {

using Parms = std::vector<std::pair<const char*, double>>;
using Position = std::array<float, 3>;

// Holds copies, because the node and the source that produced them are gone when cookShape
// returns.
struct Cooked {
    std::vector<Position> points;
    // The points of every vertex of primitive 0.
    std::vector<int64_t> firstPrim;
};

// A new node's cook of the shape at distance 1 with the settings.
Cooked cookShape(void (*shape)(geo::Detail&), const Parms& parms, bool textured = false) {
    // Declared first so that it is destroyed last, as the source and the node are both given its
    // address.
    StringsTable strings;
    sop_test::SourceSop source(&strings);
    PolyExtrude node(11, TrackedString("polyextrude1"), &strings, 0);
    EXPECT_TRUE(node.connect(0, &source, 0));
    shape(*source.output());
    if (textured) {
        addTextureCoordinates(*source.output());
    }
    // Set before the case's own settings, so that a case can replace it, as those at distance 0
    // do.
    sop_test::setParm(node, "dist", 0, 1);
    for (const auto& [name, value] : parms) {
        sop_test::setParm(node, name, 0, value);
    }
    // EXPECT, not ASSERT: a failing ASSERT returns without a value, which a function with a result
    // does not allow.
    EXPECT_EQ(sop_test::cookFailure(node), "no failure");
    const geo::Detail& out = *node.outputGeo(0);
    Cooked c;
    for (int64_t p = 0; p < out.pointCount(); ++p) {
        const math::Vec3<float> at = sop_test::position(out, p);
        c.points.push_back({at.x, at.y, at.z});
    }
    // Without primitives the list stays empty, which the size check of the corner test catches
    // before it uses the corners.
    if (out.primitiveCount() > 0) {
        c.firstPrim = sop_test::primPoints(out, 0);
    }
    return c;
}

// The quad's corners (0, 0, 0), (1, 0, 0), (1, 0, 1), (0, 0, 1) extruded
// along +y: the front, primitive 0, follows them in order about its centre
// (0.5, y, 0.5).
TEST(PolyExtrudeEndThickness, OneQuadScalesItsFrontAboutItsCentre) {
    struct Case {
        const char* what;
        Parms parms;
        std::array<Position, 4> front;
    };
    // Scale 2 doubles a corner's offset from the centre: 0.5 + 2 * (0 - 0.5) = -0.5 and 0.5 + 2 *
    // (1 - 0.5) = 1.5. The height stays 1.
    const std::array<Position, 4> doubled = {Position{-0.5f, 1, -0.5f}, Position{1.5f, 1, -0.5f},
                                             Position{1.5f, 1, 1.5f}, Position{-0.5f, 1, 1.5f}};
    // At the front the ramp's second value counts: 0.5 gives 0.5 + 0.5 * (0 - 0.5) = 0.25, while 3
    // as the first value leaves the front at its plain size. At distance 0 the front still has to
    // scale, though it does not move.
    const Case cases[] = {
        {"thickness scale 2", {{"thicknessscale", 2}}, doubled},
        {"thickness scale 2 without the ramp", {{"usethicknessramp", 0}, {"thicknessscale", 2}}, doubled},
        {"thickness ramp 0.5 at the front",
         {{"thicknessramp2value", 0.5}},
         {Position{0.25f, 1, 0.25f}, Position{0.75f, 1, 0.25f}, Position{0.75f, 1, 0.75f},
          Position{0.25f, 1, 0.75f}}},
        {"thickness ramp 3 at the source only",
         {{"thicknessramp1value", 3}},
         {Position{0, 1, 0}, Position{1, 1, 0}, Position{1, 1, 1}, Position{0, 1, 1}}},
        {"thickness scale 2 at distance 0",
         {{"dist", 0}, {"thicknessscale", 2}},
         {Position{-0.5f, 0, -0.5f}, Position{1.5f, 0, -0.5f}, Position{1.5f, 0, 1.5f},
          Position{-0.5f, 0, 1.5f}}},
        {"thickness scale 2, faces alone", {{"splittype", 0}, {"thicknessscale", 2}}, doubled},
        {"thickness scale 2 without sides", {{"outputside", 0}, {"thicknessscale", 2}}, doubled},
        {"thickness scale 2 with two divisions", {{"divs", 2}, {"thicknessscale", 2}}, doubled},
    };
    for (const Case& c : cases) {
        const Cooked out = cookShape(setOneQuad, c.parms);
        ASSERT_EQ(out.firstPrim.size(), 4u) << c.what;
        for (size_t k = 0; k < 4; ++k) {
            // Compared without a tolerance; the expected coordinates are exact in binary floating
            // point.
            EXPECT_EQ(out.points[static_cast<size_t>(out.firstPrim[k])], c.front[k])
                << c.what << ", corner " << k;
        }
    }
}

// Divisions and side texture coordinates read the front centre too; the
// front points, which precede the ring points, take the same bits with and
// without them.
TEST(PolyExtrudeEndThickness, FrontTakesTheBitsOfTheCentreOtherStepsRead) {
    const std::pair<const char*, Parms> thicknesses[] = {
        {"thickness scale 2", {{"thicknessscale", 2}}},
        {"thickness ramp 0.5 at the front", {{"thicknessramp2value", 0.5}}},
        {"thickness scale 2 at distance 0", {{"dist", 0}, {"thicknessscale", 2}}},
        {"thickness scale 0.5 without the ramp", {{"usethicknessramp", 0}, {"thicknessscale", 0.5}}},
    };
    for (const Shape& shape : kShortcutShapes) {
        for (const auto& [what, parms] : thicknesses) {
            SCOPED_TRACE(std::string(shape.name) + ", " + what);
            // This cook adds neither divisions nor texture coordinates, so it is the plain result
            // that the other two are held against.
            const Cooked alone = cookShape(shape.set, parms);
            Parms divided = parms;
            divided.push_back({"divs", 2});
            const Cooked withRings = cookShape(shape.set, divided);
            // The range below takes as many points as the plain cook has and would run past the
            // end if there were fewer.
            ASSERT_GE(withRings.points.size(), alone.points.size());
            EXPECT_EQ(std::vector<Position>(
                          withRings.points.begin(),
                          withRings.points.begin() + static_cast<std::ptrdiff_t>(alone.points.size())),
                      alone.points);
            // Texture coordinates add no points, so here the whole list must match, not just its
            // start.
            EXPECT_EQ(cookShape(shape.set, parms, true).points, alone.points);
        }
    }
}

}  // namespace
}  // namespace zv::polyextrude_test
