/*
 * Checks how curve frames become attribute values such as axes, translations, quaternions and
 * matrices, for one frame, for several vertices of a point and for whole geometries. The general
 * path is computeCurveFrames, which fills the frames and done flags of a scratch object, then
 * buildPointRuns, which groups framed vertices by point, then the writers; vertex outputs need no
 * runs. When each vertex has its own point, writeOwnPointOutputs does the work in one call, and
 * the last test holds it to the same bits and the same page sharing as the general path.
 */
#include "geo/frame/frame_outputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/frame/curve_frames.h"

namespace zv::frame {
namespace {

// Outputs are floats while the expected values are worked out in double, so they are compared
// within this tolerance.
constexpr double kTol = 1e-6;
constexpr double kDeg = std::numbers::pi / 180.0;

// Twelve numbers: the X, Y and Z rows, then the translation. Missing ones become 0, so nine
// numbers give a frame at the origin.
Xform frameOf(const std::vector<double>& m) {
    Xform f;
    for (std::size_t i = 0; i < 12; ++i) {
        f.m[i] = i < m.size() ? m[i] : 0.0;
    }
    return f;
}

// s times the rotation by angle degrees about z (row vectors), at t.
Xform scaledTurn(double s, double angle, const std::vector<double>& t = {0, 0, 0}) {
    // With row vectors the X row is the image of x: s = 2 and 90 degrees make it (0, 2, 0).
    const double c = std::cos(angle * kDeg);
    const double n = std::sin(angle * kDeg);
    return frameOf({s * c, s * n, 0, -s * n, s * c, 0, 0, 0, s, t[0], t[1], t[2]});
}

// got has no size of its own, so the caller must supply at least as many floats as want holds.
void expectValues(const float* got, const std::vector<double>& want, const std::string& what) {
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i], want[i], kTol) << what << " component " << i;
    }
}

// The length of value doubles as the expected output size of the kind.
struct ValueCase {
    const char* what;
    int32_t kind;
    Xform frame;
    std::vector<double> value;
};

// Rows X (0, 0, -2), Y (0, 2, 0), Z (2, 0, 0): twice the quarter turn about y.
const Xform kTurnY = frameOf({0, 0, -2, 0, 2, 0, 2, 0, 0, 1, 2, 3});
const Xform kSingular = frameOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 5, 6});

// Quaternions are stored x, y, z, w: the quarter turn about y is (0, sin 45, 0, cos 45). A frame
// with zero axes has no rotation, so its quaternion is the identity, while its 3x3 passes through
// unchanged. The reflection diag(-1, 1, 1) is negated to diag(1, -1, -1), a proper half turn about
// x. The 4x4 adds a fourth column of 0, 0, 0, 1.
const ValueCase kValueCases[] = {
    {"x axis", kOutputXAxis, kTurnY, {0, 0, -2}},
    {"y axis", kOutputYAxis, kTurnY, {0, 2, 0}},
    {"z axis", kOutputZAxis, kTurnY, {2, 0, 0}},
    {"translation", kOutputTranslation, kTurnY, {1, 2, 3}},
    {"quaternion without the scale", kOutputQuaternion, kTurnY, {0, std::sqrt(0.5), 0, std::sqrt(0.5)}},
    {"3x3", kOutputTransform3, kTurnY, {0, 0, -2, 0, 2, 0, 2, 0, 0}},
    {"4x4", kOutputTransform4, kTurnY, {0, 0, -2, 0, 0, 2, 0, 0, 2, 0, 0, 0, 1, 2, 3, 1}},
    {"singular quaternion", kOutputQuaternion, kSingular, {0, 0, 0, 1}},
    {"singular 3x3", kOutputTransform3, kSingular, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"reflection: the half turn about x",
     kOutputQuaternion,
     frameOf({-1, 0, 0, 0, 1, 0, 0, 0, 1}),
     {1, 0, 0, 0}},
};

