/*
 * Cooks OrientAlongCurve on small hand-made curves and compares the frames it writes with values
 * that can be worked out on paper. The fixture wires a source node to the tested node; a test
 * shapes the source geometry through in(), sets parameters, cooks, and reads the result through
 * out(). Parameters stay set on the node for the whole test, so loops over cases must reset what
 * they changed. The later tests use large inputs to require identical bits across thread counts
 * and point numberings, and shared storage on a recook.
 */
#include <gtest/gtest.h>

#include <tbb/global_control.h>
#include <tbb/info.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "nodes/stop_lookup.h"
#include "sops/curves/orient_along_curve.h"
#include "sops/sop_test_support.h"
#include "support/stop_requests.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using sop_test::cookFailure;
using sop_test::setParm;
using sop_test::setText;
using sop_test::tupleOf;

// Leaves room for outputs stored as float and for expected values such as 0.70710678, which are
// cut to eight digits.
constexpr double kTol = 1e-6;

// The size check returns early so that the loop cannot index past a shorter tuple. It ends only
// this helper: the calling test is marked as failed but goes on.
void expectTuple(const std::vector<double>& actual, const std::vector<double>& expected,
                 const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_NEAR(actual[k], expected[k], kTol) << what << " component " << k;
    }
}

class OrientAlongCurveTest : public testing::Test {
protected:
    // The node keeps reading from the source it is connected to. Declaration order matters: the
    // string table and the source are built before the node and destroyed after it.
    OrientAlongCurveTest() { node.connect(0, &source, 0); }

    // Editable geometry that the next cook will read; out() is the result of the latest cook, so a
    // test that needs an earlier result has to copy it.
    geo::Detail& in() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }

    // Ten separate straight polylines of three points along +x, each at its
    // own height.
    void tenCurves() {
        std::vector<std::array<double, 3>> points;
        std::vector<std::vector<int64_t>> curves;
        for (int64_t c = 0; c < 10; ++c) {
            curves.push_back({});
            for (int64_t k = 0; k < 3; ++k) {
                // Point numbers follow 3 * c + k: curve 4 owns points 12 to 14, and its middle
                // point 13 lies at (1, 4, 0). The group test relies on this to find the first
                // point of a curve.
                curves.back().push_back(static_cast<int64_t>(points.size()));
                points.push_back({static_cast<double>(k), static_cast<double>(c), 0});
            }
        }
        sop_test::setPolylines(in(), points, curves);
    }

    // One bent open polyline in the xy plane.
    void bentCurve() {
        // The edges run along (1, 0, 0), then diagonally, then along (0, 1, 0), which gives the
        // two ends tangents that are easy to state while both inner points are true bends.
        sop_test::setPolylines(in(), {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {2, 3, 0}}, {{0, 1, 2, 3}});
    }

    // The straight polyline along +x with the target up vector "y".
    void straightLine() {
        // With the tangent +x as Z axis and +y as Y axis, the X axis is Y cross Z, which is (0, 0,
        // -1). The exact values in the tests below follow from this.
        sop_test::setPolylines(in(), {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 2}});
        setParm(node, "upvectortype", 0, 2);
    }

    // cookFailure gives "no failure" for a successful cook. As the assertion sits in a helper, a
    // failed cook does not stop the test that called it.
    void cook() { ASSERT_EQ(cookFailure(node), "no failure"); }

    StringsTable strings;
    sop_test::SourceSop source{&strings};
    OrientAlongCurve node{1, TrackedString("orient1"), &strings, 0};
};

TEST_F(OrientAlongCurveTest, FailsWithoutGeometryOnItsInput) {
    // Two routes lead to the same message: a connected source that has no geometry, and an input
    // with nothing connected.
    source.setHasGeometry(false);
    EXPECT_EQ(cookFailure(node), "Not enough sources specified.");
    OrientAlongCurve unconnected{2, TrackedString("orient2"), &strings, 0};
    EXPECT_EQ(cookFailure(unconnected), "Not enough sources specified.");
}

