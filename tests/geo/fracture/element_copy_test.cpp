/*
 * Checks how attribute values travel between elements and between storages, and which cusp angle
 * is chosen before cutting. The angle test is a plain table. The others build a Detail with two
 * points, move its point normals to vertices or copy single elements, and read the values back.
 * The attributes and the calls under test share one string table, since a string value is only an
 * integer that the table turns back into text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/fracture/element_copy.h"
#include "geo/fracture/normals_choice.h"

namespace zv::geo::fracture {
namespace {

TEST(NormalsBeforeCutting, SixRows) {
    struct Case {
        ExteriorNormals exterior;
        bool interior, hasN;
        std::optional<double> angle;
    };
    // Every row passes in an angle of 60. It comes back for Recompute, and for Preserve with an
    // interior but no normals. None with an interior gives 180 instead, and the remaining rows
    // give no angle.
    const Case cases[] = {
        {ExteriorNormals::Recompute, false, true, 60.0},
        {ExteriorNormals::None, true, false, 180.0},
        {ExteriorNormals::None, false, false, std::nullopt},
        {ExteriorNormals::Preserve, true, false, 60.0},
        {ExteriorNormals::Preserve, true, true, std::nullopt},
        {ExteriorNormals::Preserve, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cuspAngleBeforeCutting(c.exterior, c.interior, c.hasN, 60.0), c.angle)
            << static_cast<int>(c.exterior) << " " << c.interior << " " << c.hasN;
    }
}

// Two points, a triangle over points 0, 1, 1.
void triangle(Detail& d) {
    d.setPointCount(2);
    d.setVertexAndPrimitiveCounts(3, 1);
    d.setVertexPoint(0, 0);
    d.setVertexPoint(1, 1);
    // Point 1 is used twice, so its normal has to reach both vertex 1 and vertex 2. Having three
    // vertices over two points also shows up any mix of the two numberings.
    d.setVertexPoint(2, 1);
    d.setPrimitive(0, 0, 3, true);
}

TEST(PointNormalsToVertices, MovesNumericNormalsOnly) {
    StringsTable strings;
    for (const Storage storage : {Storage::Float, Storage::Int64, Storage::String}) {
        SCOPED_TRACE(static_cast<int>(storage));
        Detail d(&strings);
        triangle(d);
        Attribute* n = d.addAttribute(AttributeOwner::Point, "N", storage, 3, 0, nullptr);
        if (storage != Storage::String) {
            // In the integer storage 2.5 is kept as 2, which is why the vertex check below expects
            // 2 there.
            n->setFromDouble(0, 2, 2.5);
            n->setFromDouble(1, 2, -4);
        }
        const bool moves = storage != Storage::String;
        EXPECT_EQ(pointNormalsToVertices(d, &strings), moves);
        // The point attribute must go exactly when the vertex one appears. A string N stays on the
        // points and the call answers false.
        EXPECT_EQ(d.findAttribute(AttributeOwner::Point, "N") == nullptr, moves);
        const Attribute* vn = d.findAttribute(AttributeOwner::Vertex, "N");
        ASSERT_EQ(vn != nullptr, moves);
        if (moves) {
            EXPECT_EQ(vn->storage, storage);
            EXPECT_EQ(vn->getAsDouble(0, 2), storage == Storage::Float ? 2.5 : 2);
            EXPECT_EQ(vn->getAsDouble(1, 2), -4);
            EXPECT_EQ(vn->getAsDouble(2, 2), -4);
        }
    }
}

TEST(CopyElementValues, BetweenStorages) {
    StringsTable strings;
    Detail d(&strings);
    d.setPointCount(2);
    // 2^53 + 1 is the smallest positive integer that a double cannot hold, so it arrives unchanged
    // only if the copy does not go through a double.
    const int64_t big = (int64_t{1} << 53) + 1;
    Attribute* i64 = d.addAttribute(AttributeOwner::Point, "a", Storage::Int64, 1, 0, nullptr);
    std::get<PageAttribute<long long>>(i64->values).set(0, 0, big);
    Attribute* i64b = d.addAttribute(AttributeOwner::Point, "b", Storage::Int64, 1, 0, nullptr);
    copyElementValues(*i64, 0, *i64b, 1, &strings);
    EXPECT_EQ(std::get<PageAttribute<long long>>(i64b->values).get(1, 0), big);

    Attribute* text = d.addAttribute(AttributeOwner::Point, "s", Storage::String, 1, 0, nullptr);
    std::get<PageAttribute<int>>(text->values).set(0, 0, text->addString("left"));
    Attribute* text2 = d.addAttribute(AttributeOwner::Point, "t", Storage::String, 1, 0, nullptr);
    copyElementValues(*text, 0, *text2, 1, &strings);
    std::string got;
    ASSERT_TRUE(strings.get(std::get<PageAttribute<int>>(text2->values).get(1, 0), got));
    EXPECT_EQ(got, "left");
    // Numbers and strings do not mix.
    copyElementValues(*text, 0, *i64b, 0, &strings);
    // Element 0 of b has not been written before, so the 0 shows that the string's integer was not
    // copied as if it were a number.
    EXPECT_EQ(std::get<PageAttribute<long long>>(i64b->values).get(0, 0), 0);
    Attribute* f = d.addAttribute(AttributeOwner::Point, "f", Storage::Float, 2, 0, nullptr);
    f->setFromDouble(0, 0, 7.75);
    f->setFromDouble(0, 1, 3);
    // The source has two components and the target one, so only the first is taken, and 7.75 is
    // cut to 7, not rounded to 8.
    copyElementValues(*f, 0, *i64b, 1, &strings);
    EXPECT_EQ(std::get<PageAttribute<long long>>(i64b->values).get(1, 0), 7);
}

}  // namespace
}  // namespace zv::geo::fracture