TEST(FrameOutputs, ValueOfOneFrame) {
    for (const ValueCase& c : kValueCases) {
        // A wrong size would make the comparison below read components the call didn't write, so
        // the test stops here.
        ASSERT_EQ(frameOutputSize(c.kind), static_cast<int32_t>(c.value.size())) << c.what;
        float out[kMaxOutputSize] = {};
        frameOutputValue(c.kind, c.frame, out);
        if (c.kind == kOutputQuaternion) {
            // q and -q are the same rotation.
            const double sign =
                out[0] * c.value[0] + out[1] * c.value[1] + out[2] * c.value[2] + out[3] * c.value[3] < 0 ? -1
                                                                                                          : 1;
            // The dot product with the expected value decides the sign: negative means the other
            // of the two equal forms, and all four components are turned over together.
            for (int i = 0; i < 4; ++i) {
                out[i] = static_cast<float>(sign * out[i]);
            }
        }
        expectValues(out, c.value, c.what);
    }
}

TEST(FrameOutputs, SplitGivesAProperRotationTimesAStretch) {
    // A reflection, a sheared matrix and a quarter turn about z scaled by 3, so the split meets
    // both signs of the determinant.
    const std::vector<std::vector<float>> matrices = {
        {-2, 0, 0, 0, 2, 0, 0, 0, 2},
        {1, 0.5f, 0, 0, 2, 0.25f, 0.3f, 0, 1.5f},
        {0, 3, 0, -3, 0, 0, 0, 0, 3},
    };
    for (const std::vector<float>& m : matrices) {
        float r[9];
        float s[9];
        splitStretchRotation(m.data(), r, s);
        const double det = r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6]) +
                           r[2] * (r[3] * r[7] - r[4] * r[6]);
        // A determinant of 1 rules out a reflection in r; if the input has one, it must end up in
        // s.
        EXPECT_NEAR(det, 1, 1e-5);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                double product = 0;
                double orthogonal = 0;
                for (int k = 0; k < 3; ++k) {
                    // The stretch comes first: row i of s times column j of r must give back m.
                    // Next to it, the dot products of r's rows must form the identity, and s must
                    // equal its own transpose.
                    product += s[3 * i + k] * r[3 * k + j];
                    orthogonal += r[3 * i + k] * r[3 * j + k];
                }
                EXPECT_NEAR(product, m[static_cast<std::size_t>(3 * i + j)], 1e-5) << i << j;
                EXPECT_NEAR(orthogonal, i == j ? 1 : 0, 1e-5) << i << j;
                EXPECT_NEAR(s[3 * i + j], s[3 * j + i], 1e-5) << i << j;
            }
        }
    }
    float r[9];
    float s[9];
    // diag(-1, 1, 1) is no rotation, so both factors are negated: r becomes diag(1, -1, -1) and s
    // becomes -2 on the diagonal, whose product is again diag(-2, 2, 2).
    const float reflection[9] = {-2, 0, 0, 0, 2, 0, 0, 0, 2};
    splitStretchRotation(reflection, r, s);
    expectValues(r, {1, 0, 0, 0, -1, 0, 0, 0, -1}, "rotation of the reflection");
    expectValues(s, {-2, 0, 0, 0, -2, 0, 0, 0, -2}, "stretch of the reflection");
}

struct CombineCase {
    const char* what;
    int32_t kind;
    // In run order: highest vertex number first.
    std::vector<Xform> frames;
    std::vector<double> value;
};