TEST_F(OrientAlongCurveTest, DefaultsAddPointUpAndTangentAndChangeNothingElse) {
    bentCurve();
    // An attribute unrelated to the node, there to show that existing attributes survive and keep
    // their place ahead of the new ones.
    in().addAttribute(AttributeOwner::Point, "Cd", geo::Storage::Float, 3, geo::kTypeInfoColor, nullptr);
    cook();
    const geo::Detail& d = out();
    ASSERT_EQ(d.pointCount(), 4);
    ASSERT_EQ(d.vertexCount(), 4);
    ASSERT_EQ(d.primitiveCount(), 1);
    std::vector<std::string> names;
    for (const auto& a : d.attributes(AttributeOwner::Point).live) {
        std::string text;
        ASSERT_TRUE(strings.get(a->nameId, text));
        names.push_back(text);
    }
    // Compares the whole list in order, so an extra attribute fails as surely as a missing one,
    // and "up" has to be created before "N".
    EXPECT_EQ(names, (std::vector<std::string>{"P", "Cd", "up", "N"}));
    for (const AttributeOwner owner :
         {AttributeOwner::Vertex, AttributeOwner::Primitive, AttributeOwner::Detail}) {
        EXPECT_TRUE(d.attributes(owner).live.empty());
    }
    const geo::Attribute* up = d.findAttribute(AttributeOwner::Point, "up");
    const geo::Attribute* n = d.findAttribute(AttributeOwner::Point, "N");
    ASSERT_NE(up, nullptr);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(up->storage, geo::Storage::Float);
    EXPECT_EQ(up->tupleSize, 3);
    EXPECT_EQ(up->typeInfo, geo::kTypeInfoVector);
    EXPECT_EQ(n->storage, geo::Storage::Float);
    EXPECT_EQ(n->tupleSize, 3);
    EXPECT_EQ(n->typeInfo, geo::kTypeInfoNormal);
    // Tangents along the edges (averaged at the bends), up vectors of unit
    // length at right angles to them, positions untouched.
    const std::vector<double> firstTangent = tupleOf(d, AttributeOwner::Point, "N", 0);
    expectTuple(firstTangent, {1, 0, 0}, "tangent at the start");
    expectTuple(tupleOf(d, AttributeOwner::Point, "N", 3), {0, 1, 0}, "tangent at the end");
    for (int64_t p = 0; p < 4; ++p) {
        const std::vector<double> u = tupleOf(d, AttributeOwner::Point, "up", p);
        const std::vector<double> t = tupleOf(d, AttributeOwner::Point, "N", p);
        // Three dot products per point: the up vector and the tangent with themselves give 1, with
        // each other 0.
        EXPECT_NEAR(u[0] * u[0] + u[1] * u[1] + u[2] * u[2], 1, kTol) << p;
        EXPECT_NEAR(t[0] * t[0] + t[1] * t[1] + t[2] * t[2], 1, kTol) << p;
        EXPECT_NEAR(u[0] * t[0] + u[1] * t[1] + u[2] * t[2], 0, kTol) << p;
        EXPECT_EQ(sop_test::position(d, p).x, sop_test::position(in(), p).x) << p;
        EXPECT_EQ(sop_test::position(d, p).y, sop_test::position(in(), p).y) << p;
    }
}

