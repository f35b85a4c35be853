/*
 * Tests project() on a whole grid and the placement applied to projected coordinates. The main
 * test runs the same settings twice from the same input, once without a group and once with a
 * group of all primitives, and compares the resulting "uv" values bit by bit. It does so for three
 * projection types, for point and vertex coordinates, and for two placements. The second test
 * checks placementOf and Placement::apply by themselves.
 */
#include "geo/texture/texture_project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/page_attribute.h"
#include "core/strings_table.h"
#include "geo/generators/grid.h"

namespace zv::geo::texture {
namespace {

// A 50 x 50 grid of side 3 x 2 with heights from a sine, over several pages,
// one page of "P" held as one constant.
void buildInput(Detail& d) {
    generators::GridShape shape;
    shape.rows = 50;
    shape.cols = 50;
    shape.size[0] = 3;
    shape.size[1] = 2;
    generators::buildGrid(d, shape, nullptr);
    Attribute* P = d.P();
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        P->setFromDouble(p, 1, std::sin(0.37 * static_cast<double>(p)));
    }
    const float shared[3] = {0.25f, -0.5f, 0.75f};
    // This has to follow the loop: writing heights into these points afterwards would replace the
    // constant. Points 1024 to 2047 of the 2500 therefore share one position.
    std::get<PageAttribute<float>>(P->values).setRange(1024, 2048, shared);
}

std::vector<double> values(const Detail& d, AttributeOwner owner) {
    std::vector<double> out;
    const Attribute* a = d.findAttribute(owner, "uv");
    EXPECT_NE(a, nullptr);
    if (!a) {
        return out;
    }
    const int64_t n = owner == AttributeOwner::Vertex ? d.vertexCount() : d.pointCount();
    for (int64_t e = 0; e < n; ++e) {
        for (int c = 0; c < 3; ++c) {
            out.push_back(a->getAsDouble(e, c));
        }
    }
    return out;
}

// A projection of the whole geometry writes its pages directly; a group
// naming every primitive goes element by element. Both must agree bit for
// bit, for a placement and for the one that changes nothing.
TEST(TextureProject, WholeGeometryEqualsTheSameThroughAGroup) {
    StringsTable strings;
    Detail input(&strings);
    buildInput(input);
    ElementGroup all(nullptr, {}, AttributeOwner::Primitive, input.primitiveCount(), false, false);
    all.setRange(0, input.primitiveCount(), true);
    const struct {
        double su;
        double sv;
        // The second placement has unit scale, no offset and no angle, so placementOf marks it as
        // identity; the first one changes both u and v.
        double offset;
        double angle;
    } placements[] = {{1.5, 0.5, 0.125, 30}, {1, 1, 0, 0}};
    for (const auto& place : placements) {
        for (const int type : {kOrthographic, kPolar, kCylindrical}) {
            for (const int64_t coordClass : {1, 2}) {
                SCOPED_TRACE(testing::Message()
                             << "type " << type << ", class " << coordClass << ", angle " << place.angle);
                ProjectSettings settings;
                settings.name = "uv";
                settings.type = type;
                settings.coordClass = coordClass;
                const double scale[3] = {place.su, place.sv, 1};
                const double offset[3] = {place.offset, 0, 0};
                settings.placement = placementOf(scale, offset, place.angle);
                const AttributeOwner owner = coordClass == 2 ? AttributeOwner::Vertex : AttributeOwner::Point;
                Detail whole(&strings);
                whole = input;
                project(whole, nullptr, settings);
                Detail grouped(&strings);
                grouped = input;
                project(grouped, &all, settings);
                const std::vector<double> expected = values(whole, owner);
                const std::vector<double> got = values(grouped, owner);
                ASSERT_EQ(got.size(), expected.size());
                int mismatches = 0;
                for (size_t i = 0; i < got.size(); ++i) {
                    // Comparing bytes tells 0.0 from -0.0, which == would treat as equal. Counting
                    // the differences gives one failure per case instead of thousands.
                    mismatches += std::memcmp(&got[i], &expected[i], sizeof got[i]) != 0;
                }
                EXPECT_EQ(mismatches, 0);
                // Guards against both runs agreeing on a constant result: u of element 0 must
                // differ from u of element 1500.
                EXPECT_NE(expected[0], expected[3 * 1500]);
            }
        }
    }
}

TEST(TextureProject, PlacementTurnsAfterScalingAndIsIdentityOnlyWithPositiveZeroOffsets) {
    const double unit[3] = {1, 1, 1};
    const double zero[3] = {0, 0, 0};
    EXPECT_TRUE(placementOf(unit, zero, 0).identity);
    // -0.0 == 0.0 holds, so a plain comparison would take this offset for zero; the sign has to be
    // looked at as well.
    const double negativeZero[3] = {0, -0.0, 0};
    EXPECT_FALSE(placementOf(unit, negativeZero, 0).identity);
    EXPECT_FALSE(placementOf(unit, zero, 90).identity);
    const double scale[3] = {2, 1, 3};
    const double offset[3] = {0.5, 0, 1};
    // For (1, 0, 1), scaling and offset give (2.5, 0), and the turn by 90 degrees takes that to
    // (0, -2.5). Turning before the offset would give (0.5, -2) instead. The third value is not
    // turned: 1 * 3 + 1 = 4.
    const Placement p = placementOf(scale, offset, 90);
    const std::array<double, 3> t = p.apply(1, 0, 1);
    EXPECT_NEAR(t[0], 0, 1e-12);
    EXPECT_NEAR(t[1], -2.5, 1e-12);
    EXPECT_EQ(t[2], 4);
}

}  // namespace
}  // namespace zv::geo::texture