// Axes are turned to the first one's side before averaging, so (0, 3, 0) and (0, -1, 0) give
// length (3 + 1) / 2 = 2 along +y. Quaternions are aligned likewise: at 179 and -179 degrees their
// dot product is negative, and after the flip they meet at 180 degrees instead of cancelling.
// Matrices are split first: stretches 2 and 4 give 3, angles 30 and 50 give 40, whereas a plain
// mean of the matrices would shrink the X row to about 2.96.
const CombineCase kCombineCases[] = {
    {"opposite tangents keep the first",
     kOutputZAxis,
     {frameOf({1, 0, 0, 0, 1, 0, 0, 0, 1}), frameOf({1, 0, 0, 0, 1, 0, 0, 0, -1})},
     {0, 0, 1}},
    {"lengths 1 and 3 give 2",
     kOutputYAxis,
     {frameOf({1, 0, 0, 0, 1, 0, 0, 0, 1}), frameOf({1, 0, 0, 0, 3, 0, 0, 0, 1})},
     {0, 2, 0}},
    {"opposite lengths 3 and 1 give 2 along the first",
     kOutputYAxis,
     {frameOf({1, 0, 0, 0, 3, 0, 0, 0, 1}), frameOf({1, 0, 0, 0, -1, 0, 0, 0, 1})},
     {0, 2, 0}},
    {"a zero axis counts with length 0",
     kOutputXAxis,
     {frameOf({0, 0, 0, 0, 1, 0, 0, 0, 1}), frameOf({4, 0, 0, 0, 1, 0, 0, 0, 1})},
     {2, 0, 0}},
    {"three translations average",
     kOutputTranslation,
     {scaledTurn(1, 0, {0, 0, 3}), scaledTurn(1, 0, {0, 0, 3}), scaledTurn(1, 0, {0, 0, 3})},
     {0, 0, 3}},
    {"quaternions of nearly opposite sign meet at the half turn",
     kOutputQuaternion,
     {scaledTurn(1, 179), scaledTurn(1, -179)},
     {0, 0, 1, 0}},
    {"quaternions average the angle",
     kOutputQuaternion,
     {scaledTurn(1, 20), scaledTurn(1, 60)},
     {0, 0, std::sin(20 * kDeg), std::cos(20 * kDeg)}},
    {"3x3: mean stretch times the mean rotation",
     kOutputTransform3,
     {scaledTurn(2, 30), scaledTurn(4, 50)},
     {3 * std::cos(40 * kDeg), 3 * std::sin(40 * kDeg), 0, -3 * std::sin(40 * kDeg), 3 * std::cos(40 * kDeg),
      0, 0, 0, 3}},
    {"4x4: the same with the mean translation",
     kOutputTransform4,
     {scaledTurn(2, 30, {1, 0, 0}), scaledTurn(4, 50, {3, 2, 0})},
     {3 * std::cos(40 * kDeg), 3 * std::sin(40 * kDeg), 0, 0, -3 * std::sin(40 * kDeg),
      3 * std::cos(40 * kDeg), 0, 0, 0, 0, 3, 0, 2, 1, 0, 1}},
};

TEST(FrameOutputs, CombinedOverAPointsVertices) {
    for (const CombineCase& c : kCombineCases) {
        // Frames are reached through a list of indexes, as with the runs of a point's vertices;
        // here the list is simply 0, 1, 2 and so on.
        std::vector<int32_t> run;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            run.push_back(static_cast<int32_t>(i));
        }
        float out[kMaxOutputSize] = {};
        combinedOutputValue(c.kind, c.frames.data(), run.data(), static_cast<int32_t>(run.size()), out);
        // The expected quaternions turn about z, so x and y are zero and z and w alone settle the
        // sign.
        if (c.kind == kOutputQuaternion && out[3] * c.value[3] + out[2] * c.value[2] < 0) {
            for (float& v : out) {
                v = -v;
            }
        }
        expectValues(out, c.value, c.what);
    }
}

// Polylines over points, one per list of point numbers.
struct Curves {
    // d is given the address of strings, so strings must stay declared first: members are built in
    // order and destroyed in reverse.
    StringsTable strings;
    geo::Detail d{&strings};

    Curves(const std::vector<math::Vec3d>& points, const std::vector<std::vector<int64_t>>& curves) {
        d.setPointCount(static_cast<int64_t>(points.size()));
        for (std::size_t i = 0; i < points.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                d.positions().set(static_cast<int64_t>(i), k, static_cast<float>(points[i][k]));
            }
        }
        // Both counts have to be known before the topology is filled in, so the vertices are
        // summed up ahead of the loop that sets them.
        int64_t vertices = 0;
        for (const auto& c : curves) {
            vertices += static_cast<int64_t>(c.size());
        }
        d.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(curves.size()));
        int64_t v = 0;
        for (std::size_t prim = 0; prim < curves.size(); ++prim) {
            // Curves are open and take consecutive vertex ranges: v is the first vertex here and
            // the inner loop moves it past the last.
            d.setPrimitive(static_cast<int64_t>(prim), v, static_cast<int32_t>(curves[prim].size()), false);
            for (const int64_t p : curves[prim]) {
                d.setVertexPoint(v++, p);
            }
        }
    }

    geo::PageAttribute<float>& attribute(geo::AttributeOwner owner, const char* name, int64_t size,
                                         float fill) {
        // Values start at a chosen fill, so a test can tell an element that was written from one
        // left alone. The reference returned points into the attribute held by d and must not
        // outlive it.
        geo::Attribute* a = d.addAttribute(owner, name, geo::Storage::Float, size, 0, nullptr);
        auto& store = std::get<geo::PageAttribute<float>>(a->values);
        for (int64_t e = 0; e < store.size(); ++e) {
            for (int64_t k = 0; k < size; ++k) {
                store.set(e, k, fill);
            }
        }
        return store;
    }
};