TEST_F(OrientAlongCurveTest, StraightLineGivesExactFrameValues) {
    straightLine();
    // The toggles here, the attribute names and the type codes further down are parallel arrays,
    // so index i must mean the same output in all three.
    const char* names[][2] = {{"outputxaxis", "xaxisname"},
                              {"outputtranslation", "translationname"},
                              {"outputquaternion", "quaternionname"},
                              {"outputtransform3", "transform3name"},
                              {"outputtransform4", "transform4name"}};
    const char* values[] = {"out", "t", "orient", "m3", "m4"};
    for (size_t i = 0; i < std::size(names); ++i) {
        setParm(node, names[i][0], 0, 1);
        setText(node, names[i][1], values[i]);
    }
    cook();
    const geo::Detail& d = out();
    for (int64_t p = 0; p < 3; ++p) {
        const auto x = static_cast<double>(p);
        expectTuple(tupleOf(d, AttributeOwner::Point, "out", p), {0, 0, -1}, "X axis");
        expectTuple(tupleOf(d, AttributeOwner::Point, "up", p), {0, 1, 0}, "Y axis");
        expectTuple(tupleOf(d, AttributeOwner::Point, "N", p), {1, 0, 0}, "Z axis");
        expectTuple(tupleOf(d, AttributeOwner::Point, "t", p), {x, 0, 0}, "translation");
        // A quarter turn about y, stored as x, y, z, w: sin 45° on the y component and cos 45°
        // last. It carries +z to +x, as the Z axis expects.
        expectTuple(tupleOf(d, AttributeOwner::Point, "orient", p), {0, 0.70710678, 0, 0.70710678},
                    "quaternion");
        // The rows are the X, Y and Z axes just checked, in that order.
        expectTuple(tupleOf(d, AttributeOwner::Point, "m3", p), {0, 0, -1, 0, 1, 0, 1, 0, 0}, "3x3");
        // The same three rows, each padded with a 0, and a fourth row holding the translation: for
        // point 2, component 12 is 2.
        expectTuple(tupleOf(d, AttributeOwner::Point, "m4", p),
                    {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, x, 0, 0, 1}, "4x4");
    }
    const int32_t types[] = {geo::kTypeInfoVector, geo::kTypeInfoPoint, geo::kTypeInfoQuaternion,
                             geo::kTypeInfoMatrix3, geo::kTypeInfoMatrix};
    for (size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(d.findAttribute(AttributeOwner::Point, values[i])->typeInfo, types[i]) << values[i];
    }
}

TEST_F(OrientAlongCurveTest, VertexClassWritesEachVertexItsOwnFrame) {
    // Two curves through point 1, the second running back along -x.
    sop_test::setPolylines(in(), {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{0, 1, 2}, {3, 2, 1}});
    setParm(node, "upvectortype", 0, 2);
    setParm(node, "class", 0, 1);
    cook();
    const geo::Detail& d = out();
    EXPECT_EQ(d.findAttribute(AttributeOwner::Point, "N"), nullptr);
    ASSERT_NE(d.findAttribute(AttributeOwner::Vertex, "N"), nullptr);
    for (int64_t v = 0; v < 6; ++v) {
        expectTuple(tupleOf(d, AttributeOwner::Vertex, "N", v), {v < 3 ? 1.0 : -1.0, 0, 0},
                    "vertex " + std::to_string(v));
    }
}

// The cook looks at the session's stop before the frames, after them and
// before writing the outputs; a stop at any of those looks fails it.
TEST_F(OrientAlongCurveTest, TheSessionsStopEndsTheCook) {
    // Two curves sharing point 2.
    sop_test::setPolylines(in(), {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}, {4, 2, 0}},
                           {{0, 1, 2}, {2, 3, 4}});
    // One value for each of the three looks: 0 stops the cook at the first, 2 lets two pass and
    // stops it at the last. The lookup is local to the pass, so every pass installs its own.
    for (const int64_t polls : {0, 1, 2}) {
        const test::StopAfterPolls asked(polls);
        StopLookup lookup(asked.stop());
        node.setNodeLookup(&lookup);
        EXPECT_EQ(cookFailure(node), kCookInterrupted) << polls;
    }
    // The limit of 100 lies far above the number of looks, so the same node cooks normally after
    // three interrupted cooks.
    const test::StopAfterPolls never(100);
    StopLookup lookup(never.stop());
    node.setNodeLookup(&lookup);
    cook();
}

