#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/element_selection_scratch.h"
#include "core/strings_table.h"
#include "geo/curve/curve_test_geometry.h"
#include "geo/skin/skin_surface.h"

namespace zv::geo::skin {
namespace {

using curve_test::Prim;

// Four open polylines of three points, section i at height i, then a
// primitive of one point: 13 points, 13 vertices, 5 primitives.
void buildSections(Detail& d) {
    std::vector<math::Vec3d> points;
    std::vector<Prim> prims;
    for (int i = 0; i < 4; ++i) {
        Prim prim{0, false, {}};
        for (int k = 0; k < 3; ++k) {
            prim.points.push_back(static_cast<int64_t>(points.size()));
            points.push_back({static_cast<double>(k), 0.1 * k * i, static_cast<double>(i)});
        }
        prims.push_back(prim);
    }
    prims.push_back({0, false, {static_cast<int64_t>(points.size())}});
    points.push_back({0, 0, -1});
    curve_test::build(d, points, prims);
}

struct Counts {
    int64_t points;
    int64_t vertices;
    int64_t primitives;
};

SkinSettings sections(const char* pattern, SetOperation sets = SetOperation::All, bool keep = false,
                      Connectivity connectivity = Connectivity::Quads) {
    SkinSettings s;
    s.uPattern = pattern;
    s.sets = sets;
    s.keepPrimitives = keep;
    s.connectivity = connectivity;
    return s;
}

struct SurfaceCase {
    const char* label;
    SkinSettings settings;
    // Null for success, empty for the pattern's own text.
    const char* failure;
    Counts counts;
};

// A failed or empty skin leaves output holding the first input.
TEST(SkinSurface, SkinsAfterTheBaseOrFailsLeavingTheFirstInput) {
    const std::vector<SurfaceCase> cases = {
        // The lone point's primitive stays; one grid of 4 x 3 samples, 6 quads.
        {"one set", sections("0-3"), nullptr, {13, 25, 7}},
        // Two grids of 2 x 3 samples, 2 quads each.
        {"groups of two", sections("0-3", SetOperation::Groups), nullptr, {13, 17, 5}},
        // Every input primitive kept, then four rows of three.
        {"kept as rows", sections("0-3", SetOperation::All, true, Connectivity::Rows), nullptr, {25, 25, 9}},
        {"rejected pattern", sections("0-3 @@"), "", {13, 13, 5}},
        {"section of one point",
         sections("3-4"),
         "Some primitive types in the source geometry cannot be skinned. ",
         {13, 13, 5}},
        {"no set of two", sections("1"), nullptr, {13, 13, 5}},
    };
    for (const SurfaceCase& c : cases) {
        SCOPED_TRACE(c.label);
        StringsTable strings;
        Detail first(&strings);
        buildSections(first);
        Detail output(&strings);
        output = first;
        SkinScratch scratch(&strings);
        PatternScratch patterns;
        TrackedString error;
        const char* failure = skinSurface(output, first, nullptr, c.settings, scratch, patterns, error);
        if (!c.failure) {
            EXPECT_EQ(failure, nullptr);
        } else if (*c.failure) {
            EXPECT_STREQ(failure, c.failure);
        } else {
            ASSERT_NE(failure, nullptr);
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(failure, error.c_str());
        }
        EXPECT_EQ(output.pointCount(), c.counts.points);
        EXPECT_EQ(output.vertexCount(), c.counts.vertices);
        EXPECT_EQ(output.primitiveCount(), c.counts.primitives);
    }
}

}  // namespace
}  // namespace zv::geo::skin