// The target keeps a pointer to values, so the store must live until the writer has run.
std::vector<FrameOutputTarget> one(int32_t kind, geo::PageAttribute<float>& values) {
    return {{kind, &values}};
}

// Ups come from a fixed vector rather than the curve's bend, which keeps expected values simple
// even on straight curves.
FrameParms upY(const geo::Detail& d) {
    FrameParms p;
    p.upIsCurveNormal = false;
    prepareFrameParms(d, p, false);
    return p;
}

// Curve 0 runs up z through point 1, curve 1 runs down z through it.
Curves crossing() {
    // Vertices 0 to 2 belong to curve 0 and 3 to 5 to curve 1, so point 1 is met by vertices 1 and
    // 4 with opposite tangents.
    return Curves({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, -1}}, {{0, 1, 2}, {3, 1, 4}});
}

TEST(FrameOutputs, PointRunsListVerticesHighestFirstAndTheFirstSignWins) {
    Curves c = crossing();
    OrientAlongCurveScratch s;
    computeCurveFrames(c.d, upY(c.d), CurveChoice::All, true, s);
    buildPointRuns(c.d, s);
    // The run of point p goes from pointStart[p] up to pointStart[p + 1]. Point 1 owns entries 1
    // and 2, holding vertices 4 and 1 in that order.
    EXPECT_EQ(std::vector<int32_t>(s.pointStart.begin(), s.pointStart.end()),
              (std::vector<int32_t>{0, 1, 3, 4, 5, 6}));
    EXPECT_EQ(std::vector<int32_t>(s.pointVertices.begin(), s.pointVertices.end()),
              (std::vector<int32_t>{0, 4, 1, 2, 3, 5}));
    geo::PageAttribute<float>& z = c.attribute(geo::AttributeOwner::Point, "N", 3, 0);
    writePointOutputs(s, one(kOutputZAxis, z));
    // Point 1 gets (0, 0, -1): vertex 4 of the downward curve heads its run, and the upward
    // tangent of vertex 1 is turned to match it.
    const std::vector<double> expected[] = {{0, 0, 1}, {0, 0, -1}, {0, 0, 1}, {0, 0, -1}, {0, 0, -1}};
    for (int64_t p = 0; p < 5; ++p) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(z.get(p, k), expected[p][static_cast<std::size_t>(k)], kTol) << "point " << p;
        }
    }
}

TEST(FrameOutputs, ElementsWithoutFramesAndExtraComponentsKeepTheirValues) {
    // Point 5 is on no curve; only curve 0 gets frames.
    Curves c({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {9, 9, 9}}, {{0, 1, 2}, {3, 4}});
    OrientAlongCurveScratch s;
    // The selection is sized by primitive and emptied before curve 0 is added, so curve 1 stays
    // without frames.
    s.selection.resize(2);
    s.selection.clear();
    s.selection.add(0);
    computeCurveFrames(c.d, upY(c.d), CurveChoice::Selection, true, s);
    buildPointRuns(c.d, s);
    // Five components for a quaternion of four: the fifth must keep the fill. No component of a
    // unit quaternion can be 7, so a 7 in component 3 means nothing was written.
    geo::PageAttribute<float>& points = c.attribute(geo::AttributeOwner::Point, "orient", 5, 7);
    writePointOutputs(s, one(kOutputQuaternion, points));
    geo::PageAttribute<float>& vertices = c.attribute(geo::AttributeOwner::Vertex, "orient", 5, 7);
    writeVertexOutputs(s, one(kOutputQuaternion, vertices));
    for (int64_t p = 0; p < 6; ++p) {
        // Points 0 to 2 lie on curve 0. Points 3 and 4 are on the unselected curve and point 5 on
        // none, so all three keep the fill.
        const bool framed = p < 3;
        EXPECT_EQ(points.get(p, 3) != 7, framed) << "point " << p;
        EXPECT_EQ(points.get(p, 4), 7) << "point " << p;
    }
    for (int64_t v = 0; v < 5; ++v) {
        const bool framed = v < 3;
        EXPECT_EQ(vertices.get(v, 3) != 7, framed) << "vertex " << v;
        EXPECT_EQ(vertices.get(v, 4), 7) << "vertex " << v;
    }
    // The frame of vertex 1 along +x with up y is the quarter turn about y.
    const float expected[4] = {0, static_cast<float>(std::sqrt(0.5)), 0, static_cast<float>(std::sqrt(0.5))};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(vertices.get(1, k), expected[k], kTol);
        EXPECT_NEAR(points.get(1, k), expected[k], kTol);
    }
}

