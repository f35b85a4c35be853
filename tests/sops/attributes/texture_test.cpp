/*
 * Checks the texture node by value on a small flat grid: a test edits the source geometry or sets
 * parameters, cooks, and reads the result through out(). The points lie at -1, 0 and 1 on x and z,
 * so expected coordinates can be worked out by hand. Much of the checking is about which class the
 * result lands on and what becomes of values that were there before. Parameters and input edits
 * last from one cook to the next within a test.
 */
#include "sops/attributes/texture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/generators/grid.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::setParm;
using sop_test::setText;

using Owner = geo::AttributeOwner;

// A 3 x 3 point grid of 2 x 2 quads in the ZX plane, side 2, centred on the origin.
class TextureTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(texture.connect(0, &source, 0));
        geo::generators::GridShape shape;
        shape.rows = 3;
        shape.cols = 3;
        shape.size[0] = 2;
        shape.size[1] = 2;
        geo::generators::buildGrid(input(), shape, nullptr);
    }
    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *texture.outputGeo(0); }
    // Fills uv with 0.1 * element + component, so element 3 holds 0.3, 1.3 and so on, and the
    // checks can recompute copied values. An owner other than Vertex is filled over the point
    // count.
    geo::Attribute* addUv(Owner owner, int tuple, geo::Storage storage = geo::Storage::Float) {
        geo::Attribute* a = input().addAttribute(owner, "uv", storage, tuple, geo::kTypeInfoTexture, nullptr);
        const int64_t n = owner == Owner::Vertex ? input().vertexCount() : input().pointCount();
        for (int64_t e = 0; e < n; ++e) {
            for (int c = 0; c < tuple; ++c) {
                a->setFromDouble(e, c, 0.1 * static_cast<double>(e) + c);
            }
        }
        return a;
    }
    const geo::Attribute* uv(Owner owner) const { return out().findAttribute(owner, "uv"); }

    StringsTable strings;
    sop_test::SourceSop source{&strings};
    Texture texture{1, TrackedString("texture1"), &strings, 0};
};

TEST_F(TextureTest, InvalidNamesFailForEveryType) {
    // Type 9 leaves the geometry alone, as PerspectiveChangesNothing shows, yet a bad name still
    // has to fail there, so the name check must not depend on any mapping being done.
    for (const int type : {0, 9}) {
        setParm(texture, "type", 0, type);
        for (const char* name : {"2uv", "u v", "u-v", ""}) {
            setText(texture, "uvattrib", name);
            EXPECT_EQ(cookFailure(texture),
                      "Invalid attribute specification: \"" + std::string(name) + "\".");
        }
    }
}

TEST_F(TextureTest, PerspectiveChangesNothing) {
    setParm(texture, "type", 0, 9);
    ASSERT_EQ(cookFailure(texture), "no failure");
    EXPECT_EQ(uv(Owner::Point), nullptr);
    EXPECT_EQ(uv(Owner::Vertex), nullptr);
}

TEST_F(TextureTest, OrthographicAutoSelectOnAFlatGrid) {
    setParm(texture, "coord", 0, 0);
    ASSERT_EQ(cookFailure(texture), "no failure");
    const geo::Attribute* a = uv(Owner::Point);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->typeInfo, geo::kTypeInfoTexture);
    EXPECT_EQ(uv(Owner::Vertex), nullptr);
    for (int64_t p = 0; p < out().pointCount(); ++p) {
        const math::Vec3<float> pos = sop_test::position(out(), p);
        // Positions run from -1 to 1, so x = -1, 0, 1 maps to 0, 0.5, 1. The flat y axis is
        // projected away, leaving x and z.
        EXPECT_FLOAT_EQ(a->getAsDouble(p, 0), (pos.x + 1) / 2);
        EXPECT_FLOAT_EQ(a->getAsDouble(p, 1), (pos.z + 1) / 2);
        EXPECT_EQ(a->getAsDouble(p, 2), 0.0);
    }

    // With coord still 0, an existing vertex uv decides the class: the result goes to the vertices
    // and no point uv is made.
    addUv(Owner::Vertex, 3);
    ASSERT_EQ(cookFailure(texture), "no failure");
    EXPECT_NE(uv(Owner::Vertex), nullptr);
    EXPECT_EQ(uv(Owner::Point), nullptr);
}