// Points without a curve still receive the attributes. The quaternion is zero in all four
// components too, not the identity with w at 1.
TEST_F(OrientAlongCurveTest, InputWithoutPrimitivesGetsZeroOutputs) {
    in().setPointCount(5);
    setParm(node, "outputquaternion", 0, 1);
    cook();
    for (const char* name : {"up", "N", "orient"}) {
        const geo::Attribute* a = out().findAttribute(AttributeOwner::Point, name);
        ASSERT_NE(a, nullptr) << name;
        for (int64_t p = 0; p < 5; ++p) {
            for (int64_t k = 0; k < a->tupleSize; ++k) {
                EXPECT_EQ(a->getAsDouble(p, k), 0) << name;
            }
        }
    }
}

struct GroupCase {
    const char* pattern;
    // Primitives that get frames, or a failure.
    std::vector<int64_t> processed;
    // Null when the cook should succeed; otherwise the expected message, and the list of
    // primitives is ignored.
    const char* failure;
};

const std::vector<int64_t> kAll = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// A pattern made only of names that selects nothing falls back to all curves, whether the group is
// absent or exists without members. A pattern with numbers is taken literally: "100-200" and "^3"
// select nothing and no curve gets a frame, though the cook succeeds.
const GroupCase kGroupCases[] = {
    {"missing", kAll, nullptr},           {"100-200", {}, nullptr},      {"^a !b", kAll, nullptr},
    {"^missing", kAll, nullptr},          {"_x", kAll, nullptr},         {"empty", kAll, nullptr},
    {"evens", {0, 2, 4, 6, 8}, nullptr},  {"3 7-8", {3, 7, 8}, nullptr}, {"^3", {}, nullptr},
    {"2a", {}, "Invalid group pattern."},
};

TEST_F(OrientAlongCurveTest, GroupChoosesTheCurvesNamesOnlyPatternsFallBackToAll) {
    for (const GroupCase& c : kGroupCases) {
        // Geometry and groups are rebuilt for each pattern, so no case sees groups from the one
        // before.
        tenCurves();
        geo::ElementGroup* evens = in().addGroup(AttributeOwner::Primitive, "evens", false, false);
        for (int64_t prim = 0; prim < 10; prim += 2) {
            evens->add(prim);
        }
        in().addGroup(AttributeOwner::Primitive, "empty", false, false);
        setText(node, "group", c.pattern);
        if (c.failure) {
            EXPECT_EQ(cookFailure(node), c.failure) << c.pattern;
            continue;
        }
        ASSERT_EQ(cookFailure(node), "no failure") << c.pattern;
        std::vector<int64_t> processed;
        for (int64_t prim = 0; prim < 10; ++prim) {
            // Reads the first point of the curve. A processed curve along +x has 1 in the first
            // component, while a skipped one keeps the zero of a newly made attribute.
            const std::vector<double> tangent = tupleOf(out(), AttributeOwner::Point, "N", prim * 3);
            ASSERT_EQ(tangent.size(), 3u) << c.pattern;
            if (tangent[0] != 0) {
                processed.push_back(prim);
            }
        }
        EXPECT_EQ(processed, c.processed) << c.pattern;
    }
}

TEST_F(OrientAlongCurveTest, TranslationIntoPositionsOnlyForPointClass) {
    for (const int32_t cls : {0, 1}) {
        straightLine();
        // Marks the positions with a type other than a plain point, so that the later check can
        // tell whether writing the translation changes it.
        in().P()->typeInfo = geo::kTypeInfoHPoint;
        geo::Attribute* trans =
            in().addAttribute(AttributeOwner::Point, "trans", geo::Storage::Float, 3, 0, nullptr);
        for (int64_t p = 0; p < 3; ++p) {
            // Lifts the frames by 5 in z. With "transformbyattribs" on, the translation of point 1
            // becomes (1, 0, 5), which differs from its position and so shows whether it was
            // written.
            trans->setFromDouble(p, 2, 5);
        }
        setParm(node, "transformbyattribs", 0, 1);
        setParm(node, "class", 0, cls);
        setParm(node, "outputtranslation", 0, 1);
        cook();
        const geo::Detail& d = out();
        EXPECT_EQ(d.findAttribute(AttributeOwner::Vertex, "P"), nullptr) << cls;
        EXPECT_EQ(d.P()->tupleSize, 3);
        EXPECT_EQ(d.P()->typeInfo, geo::kTypeInfoHPoint);
        for (int64_t p = 0; p < 3; ++p) {
            // The translation goes to "P" under its default name. Class 0 moves the points to z =
            // 5; class 1 leaves them at 0 and makes no vertex attribute called "P" either.
            expectTuple(tupleOf(d, AttributeOwner::Point, "P", p),
                        {static_cast<double>(p), 0, cls == 0 ? 5.0 : 0.0}, "class " + std::to_string(cls));
        }
    }
}