TEST(FrameOutputs, NoCurveChoiceLeavesEveryVertexWithoutAFrame) {
    Curves c = crossing();
    OrientAlongCurveScratch s;
    computeCurveFrames(c.d, upY(c.d), CurveChoice::None, true, s);
    // The flags are still sized to the vertices when no curve is chosen, so readers can index them
    // without asking first.
    ASSERT_EQ(s.done.size(), 6u);
    for (const uint8_t d : s.done) {
        EXPECT_EQ(d, 0);
    }
    buildPointRuns(c.d, s);
    // Vertices without a frame enter no run, so the last start, which is the total length of the
    // runs, is 0.
    EXPECT_EQ(s.pointStart.back(), 0);
}

TEST(FrameOutputs, RecomputingTheSameGeometryReusesTheStorage) {
    Curves c = crossing();
    const FrameParms p = upY(c.d);
    OrientAlongCurveScratch s;
    computeCurveFrames(c.d, p, CurveChoice::All, true, s);
    buildPointRuns(c.d, s);
    // Addresses are noted after the first pass. If the second pass allocated anew for data of the
    // same size, they could differ.
    const void* frames = s.frames.data();
    const void* done = s.done.data();
    const void* starts = s.pointStart.data();
    const void* runs = s.pointVertices.data();
    const void* cursor = s.cursor.data();
    computeCurveFrames(c.d, p, CurveChoice::All, true, s);
    buildPointRuns(c.d, s);
    EXPECT_EQ(s.frames.data(), frames);
    EXPECT_EQ(s.done.data(), done);
    EXPECT_EQ(s.pointStart.data(), starts);
    EXPECT_EQ(s.pointVertices.data(), runs);
    EXPECT_EQ(s.cursor.data(), cursor);
}

TEST(FrameOutputs, RewritingEqualValuesKeepsPagesShared) {
    Curves c = crossing();
    OrientAlongCurveScratch s;
    computeCurveFrames(c.d, upY(c.d), CurveChoice::All, true, s);
    buildPointRuns(c.d, s);
    for (const int32_t kind : {kOutputYAxis, kOutputTransform4}) {
        geo::PageAttribute<float>& first =
            c.attribute(geo::AttributeOwner::Point, "a", frameOutputSize(kind), 0);
        writePointOutputs(s, one(kind, first));
        // A copied store shares its pages with the original until a write changes a value. Writing
        // what is already there must not split them, so the slots still hold the same word.
        geo::PageAttribute<float> copy(first);
        writePointOutputs(s, one(kind, copy));
        EXPECT_EQ(copy.slot(0).word, first.slot(0).word) << kind;
        geo::PageAttribute<float>& vertex =
            c.attribute(geo::AttributeOwner::Vertex, "a", frameOutputSize(kind), 0);
        writeVertexOutputs(s, one(kind, vertex));
        geo::PageAttribute<float> vertexCopy(vertex);
        writeVertexOutputs(s, one(kind, vertexCopy));
        EXPECT_EQ(vertexCopy.slot(0).word, vertex.slot(0).word) << kind;
    }
}