TEST_F(TextureTest, TwoComponentVertexUvUnderAGroupIsReplaced) {
    addUv(Owner::Vertex, 2);
    setParm(texture, "type", 0, 1);
    setText(texture, "group", "0");
    ASSERT_EQ(cookFailure(texture), "no failure");
    const geo::Attribute* a = uv(Owner::Vertex);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tupleSize, 3);
    EXPECT_EQ(a->storage, geo::Storage::Float);
    // Group 0 is the first quad, vertices 0 to 3, so the loop starts at 4 and sees copied values
    // only: the two old components as floats, and 0 in the added third.
    for (int64_t v = 4; v < out().vertexCount(); ++v) {
        EXPECT_EQ(a->getAsDouble(v, 0), static_cast<float>(0.1 * static_cast<double>(v))) << v;
        EXPECT_EQ(a->getAsDouble(v, 1), static_cast<float>(0.1 * static_cast<double>(v) + 1)) << v;
        EXPECT_EQ(a->getAsDouble(v, 2), 0.0) << v;
    }
    EXPECT_GT(a->getAsDouble(0, 2), 0.0);
}

TEST_F(TextureTest, ClassConversions) {
    // Point values become vertex values, and back as the mean over a point's vertices.
    addUv(Owner::Point, 3);
    setParm(texture, "coord", 0, 2);
    // The group limits the mapping to the first quad, so the last vertex shows the plain
    // conversion: it takes the value of the point it uses.
    setText(texture, "group", "0");
    ASSERT_EQ(cookFailure(texture), "no failure");
    ASSERT_NE(uv(Owner::Vertex), nullptr);
    EXPECT_EQ(uv(Owner::Point), nullptr);
    const int64_t last = out().vertexCount() - 1;
    const int64_t point = out().vertexPoint.get(last, 0);
    EXPECT_EQ(uv(Owner::Vertex)->getAsDouble(last, 1),
              static_cast<float>(0.1 * static_cast<double>(point) + 1));

    input().attributes(Owner::Point).remove("uv");
    geo::Attribute* vertexUv = addUv(Owner::Vertex, 3);
    setParm(texture, "coord", 0, 1);
    setText(texture, "group", "0");
    ASSERT_EQ(cookFailure(texture), "no failure");
    ASSERT_NE(uv(Owner::Point), nullptr);
    EXPECT_EQ(uv(Owner::Vertex), nullptr);
    const int64_t corner = 8;  // the last point, used by the last quad alone
    double sum = 0;
    int count = 0;
    for (int64_t v = 0; v < input().vertexCount(); ++v) {
        if (input().vertexPoint.get(v, 0) == corner) {
            sum += vertexUv->getAsDouble(v, 0);
            ++count;
        }
    }
    ASSERT_GT(count, 0);
    EXPECT_EQ(uv(Owner::Point)->getAsDouble(corner, 0), static_cast<float>(sum / count));
}

TEST_F(TextureTest, KeptAttributeKeepsItsFourthComponentAndOutsideValues) {
    addUv(Owner::Vertex, 4, geo::Storage::Double);
    setParm(texture, "type", 0, 3);
    setText(texture, "group", "1");
    ASSERT_EQ(cookFailure(texture), "no failure");
    const geo::Attribute* a = uv(Owner::Vertex);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tupleSize, 4);
    EXPECT_EQ(a->storage, geo::Storage::Double);
    for (int64_t v = 0; v < out().vertexCount(); ++v) {
        EXPECT_EQ(a->getAsDouble(v, 3), 0.1 * static_cast<double>(v) + 3) << v;
        // Quad 1 owns vertices 4 to 7. The others keep their doubles exactly, without passing
        // through float.
        if (v < 4 || v >= 8) {
            EXPECT_EQ(a->getAsDouble(v, 0), 0.1 * static_cast<double>(v)) << v;
        }
    }
    // The mapped values have float precision even though the storage is double, so the exact
    // comparison needs 1.0 / 3 rounded to float first.
    EXPECT_EQ(a->getAsDouble(5, 0), static_cast<float>(1.0 / 3));
    EXPECT_EQ(a->getAsDouble(5, 1), 0.5);
}

