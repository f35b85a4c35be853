/*
 * Cooks Xform nodes on a four-point source and compares the moved points with positions worked out
 * by hand or by the small matrix functions below, which share no code with the node. The fixture
 * connects the source before each test, and the helpers write parameters, cook results being read
 * back through point and input. Further tests cover groups, the matrix attribute passed between
 * chained nodes, the pivot buttons, normals under mirroring, and the release of scratch memory.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/cook_error.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "nodes/params/type_codes.h"
#include "nodes/sop_node.h"
#include "sops/generators/box.h"
#include "sops/network/xform.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::cookFailure;

using V3 = std::array<double, 3>;

// Row-vector 4x4 matrices written out independently of the engine's math.
using M4 = std::array<std::array<double, 4>, 4>;

M4 identity() {
    M4 m{};
    for (int i = 0; i < 4; ++i) {
        m[i][i] = 1;
    }
    return m;
}

// With row vectors the left factor acts first, so mul(a, b) means a and then b. The result must
// start at zero because the inner loop adds to it.
M4 mul(const M4& a, const M4& b) {
    M4 r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            for (int k = 0; k < 4; ++k) {
                r[i][j] += a[i][k] * b[k][j];
            }
        }
    }
    return r;
}

M4 axisRotation(int axis, double degrees) {
    const double a = degrees * 3.14159265358979323846 / 180;
    const double c = std::cos(a), s = std::sin(a);
    M4 m = identity();
    // The two other axes follow in cyclic order. For axis 1 they are 2 and 0, so a positive turn
    // about y carries z toward x, and x toward -z.
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    // Right-handed: turning axis i toward axis j.
    m[i][i] = c;
    m[i][j] = s;
    m[j][i] = -s;
    m[j][j] = c;
    return m;
}

// The point counts as having a fourth coordinate of 1, which is why row 3, the translation, is
// added unscaled. The last column is ignored, as it stays (0, 0, 0, 1) for the matrices built
// here.
V3 transformPoint(const V3& p, const M4& m) {
    V3 r;
    for (int c = 0; c < 3; ++c) {
        r[c] = p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + m[3][c];
    }
    return r;
}

class XformTest : public testing::Test {
protected:
    void SetUp() override {
        // The bounds are (0, 0, -1) to (2, 2, 2) with centre (1, 1, 0.5), which the button test
        // relies on. Changing these points changes the expected numbers in many tests.
        source.setPoints({{0, 0, 0}, {2, 0, 0}, {2, 2, 2}, {0.5, 1.5, -1}});
        ASSERT_TRUE(xform.connect(0, &source, 0));
    }
    // Undoes the link while both nodes still exist, since the members are destroyed after this
    // call.
    void TearDown() override { xform.disconnect(0); }
    // Writes components 0 to 2, so name must be an existing parameter with three of them.
    void setVec(const char* name, double x, double y, double z) {
        params::Parm* p = xform.findParm(name);
        p->setNumeric(0, x);
        p->setNumeric(1, y);
        p->setNumeric(2, z);
    }
    void set(const char* name, double v) { xform.findParm(name)->setNumeric(0, v); }
    V3 point(int64_t p) const {
        const geo::Attribute* a = xform.outputGeo(0)->P();
        return {a->getAsDouble(p, 0), a->getAsDouble(p, 1), a->getAsDouble(p, 2)};
    }
    V3 input(int64_t p) const {
        const geo::Attribute* a = source.outputGeo(0)->P();
        return {a->getAsDouble(p, 0), a->getAsDouble(p, 1), a->getAsDouble(p, 2)};
    }
    void expectPoint(int64_t p, const V3& expected, double tolerance = 1e-5) {
        const V3 got = point(p);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(got[k], expected[k], tolerance) << "point " << p << " component " << k;
        }
    }

    StringsTable strings;
    sop_test::SourceSop source{&strings};
    Xform xform{1, TrackedString("xform1"), &strings, 0};
};

TEST_F(XformTest, DefaultsLeaveTheGeometryAsItWas) {
    xform.cook();
    const geo::Detail& out = *xform.outputGeo(0);
    ASSERT_EQ(out.pointCount(), 4);
    EXPECT_EQ(out.primitiveCount(), 1);
    for (int64_t p = 0; p < 4; ++p) {
        // Compared exactly, with no tolerance: default parameters must not even round a
        // coordinate.
        EXPECT_EQ(point(p), input(p));
    }
    EXPECT_EQ(xform.cookCount(), 0);
}

TEST_F(XformTest, WithoutInputTheCookFailsAndTheOutputIsEmpty) {
    // This first cook fills the output, so the count of 0 at the end shows that the failing cook
    // emptied it and did not keep old points.
    xform.cook();
    xform.disconnect(0);
    EXPECT_EQ(cookFailure(xform), "Not enough sources specified.");
    EXPECT_EQ(xform.outputGeo(0)->pointCount(), 0);
}

TEST_F(XformTest, TranslateAndItsInverse) {
    setVec("t", 1, 0, 0);
    xform.cook();
    expectPoint(3, {1.5, 1.5, -1});
    set("invertxform", 1);
    xform.cook();
    // The x coordinate 0.5 becomes 1.5 with the translation and -0.5 with its inverse. The second
    // cook starts from the input again, not from the moved points.
    expectPoint(3, {-0.5, 1.5, -1});
}

TEST_F(XformTest, RotationTurnsAboutThePivot) {
    setVec("r", 0, 90, 0);
    setVec("p", 1, 0, 0);
    xform.cook();
    // Relative to the pivot, point 1 is (1, 0, 0). A quarter turn about y makes it (0, 0, -1), and
    // adding the pivot back gives (1, 0, -1).
    expectPoint(1, {1, 0, -1});
    expectPoint(0, {1, 0, 1});
}

TEST_F(XformTest, MainTransformActsBeforeThePreTransform) {
    setVec("prexform_t", 0, 1, 0);
    setVec("s", 2, 2, 2);
    xform.cook();
    // Point 1 is scaled from (2, 0, 0) to (4, 0, 0) and then lifted by 1. In the opposite order
    // the lift would be doubled as well, giving (4, 2, 0).
    expectPoint(0, {0, 1, 0});
    expectPoint(1, {4, 1, 0});
}

TEST_F(XformTest, EveryTransformAndRotateOrder) {
    const char* orders[] = {"srt", "str", "rst", "rts", "tsr", "trs"};
    // Each row lists the axes in the order in which their turns are applied, indexed by the rOrd
    // value.
    const int rotateAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    // Uneven scales, one of them negative, and three different angles keep the orders from giving
    // the same result by symmetry.
    const V3 t{1, -2, 3}, r{10, 25, -40}, s{2, 0.5, -3};
    setVec("t", t[0], t[1], t[2]);
    setVec("r", r[0], r[1], r[2]);
    setVec("s", s[0], s[1], s[2]);
    for (int order = 0; order < 6; ++order) {
        for (int rotateOrder = 0; rotateOrder < 6; ++rotateOrder) {
            set("xOrd", order);
            set("rOrd", rotateOrder);
            xform.cook();
            M4 rotation = identity();
            for (int axis : rotateAxes[rotateOrder]) {
                rotation = mul(rotation, axisRotation(axis, r[axis]));
            }
            M4 scale = identity();
            M4 translate = identity();
            for (int k = 0; k < 3; ++k) {
                scale[k][k] = s[k];
                translate[3][k] = t[k];
            }
            M4 m = identity();
            // Multiplying on the right makes the first letter act first: "srt" scales, then
            // rotates, then translates.
            for (const char* letter = orders[order]; *letter; ++letter) {
                m = mul(m, *letter == 's' ? scale : (*letter == 'r' ? rotation : translate));
            }
            SCOPED_TRACE(std::string(orders[order]) + " rotate order " + std::to_string(rotateOrder));
            for (int64_t p = 0; p < 4; ++p) {
                expectPoint(p, transformPoint(input(p), m), 1e-4);
            }
        }
    }
}

TEST_F(XformTest, PointGroupMovesOnlyItsPoints) {
    set("grouptype", 3);
    xform.findParm("group")->setString(0, TrackedString("1 3"));
    setVec("t", 0, 0, 5);
    xform.cook();
    for (int64_t p = 0; p < 4; ++p) {
        const V3 in = input(p);
        // With grouptype 3 the pattern "1 3" names point numbers, so points 0 and 2 must keep
        // their place.
        expectPoint(p, {in[0], in[1], in[2] + (p == 1 || p == 3 ? 5 : 0)});
    }
}

TEST_F(XformTest, AnUnreadableGroupFailsWithTheSelectionMessage) {
    xform.findParm("group")->setString(0, TrackedString("@P.x>1"));
    set("grouptype", 3);
    setVec("t", 1, 0, 0);
    const std::string failure = cookFailure(xform);
    // Finding the text at position 0 tests for a prefix, which leaves the rest of the message
    // open.
    EXPECT_EQ(failure.rfind("Unsupported group pattern: ", 0), 0u) << failure;
    // The failed cook still outputs the input points, without the translation.
    EXPECT_EQ(point(1), input(1));
}

TEST_F(XformTest, OutputAttributeChainsPostMultiplied) {
    Xform second(2, TrackedString("xform2"), &strings, 0);
    ASSERT_TRUE(second.connect(0, &xform, 0));
    // Disconnects when the test ends, also when an ASSERT returns early. Being declared after
    // second, the guard is destroyed before it.
    struct Unhook {
        Xform& node;
        ~Unhook() { node.disconnect(0); }
    } unhook{second};
    set("addattrib", 1);
    setVec("t", 1, 0, 0);
    second.findParm("addattrib")->setNumeric(0, 1);
    second.findParm("r")->setNumeric(2, 90);
    xform.cook();
    second.cook();
    const geo::Attribute* a = second.outputGeo(0)->findAttribute(geo::AttributeOwner::Detail, "xform");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->tupleSize, 16);
    // Translate (1, 0, 0), then turn 90 degrees about z: the translation
    // row becomes (0, 1, 0) and x turns into y.
    const double expected[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1};
    for (int j = 0; j < 16; ++j) {
        EXPECT_NEAR(a->getAsDouble(0, j), expected[j], 1e-7) << j;
    }
    const V3 p = {second.outputGeo(0)->P()->getAsDouble(1, 0), second.outputGeo(0)->P()->getAsDouble(1, 1),
                  0};
    // Point 1 goes from (2, 0, 0) to (3, 0, 0) in the first node and to (0, 3, 0) in the second.
    EXPECT_NEAR(p[0], 0, 1e-6);
    EXPECT_NEAR(p[1], 3, 1e-6);
}

TEST_F(XformTest, OutputAttributeNames) {
    set("addattrib", 1);
    setVec("t", 1, 0, 0);
    xform.findParm("outputattrib")->setString(0, TrackedString(""));
    xform.cook();
    // An empty name is no error. The cook simply writes no detail attribute.
    EXPECT_EQ(xform.outputGeo(0)->attributes(geo::AttributeOwner::Detail).live.size(), 0u);
    xform.findParm("outputattrib")->setString(0, TrackedString("2x"));
    EXPECT_EQ(cookFailure(xform), "Invalid attribute name.");
    // The bad name is reported, yet the output still holds the translated points.
    expectPoint(0, {1, 0, 0});
}

TEST_F(XformTest, ButtonsPlacePivotAndTranslationAtTheBoxCentre) {
    xform.pressButton("movecentroid");
    // The button puts the pivot at the centre of the bounds and the translation at its negative,
    // so the centre lands on the origin and point 2 moves from (2, 2, 2) to (1, 1, 1.5).
    EXPECT_EQ(xform.findParm("p")->values[0], 1);
    EXPECT_EQ(xform.findParm("p")->values[1], 1);
    EXPECT_EQ(xform.findParm("p")->values[2], 0.5);
    EXPECT_EQ(xform.findParm("t")->values[0], -1);
    EXPECT_EQ(xform.findParm("t")->values[2], -0.5);
    xform.cook();
    expectPoint(2, {1, 1, 1.5});

    setVec("t", 0, 0, 0);
    setVec("p", 0, 0, 0);
    xform.pressButton("movepivot");
    EXPECT_EQ(xform.findParm("p")->values[1], 1);
    // Unlike movecentroid, movepivot leaves the translation alone.
    EXPECT_EQ(xform.findParm("t")->values[0], 0);

    setVec("p", 0, 0, 0);
    xform.pressButton("somethingelse");
    xform.pressButton(nullptr);
    // With no points there is no box to take a centre from. Both buttons, like the unknown and
    // null names above, must leave the zeros in place.
    source.setPoints({});
    xform.pressButton("movepivot");
    xform.pressButton("movecentroid");
    EXPECT_EQ(xform.findParm("p")->values[1], 0);
    EXPECT_EQ(xform.findParm("t")->values[0], 0);
}

TEST_F(XformTest, BoxNormalsStayOutwardUnitAndPerpendicularUnderMirrorAndStretch) {
    Box box(3, TrackedString("box1"), &strings, 0);
    box.findParm("vertexnormals")->setNumeric(0, 1);
    box.findParm("surftype")->setNumeric(0, 3);
    box.cook();
    xform.disconnect(0);
    ASSERT_TRUE(xform.connect(0, &box, 0));
    // The box is local and is gone before TearDown runs, so the link to it has to be undone here.
    // The guard is declared after the box and therefore destroyed first.
    struct Unhook {
        Xform& node;
        ~Unhook() { node.disconnect(0); }
    } unhook{xform};
    // The negative x scale mirrors the box and the uneven scales stretch it. Normals moved like
    // plain directions would tilt away from the perpendicular.
    setVec("s", -2, 1, 0.5);
    setVec("r", 10, 20, 30);
    setVec("t", 1, 2, 3);
    xform.cook();
    const geo::Detail& d = *xform.outputGeo(0);
    const geo::Attribute* n = d.findAttribute(geo::AttributeOwner::Vertex, "N");
    ASSERT_NE(n, nullptr);
    // The translation is where the origin, the middle of the box, ends up.
    const V3 centre = {1, 2, 3};
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        const geo::PrimitiveInfo info = d.primitiveInfo(prim);
        V3 c{0, 0, 0};
        std::vector<V3> corners;
        for (int32_t k = 0; k < info.vertexCount; ++k) {
            // Corners are stored as vertices, and vertexPoint turns a vertex number into the
            // number of the point that holds the position.
            corners.push_back(point(d.vertexPoint.get(info.start + k, 0)));
            for (int a = 0; a < 3; ++a) {
                c[a] += corners.back()[a] / info.vertexCount;
            }
        }
        for (int32_t k = 0; k < info.vertexCount; ++k) {
            const int64_t v = info.start + k;
            const V3 nv{n->getAsDouble(v, 0), n->getAsDouble(v, 1), n->getAsDouble(v, 2)};
            const double length = std::sqrt(nv[0] * nv[0] + nv[1] * nv[1] + nv[2] * nv[2]);
            ASSERT_NEAR(length, 1, 1e-5);
            const V3& a = corners[static_cast<size_t>(k)];
            // The remainder closes the loop: in a face with four corners, corner 3 pairs with
            // corner 0.
            const V3& b = corners[static_cast<size_t>((k + 1) % info.vertexCount)];
            const V3 edge{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const double edgeLength = std::sqrt(edge[0] * edge[0] + edge[1] * edge[1] + edge[2] * edge[2]);
            // Dividing by the edge length leaves the cosine of the angle, so the tolerance means
            // the same for long and short edges.
            ASSERT_NEAR((nv[0] * edge[0] + nv[1] * edge[1] + nv[2] * edge[2]) / edgeLength, 0, 1e-5);
            // A positive product with the direction from the box centre to the face centre means
            // that the normal points outward.
            ASSERT_GT(nv[0] * (c[0] - centre[0]) + nv[1] * (c[1] - centre[1]) + nv[2] * (c[2] - centre[2]),
                      0);
        }
    }
}

TEST_F(XformTest, ReleasingCookBuffersDropsThePatternScratch) {
    // Gives the cook a pattern to read, which is what makes it allocate the scratch. After a
    // release the next cook has to build it again.
    xform.findParm("group")->setString(0, TrackedString("0"));
    xform.cook();
    EXPECT_NE(xform.patternScratch(), nullptr);
    xform.releaseCookBuffers();
    EXPECT_EQ(xform.patternScratch(), nullptr);
    xform.cook();
    EXPECT_NE(xform.patternScratch(), nullptr);
}

}  // namespace
}  // namespace zv