TEST(FrameOutputs, TargetsAreWrittenInOrderAndTheLastIntoAStoreWins) {
    Curves c = crossing();
    OrientAlongCurveScratch s;
    computeCurveFrames(c.d, upY(c.d), CurveChoice::All, true, s);
    buildPointRuns(c.d, s);
    for (const bool wideLast : {true, false}) {
        geo::PageAttribute<float>& m = c.attribute(geo::AttributeOwner::Vertex, "m", 16, 5);
        geo::PageAttribute<float>& up = c.attribute(geo::AttributeOwner::Vertex, "up", 3, 5);
        // Both transforms go into m, with another store between them, so the order has to hold
        // across the whole list and not just between neighbours.
        const std::vector<FrameOutputTarget> targets =
            wideLast ? std::vector<FrameOutputTarget>{{kOutputTransform3, &m},
                                                      {kOutputYAxis, &up},
                                                      {kOutputTransform4, &m}}
                     : std::vector<FrameOutputTarget>{
                           {kOutputTransform4, &m}, {kOutputYAxis, &up}, {kOutputTransform3, &m}};
        writeVertexOutputs(s, targets);
        for (int64_t v = 0; v < 6; ++v) {
            float narrow[kMaxOutputSize];
            float wide[kMaxOutputSize];
            float y[kMaxOutputSize];
            frameOutputValue(kOutputTransform3, s.frames[static_cast<std::size_t>(v)], narrow);
            frameOutputValue(kOutputTransform4, s.frames[static_cast<std::size_t>(v)], wide);
            frameOutputValue(kOutputYAxis, s.frames[static_cast<std::size_t>(v)], y);
            for (int k = 0; k < 16; ++k) {
                // The 3x3 covers components 0 to 8. Written last, it replaces those and leaves 9
                // to 15 from the 4x4; written first, it is fully covered. The layouts part at
                // component 3, which starts the Y row in the 3x3 but is a 0 of the fourth column
                // in the 4x4.
                EXPECT_EQ(m.get(v, k), wideLast || k >= 9 ? wide[k] : narrow[k])
                    << wideLast << " vertex " << v;
            }
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(up.get(v, k), y[k]) << wideLast << " vertex " << v;
            }
        }
    }
}

// count bent polylines of perCurve points each, numbered in vertex order,
// with gap loose points after each curve.
Curves ownPointCurves(int64_t count, int64_t perCurve, int64_t gap) {
    // Point numbers rise with the vertices, and loose points leave holes in them: two curves of 2
    // points with a gap of 1 are {0, 1} and {3, 4}, with points 2 and 5 on no curve.
    std::vector<math::Vec3d> points;
    std::vector<std::vector<int64_t>> curves;
    for (int64_t c = 0; c < count; ++c) {
        curves.emplace_back();
        for (int64_t k = 0; k < perCurve + gap; ++k) {
            // The phase moves with both the point and the curve, so frames differ along a curve
            // and between curves, and a value written to the wrong element would show.
            const double a = 0.31 * static_cast<double>(k) + 0.9 * static_cast<double>(c);
            if (k < perCurve) {
                curves.back().push_back(static_cast<int64_t>(points.size()));
            }
            points.push_back(
                {0.2 * static_cast<double>(k), std::sin(a) + static_cast<double>(c), std::cos(1.3 * a)});
        }
    }
    // Returned as a temporary, so the caller's object is built in place and d keeps the address of
    // its own strings.
    return Curves(points, curves);
}

struct OwnPointsCase {
    const char* what;
    std::vector<std::vector<int64_t>> curves;
    bool own;
};

// Point numbers must rise strictly in vertex order. {2, 1, 0} has no point in common with another
// vertex and is still refused, so a false answer doesn't prove that points are shared. With no
// curves there is nothing to break the rule.
const OwnPointsCase kOwnPointsCases[] = {
    {"points in vertex order", {{0, 1, 2}, {3, 4}}, true},
    {"loose points between the curves", {{0, 2}, {3, 5, 6}}, true},
    {"no curves", {}, true},
    {"a point on two curves", {{0, 1, 2}, {2, 3}}, false},
    {"a point twice on one curve", {{0, 1, 0}}, false},
    {"distinct points against vertex order", {{2, 1, 0}, {3, 4}}, false},
};

TEST(FrameOutputs, OwnPointsAndPositionOnlyFramesAreDetected) {
    for (const OwnPointsCase& c : kOwnPointsCases) {
        // Seven points cover the highest number used in the cases, 6; their positions play no part
        // in the answer.
        Curves g(std::vector<math::Vec3d>(7, math::Vec3d{0, 0, 0}), c.curves);
        EXPECT_EQ(verticesHaveOwnPoints(g.d), c.own) << c.what;
    }
    // Across page boundaries, with the one decrease on the last vertex.
    Curves many = ownPointCurves(400, 6, 1);
    EXPECT_TRUE(verticesHaveOwnPoints(many.d));
    // 400 curves of 6 points make 2400 vertices. Sending the last one back to point 0 breaks the
    // order at the very end, so a scan that stops early would miss it.
    many.d.setVertexPoint(many.d.vertexCount() - 1, 0);
    EXPECT_FALSE(verticesHaveOwnPoints(many.d));

    Curves c = crossing();
    geo::Attribute* n = c.d.addAttribute(geo::AttributeOwner::Point, "N", geo::Storage::Float, 3, 0, nullptr);
    const FrameParms plain;
    EXPECT_TRUE(framesReadOnlyPositions(plain));
    FrameParms p = plain;
    p.normalOnlyAttrib = n;
    EXPECT_FALSE(framesReadOnlyPositions(p));
    // Going back to plain before the next setting means one parameter at a time is on, so each
    // must suffice by itself to turn the answer to false.
    p = plain;
    p.rotateAttrib[2] = n;
    EXPECT_FALSE(framesReadOnlyPositions(p));
    p = plain;
    p.curvatureAttrib = n;
    EXPECT_FALSE(framesReadOnlyPositions(p));
    p = plain;
    p.transformByAttribs = true;
    EXPECT_FALSE(framesReadOnlyPositions(p));
}