// These outputs have 4, 9 and 16 components. Aiming one at "P" must neither fail the cook nor
// widen or alter the positions.
TEST_F(OrientAlongCurveTest, WideOutputsIntoPositionsAreSkipped) {
    const char* wide[][2] = {{"outputquaternion", "quaternionname"},
                             {"outputtransform3", "transform3name"},
                             {"outputtransform4", "transform4name"}};
    for (const auto& o : wide) {
        bentCurve();
        setParm(node, o[0], 0, 1);
        setText(node, o[1], "P");
        cook();
        EXPECT_EQ(out().P()->tupleSize, 3) << o[0];
        for (int64_t p = 0; p < 4; ++p) {
            EXPECT_EQ(sop_test::position(out(), p).x, sop_test::position(in(), p).x) << o[0];
            EXPECT_EQ(sop_test::position(out(), p).y, sop_test::position(in(), p).y) << o[0];
        }
        // The name "P" stays on the parameter, so the toggle has to go off again for the next pass
        // to test one output alone.
        setParm(node, o[0], 0, 0);
    }
}

TEST_F(OrientAlongCurveTest, ExistingAttributesAreConvertedOrReplaced) {
    straightLine();
    // Wider than the output and of another storage: conversion to float replaces the first three
    // components and keeps the fourth, hence {0, 1, 0, 7} below.
    geo::Attribute* up = in().addAttribute(AttributeOwner::Point, "up", geo::Storage::Int, 4, 0, nullptr);
    geo::Attribute* orient =
        in().addAttribute(AttributeOwner::Point, "orient", geo::Storage::String, 1, 0, nullptr);
    for (int64_t p = 0; p < 3; ++p) {
        for (int64_t k = 0; k < 4; ++k) {
            up->setFromDouble(p, k, 7);
        }
        // String attributes hold an integer index for each element, with the text itself
        // registered through addString.
        std::get<geo::PageAttribute<int>>(orient->values).set(p, 0, orient->addString("text"));
    }
    setParm(node, "outputquaternion", 0, 1);
    cook();
    const geo::Detail& d = out();
    const geo::Attribute* u = d.findAttribute(AttributeOwner::Point, "up");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->storage, geo::Storage::Float);
    EXPECT_EQ(u->typeInfo, geo::kTypeInfoVector);
    const geo::Attribute* q = d.findAttribute(AttributeOwner::Point, "orient");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->storage, geo::Storage::Float);
    EXPECT_EQ(q->typeInfo, geo::kTypeInfoQuaternion);
    for (int64_t p = 0; p < 3; ++p) {
        expectTuple(tupleOf(d, AttributeOwner::Point, "up", p), {0, 1, 0, 7}, "up");
        expectTuple(tupleOf(d, AttributeOwner::Point, "orient", p), {0, 0.70710678, 0, 0.70710678}, "orient");
    }
}

