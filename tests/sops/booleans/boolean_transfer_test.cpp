/*
 * Cooks the boolean node on two unit boxes that overlap in one corner and reads back the
 * attributes its output carries. One test gives B's faces a typed normal and a typed vector and
 * compares how they come out once those faces are reversed. The other fills A with integers too
 * large for a double and looks for them unchanged in the output. Both tests write attributes into
 * the sources first, then cook, then read the node's output, which the fixture's helpers reach
 * through the same three objects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/meshbool/meshbool_fixtures.h"
#include "sops/booleans/boolean.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::primPoints;
using test::addBox;
using test::addPoints;
using test::addPolygon;

// Above 2^53 doubles hold only even integers, so this value would come back as 2^53, one less,
// from a trip through a double. A test with smaller numbers would not notice such a trip.
constexpr long long kBig = (1LL << 53) + 1;

// A spans 0 to 1 and B 0.5 to 1.5 on each axis, so the surfaces cross and each box has one corner
// inside the other.
class BooleanTransfer : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(node.connect(0, &sourceA, 0));
        ASSERT_TRUE(node.connect(1, &sourceB, 0));
        addBox(a(), {0, 0, 0}, {1, 1, 1});
        addBox(b(), {0.5, 0.5, 0.5}, {1.5, 1.5, 1.5});
    }

    geo::Detail& a() { return *sourceA.output(); }
    geo::Detail& b() { return *sourceB.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    std::string cook() { return cookFailure(node); }

    // Declared before the sources and the node, which take its address, so it is built first and
    // destroyed last.
    StringsTable strings;
    sop_test::SourceSop sourceA{&strings, 9};
    sop_test::SourceSop sourceB{&strings, 10};
    Boolean node{11, TrackedString("boolean1"), &strings, 0};
};

// The outward normal of a polygon wound clockwise seen from outside.
math::Vec3<double> outward(const geo::Detail& d, int64_t prim) {
    // The first three corners give the normal, so they must not lie on one line: a zero length
    // would turn the result into NaN.
    const std::vector<int64_t> p = primPoints(d, prim);
    const math::Vec3<float> o = sop_test::position(d, p[0]);
    const math::Vec3<float> u = sop_test::position(d, p[1]);
    const math::Vec3<float> w = sop_test::position(d, p[2]);
    const double e1[3] = {double{u.x} - o.x, double{u.y} - o.y, double{u.z} - o.z};
    const double e2[3] = {double{w.x} - o.x, double{w.y} - o.y, double{w.z} - o.z};
    // The product is e2 x e1, not e1 x e2, because of the clockwise winding. Corners (0,0,0),
    // (0,1,0), (1,0,0) give e1 = (0,1,0), e2 = (1,0,0) and the normal (0,0,1), the side from which
    // they run clockwise.
    math::Vec3<double> n{e2[1] * e1[2] - e2[2] * e1[1], e2[2] * e1[0] - e2[0] * e1[2],
                         e2[0] * e1[1] - e2[1] * e1[0]};
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return {n.x / length, n.y / length, n.z / length};
}

TEST_F(BooleanTransfer, ReversedFacesOfBNegateTheirNormals) {
    geo::Attribute* n = b().addAttribute(geo::AttributeOwner::Vertex, "N", geo::Storage::Float, 3,
                                         geo::kTypeInfoNormal, nullptr);
    geo::Attribute* v = b().addAttribute(geo::AttributeOwner::Vertex, "v", geo::Storage::Float, 3,
                                         geo::kTypeInfoVector, nullptr);
    // These go in as the attributes' defaults, so the existing faces need no writes: 1 marks a
    // face of A, 2 one of B.
    const double sides[2] = {1, 2};
    a().addAttribute(geo::AttributeOwner::Primitive, "side", geo::Storage::Int, 1, 0, &sides[0]);
    b().addAttribute(geo::AttributeOwner::Primitive, "side", geo::Storage::Int, 1, 0, &sides[1]);
    for (int64_t prim = 0; prim < b().primitiveCount(); ++prim) {
        const math::Vec3<double> normal = outward(b(), prim);
        const geo::PrimitiveInfo info = b().primitiveInfo(prim);
        for (int32_t k = 0; k < info.vertexCount; ++k) {
            for (int c = 0; c < 3; ++c) {
                // Both attributes get the same numbers, so a difference in the output can come
                // only from their type info.
                n->setFromDouble(info.start + k, c, normal[c]);
                v->setFromDouble(info.start + k, c, normal[c]);
            }
        }
    }
    sop_test::setParm(node, "booleanop", 0, 2);
    for (const bool correct : {true, false}) {
        SCOPED_TRACE(correct);
        sop_test::setParm(node, "correctnormals", 0, correct);
        ASSERT_EQ(cook(), "no failure");
        const geo::Attribute* outN = out().findAttribute(geo::AttributeOwner::Vertex, "N");
        const geo::Attribute* outV = out().findAttribute(geo::AttributeOwner::Vertex, "v");
        const geo::Attribute* sides = out().findAttribute(geo::AttributeOwner::Primitive, "side");
        ASSERT_TRUE(outN && outV && sides);
        int reversed = 0;
        for (int64_t prim = 0; prim < out().primitiveCount(); ++prim) {
            if (sides->getAsDouble(prim, 0) != 2) {
                continue;
            }
            // B's faces bound the cavity of A - B: they face into B, against their source.
            const math::Vec3<double> facing = outward(out(), prim);
            const geo::PrimitiveInfo info = out().primitiveInfo(prim);
            for (int32_t k = 0; k < info.vertexCount; ++k) {
                for (int c = 0; c < 3; ++c) {
                    // For B's face at x = 0.5 the source normal is (-1,0,0) and the cavity face
                    // looks along (1,0,0). With the correction on N must read (1,0,0), with it off
                    // (-1,0,0); v reads (-1,0,0) both times.
                    const double sourceNormal = -facing[c];
                    EXPECT_NEAR(outN->getAsDouble(info.start + k, c), correct ? -sourceNormal : sourceNormal,
                                1e-6);
                    EXPECT_NEAR(outV->getAsDouble(info.start + k, c), sourceNormal, 1e-6);
                }
            }
            ++reversed;
        }
        // Without this the loop would pass even if no output face came from B.
        EXPECT_GT(reversed, 0);
    }
}

TEST_F(BooleanTransfer, SixtyFourBitValuesComeThroughWhole) {
    geo::Attribute* id =
        a().addAttribute(geo::AttributeOwner::Point, "id", geo::Storage::Int64, 1, 0, nullptr);
    // An open two-point line far from both boxes, which no cut touches. Its points follow the
    // box's eight corners, so p is 8.
    const int64_t p = addPoints(a(), {{5, 5, 5}, {6, 5, 5}});
    addPolygon(a(), {p, p + 1}, false);
    for (int64_t point = 0; point < a().pointCount(); ++point) {
        // Writes the 64-bit storage directly, since setFromDouble would round the number before
        // the node ever saw it.
        std::get<1>(id->values).set(point, 0, kBig + point);
    }
    geo::Attribute* prim =
        a().addAttribute(geo::AttributeOwner::Primitive, "pid", geo::Storage::Int64, 1, 0, nullptr);
    for (int64_t q = 0; q < a().primitiveCount(); ++q) {
        // Steps of two keep each value odd, and so unrepresentable as a double.
        std::get<1>(prim->values).set(q, 0, kBig + 2 * q);
    }
    ASSERT_EQ(cook(), "no failure");
    const auto& ids = std::get<1>(out().findAttribute(geo::AttributeOwner::Point, "id")->values);
    const auto& pids = std::get<1>(out().findAttribute(geo::AttributeOwner::Primitive, "pid")->values);
    // The line's points and its primitive are expected at the end of the output, so they are
    // addressed from there.
    const int64_t last = out().pointCount() - 1;
    EXPECT_EQ(ids.get(last - 1, 0), kBig + p);
    EXPECT_EQ(ids.get(last, 0), kBig + p + 1);
    EXPECT_EQ(pids.get(out().primitiveCount() - 1, 0), kBig + 2 * (a().primitiveCount() - 1));
    int fromA = 0;
    for (int64_t point = 0; point < out().pointCount(); ++point) {
        const long long value = ids.get(point, 0);
        // B has no "id", so zero marks a point without a value from A. Others must stay within A's
        // ids, kBig to kBig + 9; the first one rounded through a double would fall just below.
        if (value != 0) {
            EXPECT_GE(value, kBig) << point;
            EXPECT_LT(value, kBig + a().pointCount()) << point;
            ++fromA;
        }
    }
    EXPECT_GT(fromA, 8);
    for (int64_t q = 0; q < out().primitiveCount(); ++q) {
        const long long value = pids.get(q, 0);
        // A rounded id would be even and leave an odd difference from kBig.
        EXPECT_TRUE(value == 0 || (value - kBig) % 2 == 0) << q;
    }
}

}  // namespace
}  // namespace zv