// An output of a comparison: its kind, its store (outputs with the same
// store share it; stores are numbered in order of first use) and the
// store's size.
struct OutputSpec {
    int32_t kind;
    int32_t store;
    int64_t size;
};

struct LoopCase {
    const char* what;
    int64_t curves;
    int64_t gap;
    // Every selectEvery-th curve gets frames; 0 for all.
    int64_t selectEvery;
    std::vector<OutputSpec> outputs;
};

// Between them the cases cover stores wider than their output, loose points, a partial selection,
// a lone curve and two outputs into one store, where the order of writing decides the result. A
// 17-wide store for a 4x4 has one component that must keep its fill.
const LoopCase kLoopCases[] = {
    {"up and tangent, as the defaults", 500, 0, 0, {{kOutputYAxis, 0, 3}, {kOutputZAxis, 1, 3}}},
    {"every kind, wider stores",
     300,
     2,
     0,
     {{kOutputXAxis, 0, 4},
      {kOutputYAxis, 1, 3},
      {kOutputZAxis, 2, 3},
      {kOutputTranslation, 3, 3},
      {kOutputQuaternion, 4, 5},
      {kOutputTransform3, 5, 9},
      {kOutputTransform4, 6, 17}}},
    {"two transforms into one store", 300, 1, 0, {{kOutputTransform3, 0, 16}, {kOutputTransform4, 0, 16}}},
    {"every third curve", 400, 3, 3, {{kOutputQuaternion, 0, 4}, {kOutputZAxis, 1, 3}}},
    {"one curve", 1, 0, 0, {{kOutputYAxis, 0, 3}}},
};

// Every component of every element of a store, bit for bit.
std::vector<uint32_t> bitsOf(const geo::PageAttribute<float>& a) {
    // Comparing bits tells 0 from -0 and lets a NaN equal itself, neither of which a float
    // comparison does.
    std::vector<uint32_t> bits;
    for (int64_t e = 0; e < a.size(); ++e) {
        for (int64_t k = 0; k < a.tupleSize(); ++k) {
            const float v = a.get(e, k);
            uint32_t b = 0;
            std::memcpy(&b, &v, sizeof b);
            bits.push_back(b);
        }
    }
    return bits;
}