// When the node creates the point normal, an existing vertex "N" is removed. When the points
// already had an "N", the vertex one stays, and the point attribute is rewritten as float even if
// it was double.
TEST_F(OrientAlongCurveTest, VertexNormalGoesOnlyWhenThePointNormalIsNew) {
    for (const bool pointNormal : {false, true}) {
        straightLine();
        in().addAttribute(AttributeOwner::Vertex, "N", geo::Storage::Float, 3, geo::kTypeInfoNormal, nullptr);
        if (pointNormal) {
            in().addAttribute(AttributeOwner::Point, "N", geo::Storage::Double, 3, geo::kTypeInfoNormal,
                              nullptr);
        }
        cook();
        EXPECT_EQ(out().findAttribute(AttributeOwner::Vertex, "N") != nullptr, pointNormal) << pointNormal;
        const geo::Attribute* n = out().findAttribute(AttributeOwner::Point, "N");
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->storage, geo::Storage::Float);
        expectTuple(tupleOf(out(), AttributeOwner::Point, "N", 1), {1, 0, 0}, "point N");
    }
}

// Neither name is set, so both outputs use "transform". The result must be wholly the 4x4, with 16
// components and its own type code, and not a 3x3 in a wider tuple.
TEST_F(OrientAlongCurveTest, BothTransformsUnderOneNameEndAsTheFourByFour) {
    straightLine();
    setParm(node, "outputtransform3", 0, 1);
    setParm(node, "outputtransform4", 0, 1);
    cook();
    const geo::Attribute* m = out().findAttribute(AttributeOwner::Point, "transform");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->tupleSize, 16);
    EXPECT_EQ(m->typeInfo, geo::kTypeInfoMatrix);
    expectTuple(tupleOf(out(), AttributeOwner::Point, "transform", 2),
                {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 2, 0, 0, 1}, "transform");
}

TEST_F(OrientAlongCurveTest, EmptyNameOrOffToggleWritesNothing) {
    straightLine();
    setText(node, "zaxisname", "");
    setParm(node, "outputxaxis", 0, 0);
    cook();
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "N"), nullptr);
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "out"), nullptr);
    // Shows that the cook did run and that leaving out some outputs does not hold back the others.
    EXPECT_NE(out().findAttribute(AttributeOwner::Point, "up"), nullptr);
}

// One row of the curvature test: which attributes the input carries, which switches are on, and
// the outcome. Added attributes are never filled, so they read as zero.
struct CurvatureCase {
    const char* what;
    bool adjust;
    // "curvature" of this many components (0: none), read when enabled.
    int curvatureSize;
    bool curvatureOn;
    // "speed" of 1 component (or a string), read when scaled by it.
    bool speed;
    bool speedIsString;
    bool scaleBySpeed;
    // Expected outcome: true when the up vector should lean away from +z.
    bool tilted;
};

// A "curvature" attribute replaces the computed one only when it is enabled and has three
// components; otherwise the computed curvature still tilts the up vector. A zero "speed" cancels
// the tilt when scaling by it is on, but a string attribute of that name is ignored.
const CurvatureCase kCurvatureCases[] = {
    {"adjustment off", false, 3, true, true, false, true, false},
    {"computed curvature", true, 0, false, false, false, false, true},
    {"zero curvature attribute", true, 3, true, false, false, false, false},
    {"curvature attribute not enabled", true, 3, false, false, false, false, true},
    {"curvature attribute of two components", true, 2, true, false, false, false, true},
    {"missing curvature attribute", true, 0, true, false, false, false, true},
    {"zero curvature scale attribute", true, 0, false, true, false, true, false},
    {"curvature scale attribute not used", true, 0, false, true, false, false, true},
    {"string curvature scale attribute", true, 0, false, true, true, true, true},
};