TEST_F(TextureTest, ModifySourcePlacement) {
    geo::Attribute* a = input().addAttribute(Owner::Point, "uv", geo::Storage::Float, 3, 0, nullptr);
    a->setFromDouble(0, 0, 1);
    setParm(texture, "type", 0, 5);
    setParm(texture, "s", 0, 2);
    setParm(texture, "offset", 0, 0.5);
    setParm(texture, "angle", 0, 90);
    ASSERT_EQ(cookFailure(texture), "no failure");
    // Scale and offset come before the turn: 1 * 2 + 0.5 = 2.5 on the first axis, and 90 degrees
    // carry (2.5, 0) to (0, -2.5). Turning before the offset would give (0.5, -2).
    EXPECT_NEAR(uv(Owner::Point)->getAsDouble(0, 0), 0.0, 1e-6);
    EXPECT_NEAR(uv(Owner::Point)->getAsDouble(0, 1), -2.5, 1e-6);
    EXPECT_EQ(uv(Owner::Point)->getAsDouble(0, 2), 0.0);

    input().attributes(Owner::Point).remove("uv");
    addUv(Owner::Point, 2);
    ASSERT_EQ(cookFailure(texture), "no failure");
    // A uv of two components passes through unchanged although s, offset and angle are still set:
    // point 3 keeps 0.3.
    EXPECT_EQ(uv(Owner::Point)->tupleSize, 2);
    EXPECT_EQ(uv(Owner::Point)->getAsDouble(3, 0), static_cast<float>(0.3));
}

TEST_F(TextureTest, GroupMatchingNothingKeepsCopiedValues) {
    // The group exists but has no members, so the cook succeeds and maps nothing. uv is still
    // widened to three components, with 0 in the new one; a mapped centre point would read 0.5
    // instead of 0.4.
    input().addGroup(Owner::Primitive, "none", false, false);
    addUv(Owner::Point, 2);
    setParm(texture, "coord", 0, 1);
    setText(texture, "group", "none");
    ASSERT_EQ(cookFailure(texture), "no failure");
    const geo::Attribute* a = uv(Owner::Point);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tupleSize, 3);
    EXPECT_EQ(a->getAsDouble(4, 0), static_cast<float>(0.4));
    EXPECT_EQ(a->getAsDouble(4, 2), 0.0);
}

TEST_F(TextureTest, PositionsAsTheTarget) {
    setText(texture, "uvattrib", "P");
    setParm(texture, "coord", 0, 1);
    ASSERT_EQ(cookFailure(texture), "no failure");
    for (int64_t p = 0; p < out().pointCount(); ++p) {
        const math::Vec3<float> in = sop_test::position(input(), p);
        const math::Vec3<float> got = sop_test::position(out(), p);
        EXPECT_FLOAT_EQ(got.x, (in.x + 1) / 2);
        EXPECT_FLOAT_EQ(got.y, (in.z + 1) / 2);
        EXPECT_EQ(got.z, 0.0f);
    }

    // Asking for vertices makes a separate vertex attribute named P, so the point positions must
    // come out equal to the input.
    setParm(texture, "coord", 0, 2);
    ASSERT_EQ(cookFailure(texture), "no failure");
    ASSERT_NE(out().findAttribute(Owner::Vertex, "P"), nullptr);
    for (int64_t p = 0; p < out().pointCount(); ++p) {
        EXPECT_EQ(sop_test::position(out(), p), sop_test::position(input(), p));
    }
}

}  // namespace
}  // namespace zv