TEST(FrameOutputs, WritingFromTheFrameLoopMatchesTheTwoSteps) {
    for (const LoopCase& c : kLoopCases) {
        Curves g = ownPointCurves(c.curves, 7, c.gap);
        // writeOwnPointOutputs is used just for geometry that passes this check, since it doesn't
        // go through the point runs.
        ASSERT_TRUE(verticesHaveOwnPoints(g.d)) << c.what;
        const FrameParms parms = upY(g.d);
        // Separate scratch objects keep the two ways apart, so the fused one can't lean on frames
        // left by the general one.
        OrientAlongCurveScratch general;
        OrientAlongCurveScratch fused;
        CurveChoice choice = CurveChoice::All;
        if (c.selectEvery > 0) {
            choice = CurveChoice::Selection;
            // Both scratch objects get the same curves. With selectEvery 3 these are 0, 3, 6 and
            // so on, and points of the others must keep their fill.
            for (OrientAlongCurveScratch* s : {&general, &fused}) {
                s->selection.resize(c.curves);
                s->selection.clear();
                for (int64_t prim = 0; prim < c.curves; prim += c.selectEvery) {
                    s->selection.add(prim);
                }
            }
        }
        std::vector<FrameOutputTarget> generalTargets;
        std::vector<FrameOutputTarget> fusedTargets;
        for (const OutputSpec& o : c.outputs) {
            // Outputs with the same store number ask for the same attribute name, while the
            // prefixes a and b keep the stores of the two ways separate.
            const std::string name = "o" + std::to_string(o.store);
            generalTargets.push_back(
                {o.kind, &g.attribute(geo::AttributeOwner::Point, ("a" + name).c_str(), o.size, 7)});
            fusedTargets.push_back(
                {o.kind, &g.attribute(geo::AttributeOwner::Point, ("b" + name).c_str(), o.size, 7)});
        }
        // The general way in its required order: frames, then runs, then values. The single call
        // after it has to reach the same result from the same geometry and parameters.
        computeCurveFrames(g.d, parms, choice, true, general);
        buildPointRuns(g.d, general);
        writePointOutputs(general, generalTargets);
        writeOwnPointOutputs(g.d, parms, choice, fused, fusedTargets);
        EXPECT_EQ(std::vector<uint8_t>(general.done.begin(), general.done.end()),
                  std::vector<uint8_t>(fused.done.begin(), fused.done.end()))
            << c.what;
        for (std::size_t i = 0; i < c.outputs.size(); ++i) {
            EXPECT_EQ(bitsOf(*generalTargets[i].values), bitsOf(*fusedTargets[i].values))
                << c.what << " output " << i;
        }
        // Written again into copies, a page stays shared exactly when it does
        // the general way (where every write repeats the value there).
        auto copied = [&](const std::vector<FrameOutputTarget>& targets,
                          std::vector<geo::PageAttribute<float>>& copies) {
            // The targets built below point into copies, so it must not reallocate while growing;
            // the number of outputs is an upper bound on the number of stores.
            copies.reserve(targets.size());
            std::vector<FrameOutputTarget> copyTargets;
            for (std::size_t i = 0; i < c.outputs.size(); ++i) {
                const int32_t store = c.outputs[i].store;
                // Stores are numbered by first use, so a number equal to the copies made so far is
                // a new store. For stores 0, 0 the first output makes the copy and the second
                // finds size 1 and reuses it.
                if (store == static_cast<int32_t>(copies.size())) {
                    copies.emplace_back(*targets[i].values);
                }
                copyTargets.push_back({targets[i].kind, &copies[static_cast<std::size_t>(store)]});
            }
            return copyTargets;
        };
        // Declared out here because the targets returned by the lambda point into these vectors.
        std::vector<geo::PageAttribute<float>> generalCopies;
        std::vector<geo::PageAttribute<float>> fusedCopies;
        const std::vector<FrameOutputTarget> generalAgain = copied(generalTargets, generalCopies);
        const std::vector<FrameOutputTarget> fusedAgain = copied(fusedTargets, fusedCopies);
        writePointOutputs(general, generalAgain);
        writeOwnPointOutputs(g.d, parms, choice, fused, fusedAgain);
        for (std::size_t i = 0; i < c.outputs.size(); ++i) {
            EXPECT_EQ(bitsOf(*generalAgain[i].values), bitsOf(*fusedAgain[i].values))
                << c.what << " output " << i;
            // Rounds up, so a last page that is partly filled is compared as well.
            const int64_t pages = (fusedAgain[i].values->size() + geo::kPageMask) >> geo::kPageShift;
            for (int64_t page = 0; page < pages; ++page) {
                // The two ways write to different stores, so their words can't be compared with
                // each other. What must agree is whether a page still matches the one it was
                // copied from; with two transforms in one store the first write may change values
                // and split it.
                EXPECT_EQ(
                    generalAgain[i].values->slot(page).word == generalTargets[i].values->slot(page).word,
                    fusedAgain[i].values->slot(page).word == fusedTargets[i].values->slot(page).word)
                    << c.what << " output " << i << " page " << page;
            }
        }
        // With one output a store the rewrite repeats every value: pages stay shared.
        if (c.outputs.size() == 2 && c.outputs[0].store != c.outputs[1].store) {
            // The comparison above would also pass if both ways split their pages, so sharing is
            // asserted outright here.
            EXPECT_EQ(fusedAgain[0].values->slot(0).word, fusedTargets[0].values->slot(0).word) << c.what;
        }
    }
}

}  // namespace
}  // namespace zv::frame