TEST_F(OrientAlongCurveTest, CurvatureAdjustmentTiltsUpTowardTheTurn) {
    // A quarter circle in the xy plane with the target up +z: the curvature
    // points inward, and the adjusted up vector leans toward it.
    for (const CurvatureCase& c : kCurvatureCases) {
        std::vector<std::array<double, 3>> points;
        std::vector<int64_t> curve;
        for (int k = 0; k <= 8; ++k) {
            // Angles run from 0 to 45 degrees on a circle of radius 1. Point 4, read below, sits
            // at 22.5 degrees, where the direction to the centre is about (-0.92, -0.38, 0).
            const double a = 0.25 * std::numbers::pi * k / 8;
            points.push_back({std::cos(a), std::sin(a), 0});
            curve.push_back(k);
        }
        sop_test::setPolylines(in(), points, {curve});
        if (c.curvatureSize > 0) {
            in().addAttribute(AttributeOwner::Point, "curvature", geo::Storage::Float, c.curvatureSize, 0,
                              nullptr);
        }
        if (c.speed) {
            in().addAttribute(AttributeOwner::Point, "speed",
                              c.speedIsString ? geo::Storage::String : geo::Storage::Float, 1, 0, nullptr);
        }
        // Every switch is set in each pass, including those that are off, because the node keeps
        // the values of the previous case.
        setParm(node, "upvectortype", 0, 3);
        setParm(node, "adjustupcurvature", 0, c.adjust);
        setParm(node, "curvaturescale", 0, 0.5);
        setParm(node, "enablecurvatureattrib", 0, c.curvatureOn);
        setParm(node, "enablecurvaturescaleattrib", 0, c.scaleBySpeed);
        cook();
        const std::vector<double> up = tupleOf(out(), AttributeOwner::Point, "up", 4);
        if (c.tilted) {
            // Leaning toward the centre makes x clearly negative. Without the adjustment the up
            // vector is the target +z and x is 0.
            EXPECT_LT(up[0], -0.1) << c.what;
        } else {
            EXPECT_NEAR(up[0], 0, kTol) << c.what;
        }
    }
}

// Bent curves of five vertices, either sharing points or each on five
// points of its own; reversed numbers the own points against vertex order.
void bentCurves(geo::Detail& d, bool shared, bool reversed = false) {
    constexpr int64_t kCurves = 900;
    // Sharing curves draw on 3000 points; separate ones need 5 * 900 = 4500.
    const int64_t count = shared ? 3000 : 5 * kCurves;
    std::vector<std::array<double, 3>> points(static_cast<std::size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        const double a = 0.37 * static_cast<double>(i);
        // Reversing moves the coordinates along with the numbers: sample 0 lands on point 4499,
        // and curve 0 then lists 4499, 4498 and so on. Each vertex therefore keeps its position,
        // and only the point number differs.
        const int64_t at = reversed ? count - 1 - i : i;
        points[static_cast<std::size_t>(at)] = {std::cos(a) * (1 + 0.001 * static_cast<double>(i)),
                                                std::sin(1.3 * a), 0.01 * static_cast<double>(i)};
    }
    std::vector<std::vector<int64_t>> curves;
    for (int64_t c = 0; c < kCurves; ++c) {
        if (shared) {
            // Three consecutive points and two scattered ones. Curve 10 uses 30, 31, 32, 75 and
            // 111, so it meets curves 25 and 37 at their first points. The remainder keeps the
            // last two numbers below 3000.
            curves.push_back({c * 3, c * 3 + 1, c * 3 + 2, (c * 7 + 5) % 3000, (c * 11 + 1) % 3000});
            continue;
        }
        curves.emplace_back();
        for (int64_t k = 0; k < 5; ++k) {
            curves.back().push_back(reversed ? count - 1 - (5 * c + k) : 5 * c + k);
        }
    }
    sop_test::setPolylines(d, points, curves);
}

const char* const kAllOutputNames[] = {"out", "up", "N", "t", "orient", "m3", "transform"};

// Every output on, the translation into "t" and the 3x3 into "m3".
void enableEveryOutput(OrientAlongCurve& node) {
    // The up vector and the tangent are not listed because they are on by default.
    for (const char* toggle :
         {"outputxaxis", "outputtranslation", "outputquaternion", "outputtransform3", "outputtransform4"}) {
        setParm(node, toggle, 0, 1);
    }
    // Separate names keep the 3x3 from being overwritten by the 4x4, and keep the translation out
    // of the positions.
    setText(node, "transform3name", "m3");
    setText(node, "translationname", "t");
    setParm(node, "stretcharoundturns", 0, 1);
}

