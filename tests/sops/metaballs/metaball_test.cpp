/*
 * Cooks Metaball nodes and checks the one point they output: its position, 3x3 transform, weight,
 * kernel name and exponents. In the table test a node is cooked once with defaults, changed by a
 * setup function and cooked again, so that a failing second cook can be compared with the earlier
 * output. Some checks hand the geometry on to metaball::readBall or metaball::kernel, which ties
 * the written attributes to the code that evaluates the field.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/attribute.h"
#include "core/math/mat4.h"
#include "core/math/xform.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/metaball/metaball_field.h"
#include "sops/metaballs/metaball.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::setParm;
using sop_test::setText;

constexpr const char* kThresholdMessage =
    "A scale can only be computed to match a threshold radius when the weight is either greater than 1 or "
    "less "
    "than -1.";

// The trailing 0 selects the first point, which is enough because the node outputs exactly one.
std::vector<double> pointTuple(const geo::Detail& d, const char* name) {
    return sop_test::tupleOf(d, geo::AttributeOwner::Point, name, 0);
}

std::string kernelText(const geo::Detail& d) {
    const geo::Attribute* a = d.findAttribute(geo::AttributeOwner::Point, "metakernel");
    std::string text = "<none>";
    if (a && a->storage == geo::Storage::String) {
        d.strings()->get(static_cast<int32_t>(a->getAsDouble(0, 0)), text);
    }
    return text;
}

class MetaballTest : public testing::Test {
protected:
    // Declared before the node, so it is built first and outlives the node that points to it.
    StringsTable strings;
    Metaball node{3, TrackedString("metaball1"), &strings, 0};
};

TEST_F(MetaballTest, DefaultsMakeOneFieldBallInTheGroup) {
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(node.cookCount(), 1);
    const geo::Detail& d = *node.outputGeo(0);
    EXPECT_EQ(d.pointCount(), 1);
    EXPECT_EQ(d.vertexCount(), 0);
    EXPECT_EQ(d.primitiveCount(), 0);
    EXPECT_EQ(pointTuple(d, "P"), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(pointTuple(d, "metatransform"), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(d.findAttribute(geo::AttributeOwner::Point, "metatransform")->typeInfo, geo::kTypeInfoMatrix3);
    EXPECT_EQ(pointTuple(d, "metaweight"), (std::vector<double>{2}));
    EXPECT_EQ(kernelText(d), "wyvill");
    EXPECT_EQ(pointTuple(d, "metaexpxy"), (std::vector<double>{1}));
    EXPECT_EQ(pointTuple(d, "metaexpz"), (std::vector<double>{1}));
    EXPECT_EQ(sop_test::groupMembers(d, geo::AttributeOwner::Point, "metaball"), (std::vector<int64_t>{0}));
    for (const char* name : {"metaweight", "metaexpxy", "metaexpz"}) {
        EXPECT_EQ(d.findAttribute(geo::AttributeOwner::Point, name)->storage, geo::Storage::Float) << name;
    }
    // Reading the ball back shows that the attributes have the names and types that the field code
    // expects.
    metaball::Ball ball;
    ASSERT_TRUE(metaball::readBall(d, 0, ball));
    EXPECT_EQ(ball.weight, 2);
}

TEST_F(MetaballTest, CookCases) {
    // A null failure means that the second cook must succeed and that check then runs. With a
    // failure text, check is null and must not be called.
    struct Case {
        const char* name;
        std::function<void(Metaball&)> setUp;
        const char* failure;
        std::function<void(const geo::Detail&)> check;
    };
    const Case cases[] = {
        {"threshold radii double exactly in float", [](Metaball& n) { setParm(n, "mode", 0, 1); }, nullptr,
         [](const geo::Detail& d) {
             // The default weight 2 needs a kernel value of 1/2 at the given radius 1. The default
             // kernel has that value halfway out, so each radius doubles to 2, with no rounding to
             // allow for.
             EXPECT_EQ(pointTuple(d, "metatransform"), (std::vector<double>{2, 0, 0, 0, 2, 0, 0, 0, 2}));
         }},
        {"threshold with weight 1",
         [](Metaball& n) {
             // Weight 1 lies on the excluded boundary, and so does -1 below.
             setParm(n, "mode", 0, 1);
             setParm(n, "metaweight", 0, 1);
         },
         kThresholdMessage, nullptr},
        {"threshold with weight 0.5",
         [](Metaball& n) {
             setParm(n, "mode", 0, 1);
             setParm(n, "metaweight", 0, 0.5);
         },
         kThresholdMessage, nullptr},
        {"threshold with weight -1",
         [](Metaball& n) {
             setParm(n, "mode", 0, 1);
             setParm(n, "metaweight", 0, -1);
         },
         kThresholdMessage, nullptr},
        {"threshold with weight -3 scales like 3",
         [](Metaball& n) {
             setParm(n, "mode", 0, 1);
             setParm(n, "metaweight", 0, -3);
         },
         nullptr,
         [](const geo::Detail& d) {
             // The sign stays in the weight. Just the scale is computed from the size 3.
             EXPECT_EQ(pointTuple(d, "metaweight"), (std::vector<double>{-3}));
             const double scale = pointTuple(d, "metatransform")[0];
             // The ball alone reaches 1 at the given radius 1.
             EXPECT_NEAR(3 * metaball::kernel(metaball::Kernel::Wyvill, 1 / scale), 1, 1e-6);
             EXPECT_GT(scale, 1);
         }},
        {"radius (2, 1, 1) rotated 90 about z",
         [](Metaball& n) {
             setParm(n, "rad", 0, 2);
             setParm(n, "r", 2, 90);
         },
         nullptr,
         [](const geo::Detail& d) {
             const math::Mat3<double> r = math::linear3(math::rotate({0, 0, 90}, math::kXyz));
             const std::vector<double> t = pointTuple(d, "metatransform");
             for (int c = 0; c < 9; ++c) {
                 // Components 0 to 2 are the first row, the image of the x axis, so radius 2
                 // multiplies that row alone. This is scaling before rotation for row vectors.
                 const double expected = r.m[c] * (c < 3 ? 2 : 1);
                 // The product is formed in double and then narrowed, as the stored float is,
                 // which allows an exact comparison.
                 EXPECT_EQ(t[c], static_cast<float>(expected)) << "component " << c;
             }
             // The x axis of length 2 turns to (0, 2, 0) and the y axis to (-1, 0, 0).
             EXPECT_NEAR(t[1], 2, 1e-7);
             EXPECT_NEAR(t[3], -1, 1e-7);
         }},
        {"kernel text is written as typed",
         [](Metaball& n) {
             setText(n, "kernel", "Blinn");
             setParm(n, "expxy", 0, 0);
             setParm(n, "t", 1, 0.25);
         },
         nullptr,
         [](const geo::Detail& d) {
             EXPECT_EQ(kernelText(d), "Blinn");
             EXPECT_EQ(pointTuple(d, "metaexpxy"), (std::vector<double>{0}));
             EXPECT_EQ(pointTuple(d, "P"), (std::vector<double>{0, 0.25, 0}));
             metaball::Ball ball;
             ASSERT_TRUE(metaball::readBall(d, 0, ball));
             // The capital B is kept in the attribute, but readBall does not match it and falls
             // back to Wyvill. It also reads the written exponent 0 as 1.
             EXPECT_EQ(ball.kernel, metaball::Kernel::Wyvill);
             EXPECT_EQ(ball.expXY, 1);
         }},
        {"threshold uses the named kernel",
         [](Metaball& n) {
             setParm(n, "mode", 0, 1);
             setText(n, "kernel", "elendt");
         },
         nullptr,
         [](const geo::Detail& d) {
             // (1 - a)^2 = 1/2 at a = 1 - sqrt(1/2).
             const double expected = 1 / std::sqrt(1 - std::sqrt(0.5));
             // Here a is the squared distance, about 0.2929, so the scale is 1 / 0.5412, about
             // 1.848. Index 4 is the middle of the diagonal.
             EXPECT_NEAR(pointTuple(d, "metatransform")[4], expected, 1e-6);
         }},
        {"zero radius is written as a singular transform", [](Metaball& n) { setParm(n, "rad", 1, 0); },
         nullptr,
         [](const geo::Detail& d) {
             metaball::Ball ball;
             // The cook itself succeeds. It is the reader that turns down a matrix without an
             // inverse.
             EXPECT_FALSE(metaball::readBall(d, 0, ball));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StringsTable caseStrings;
        Metaball n{4, TrackedString("metaball2"), &caseStrings, 0};
        // This cook with defaults leaves the output that the failure cases compare against.
        ASSERT_EQ(cookFailure(n), "no failure");
        c.setUp(n);
        const std::string failure = cookFailure(n);
        // A second cook that ends in the threshold error is counted as well, so both kinds of case
        // reach 2.
        EXPECT_EQ(n.cookCount(), 2);
        const geo::Detail& d = *n.outputGeo(0);
        if (c.failure) {
            EXPECT_EQ(failure, c.failure);
            // The output of the earlier cook is untouched.
            EXPECT_EQ(pointTuple(d, "metaweight"), (std::vector<double>{2}));
            EXPECT_EQ(pointTuple(d, "metatransform"), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
        } else {
            ASSERT_EQ(failure, "no failure");
            EXPECT_EQ(d.pointCount(), 1);
            c.check(d);
        }
    }
}

}  // namespace
}  // namespace zv