// The values of every output at point p.
std::vector<float> pointValues(const geo::Detail& d, int64_t p) {
    // Names and components are visited in a fixed order, so two results can be compared index by
    // index.
    std::vector<float> values;
    for (const char* name : kAllOutputNames) {
        const geo::Attribute* a = d.findAttribute(AttributeOwner::Point, name);
        EXPECT_NE(a, nullptr) << name;
        // A missing attribute is reported above without ending the function, so the loop has to
        // guard against null itself.
        for (int64_t k = 0; a && k < a->tupleSize; ++k) {
            // Takes the stored float itself, as callers compare bytes. The typed access also
            // throws if an output is stored as something other than float.
            values.push_back(std::get<geo::PageAttribute<float>>(a->values).get(p, k));
        }
    }
    return values;
}

TEST_F(OrientAlongCurveTest, OneThreadAndAllThreadsGiveIdenticalBits) {
    // Shared points are the harder case: several curves meet at one point, and the value it gets
    // must not depend on which thread arrives first.
    for (const bool shared : {true, false}) {
        bentCurves(in(), shared);
        enableEveryOutput(node);
        auto snapshot = [&] {
            std::vector<float> values;
            for (int64_t p = 0; p < out().pointCount(); ++p) {
                const std::vector<float> v = pointValues(out(), p);
                values.insert(values.end(), v.begin(), v.end());
            }
            return values;
        };
        std::vector<float> single;
        {
            // Limited to this block on purpose. When several such controls exist, the smallest
            // limit applies, so this one has to be gone before the parallel cook.
            const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
            cook();
            single = snapshot();
        }
        const tbb::global_control all(tbb::global_control::max_allowed_parallelism,
                                      static_cast<size_t>(tbb::info::default_concurrency()));
        cook();
        const std::vector<float> many = snapshot();
        ASSERT_EQ(single.size(), many.size()) << "shared " << shared;
        // Compares bytes with no tolerance, so even 0 against -0 counts as a difference. The size
        // assertion before it keeps the comparison inside both arrays.
        EXPECT_EQ(std::memcmp(single.data(), many.data(), single.size() * sizeof(float)), 0)
            << "shared " << shared;
    }
}

TEST_F(OrientAlongCurveTest, PointsInVertexOrderGetTheValuesOfAnyOtherNumbering) {
    // In vertex order the points are written from the frame loop; numbered
    // against it they take the general way.
    bentCurves(in(), false);
    enableEveryOutput(node);
    cook();
    // A copy of the first result, needed because the second cook changes what out() returns.
    geo::Detail inOrder(&strings);
    inOrder = out();
    bentCurves(in(), false, true);
    cook();
    const int64_t count = out().pointCount();
    ASSERT_EQ(inOrder.pointCount(), count);
    for (int64_t p = 0; p < count; ++p) {
        const std::vector<float> a = pointValues(inOrder, p);
        // Point p in the first numbering is point 4499 - p in the second: both stand for the same
        // vertex at the same position.
        const std::vector<float> b = pointValues(out(), count - 1 - p);
        ASSERT_EQ(a.size(), b.size());
        ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << "point " << p;
    }
}

TEST_F(OrientAlongCurveTest, RecookOfItsOwnOutputSharesEveryPage) {
    tenCurves();
    setParm(node, "upvectortype", 0, 2);
    cook();
    // The input now already holds the "up" and "N" values that the next cook will compute again.
    in() = out();
    cook();
    for (const char* name : {"up", "N"}) {
        const auto& a =
            std::get<geo::PageAttribute<float>>(out().findAttribute(AttributeOwner::Point, name)->values);
        const auto& b =
            std::get<geo::PageAttribute<float>>(in().findAttribute(AttributeOwner::Point, name)->values);
        ASSERT_EQ(a.size(), b.size());
        // Compares the storage words, not the values: equal words mean that the recook left the
        // existing page in place when the results matched it, instead of writing a new one.
        EXPECT_EQ(a.slot(0).word, b.slot(0).word) << name;
    }
}

}  // namespace
}  // namespace zv
