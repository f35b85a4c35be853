/*
 * Checks that the torus node gives the expected points and primitives for its parameters, and that
 * repeated cooks of one node end up like a fresh cook. The tests share a fixture holding one node:
 * they write parameters, cook, and read the output geometry, so a parameter stays set for later
 * cooks within the same test. Two parameterized suites build on that fixture, one for connectivity
 * and one for what a single edit rebuilds. The expected indices number points ring by ring, 24 to
 * a ring by default, and wrap round in both directions.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/cook_error.h"
#include "core/strings_table.h"
#include "sops/generators/lattice_rebuild_checks.h"
#include "sops/generators/torus.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::position;
using sop_test::primPoints;
using sop_test::setParm;
using Ids = lattice_test::WrittenIds;

class TorusTest : public testing::Test {
protected:
    const geo::Detail& cook() {
        // The returned reference is to the node's current output object, not a copy, so read old
        // values from it before cooking again.
        torus.cook();
        return *torus.outputGeo(0);
    }

    void expectLikeFresh(const std::string& step) {
        // The trace adds the step's name to failures raised inside the shared check, which could
        // not otherwise be told apart when it runs many times in a test.
        SCOPED_TRACE(step);
        lattice_test::expectLikeFreshCook(torus, strings, 2e-5);
    }

    // Must stay declared before the node, which is given its address: members are built in this
    // order and destroyed in reverse.
    StringsTable strings;
    Torus torus{7, TrackedString("torus1"), &strings, 0};
};

TEST_F(TorusTest, DefaultsAreQuadrilateralsAroundTheYAxis) {
    const geo::Detail& d = cook();
    ASSERT_EQ(d.pointCount(), 288);
    ASSERT_EQ(d.primitiveCount(), 288);
    EXPECT_EQ(d.vertexCount(), 1152);
    sop_test::expectNear(position(d, 0), {1.5, 0, 0}, 1e-6);
    sop_test::expectNear(position(d, 1), {1.448889, 0, -0.388229}, 1e-6);
    sop_test::expectNear(position(d, 24), {1.433013, -0.25, 0}, 1e-6);
    EXPECT_EQ(primPoints(d, 0), (std::vector<int64_t>{0, 1, 25, 24}));
    // The last cell wraps both ways: after 287 comes 264, the start of its own ring, then 0 and 23
    // from the first ring.
    EXPECT_EQ(primPoints(d, 287), (std::vector<int64_t>{287, 264, 0, 23}));
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        ASSERT_TRUE(d.primitiveInfo(prim).closed);
    }
}

// One connectivity mode with its expected totals, plus a single primitive to spell out; several
// cases may sample the same mode at different primitives.
struct TorusConnectivityCase {
    const char* name;
    int surftype;
    int64_t prims, vertices;
    // Primitive, then its points.
    int64_t prim;
    std::vector<int64_t> points;
};

class TorusConnectivityTest : public TorusTest, public testing::WithParamInterface<TorusConnectivityCase> {};

TEST_P(TorusConnectivityTest, CountsAndPrimitives) {
    const TorusConnectivityCase& c = GetParam();
    setParm(torus, "surftype", 0, c.surftype);
    const geo::Detail& d = cook();
    EXPECT_EQ(d.pointCount(), 288);
    EXPECT_EQ(d.primitiveCount(), c.prims);
    EXPECT_EQ(d.vertexCount(), c.vertices);
    EXPECT_EQ(primPoints(d, c.prim), c.points);
    EXPECT_TRUE(d.primitiveInfo(c.prim).closed);
}

// Points with the same place in each of the 12 rings, 24 apart: column(3) is 3, 27, 51 and so on
// up to 267.
std::vector<int64_t> column(int64_t j) {
    std::vector<int64_t> points;
    for (int64_t i = 0; i < 12; ++i) {
        points.push_back(i * 24 + j);
    }
    return points;
}

// The 24 consecutive points of one ring: row(11) is 264 to 287.
std::vector<int64_t> row(int64_t k) {
    std::vector<int64_t> points;
    for (int64_t j = 0; j < 24; ++j) {
        points.push_back(k * 24 + j);
    }
    return points;
}

// Mode 2 puts its 12 row rings before its 24 column rings, hence primitive 12 + 3 for column 3.
// The triangle modes split each cell in two, so cell n owns primitives 2n and 2n + 1. They differ
// in the diagonal: cell 0 is cut along 0-25 in mode 3 and along 1-24 in mode 6, while mode 5 cuts
// cell 0 along 0-25 but cell 1 along 2-25.
INSTANTIATE_TEST_SUITE_P(
    Modes, TorusConnectivityTest,
    testing::Values(TorusConnectivityCase{"RowsLastRing", 0, 12, 288, 11, row(11)},
                    TorusConnectivityCase{"ColsFirstRing", 1, 24, 288, 0, column(0)},
                    TorusConnectivityCase{"RowColRowRing", 2, 36, 576, 5, row(5)},
                    TorusConnectivityCase{"RowColColumnRing", 2, 36, 576, 12 + 3, column(3)},
                    TorusConnectivityCase{"TrianglesFirst", 3, 576, 1728, 0, {0, 1, 25}},
                    TorusConnectivityCase{"TrianglesSecond", 3, 576, 1728, 1, {0, 25, 24}},
                    TorusConnectivityCase{"RevTriangles", 6, 576, 1728, 1, {1, 25, 24}},
                    TorusConnectivityCase{"AltCell00", 5, 576, 1728, 0, {0, 1, 25}},
                    TorusConnectivityCase{"AltCell01", 5, 576, 1728, 2, {1, 2, 25}},
                    TorusConnectivityCase{"AltCell01Second", 5, 576, 1728, 3, {2, 26, 25}},
                    TorusConnectivityCase{"LastCellWraps", 3, 576, 1728, 575, {287, 0, 23}}),
    [](const testing::TestParamInfo<TorusConnectivityCase>& info) { return info.param.name; });

TEST_F(TorusTest, FacesPointOutwards) {
    const geo::Detail& d = cook();
    // Quad 0 spans the outer equator near +x: its negated Newell vector
    // points along +x.
    const std::vector<int64_t> points = primPoints(d, 0);
    // Summed over the edges, with the modulo closing the loop from the last point to the first.
    // Only the edge from point 1 to 25 adds to x here: (0 + 0.25) * (-0.388 - 0.371), about -0.19,
    // so the sign is clear of rounding.
    math::Vec3<double> newell{};
    for (size_t i = 0; i < points.size(); ++i) {
        const math::Vec3<float> a = position(d, points[i]);
        const math::Vec3<float> b = position(d, points[(i + 1) % points.size()]);
        newell.x += (double{a.y} - b.y) * (double{a.z} + b.z);
        newell.y += (double{a.z} - b.z) * (double{a.x} + b.x);
        newell.z += (double{a.x} - b.x) * (double{a.y} + b.y);
    }
    EXPECT_LT(newell.x, 0);
}

// Both a low and a negative count become 3, giving 3 * 3 = 9 points and as many wrapped quads.
TEST_F(TorusTest, CountsBelowThreeReadAsThree) {
    setParm(torus, "rows", 0, 2);
    setParm(torus, "cols", 0, -5);
    const geo::Detail& d = cook();
    EXPECT_EQ(d.pointCount(), 9);
    EXPECT_EQ(d.primitiveCount(), 9);
}

TEST_F(TorusTest, OrientationAndTransform) {
    setParm(torus, "orient", 0, 2);
    const geo::Detail& z = cook();
    // Row 1 goes towards -axis: -z for the Z axis.
    sop_test::expectNear(position(z, 24), {1.433013, 0, -0.25}, 1e-6);
    setParm(torus, "orient", 0, 0);
    cook();
    sop_test::expectNear(position(*torus.outputGeo(0), 0), {0, 1.5, 0}, 1e-6);
    // Pins the order scale, rotate, translate: (1.5, 0, 0) doubles to (3, 0, 0), turns 90 degrees
    // about z to (0, 3, 0), then moves up 3 to (0, 6, 0).
    setParm(torus, "orient", 0, 1);
    setParm(torus, "scale", 0, 2);
    setParm(torus, "t", 1, 3);
    setParm(torus, "r", 2, 90);
    cook();
    sop_test::expectNear(position(*torus.outputGeo(0), 0), {0, 6, 0}, 1e-5);
}

TEST_F(TorusTest, BeyondTheLimitFailsAndKeepsTheOutput) {
    cook();
    const Ids before = Ids::of(*torus.outputGeo(0));
    struct Case {
        double rows, cols;
        int surftype;
        const char* message;
    };
    // The first case asks for 2^60 points, a product that needs 64 bits. The second has 2^30
    // points, which pass, but two triangles per cell make 6 * 2^30 vertices, which do not. After
    // either failure the point ids must still be those of the good cook.
    for (const Case& c :
         {Case{1 << 30, 1 << 30, 4, "Too many points."}, Case{1 << 15, 1 << 15, 3, "Too many vertices."}}) {
        setParm(torus, "rows", 0, c.rows);
        setParm(torus, "cols", 0, c.cols);
        setParm(torus, "surftype", 0, c.surftype);
        EXPECT_EQ(cookFailure(torus), c.message) << c.message;
        EXPECT_EQ(Ids::of(*torus.outputGeo(0)).points, before.points) << c.message;
    }
}

struct TorusEditCase {
    const char* name;
    const char* parm;
    int component;
    double value;
    // Whether the edit should change the topology ids and the point ids; false demands that they
    // stay the same, so needless rebuilding fails too.
    bool primitives;
    bool positions;
};

class TorusEditTest : public TorusTest, public testing::WithParamInterface<TorusEditCase> {};

TEST_P(TorusEditTest, AnEditRebuildsOnlyWhatDependsOnIt) {
    const TorusEditCase& c = GetParam();
    const geo::Detail& d = cook();
    const Ids before = Ids::of(d);
    setParm(torus, c.parm, c.component, c.value);
    cook();
    // Reads through the reference from the first cook, so the test relies on the node refilling
    // the same output object.
    const Ids after = Ids::of(d);
    EXPECT_EQ(after.topology != before.topology, c.primitives);
    EXPECT_EQ(after.points != before.points, c.positions);
    expectLikeFresh(c.name);
}

INSTANTIATE_TEST_SUITE_P(Edits, TorusEditTest,
                         testing::Values(TorusEditCase{"Centre", "t", 1, 2.5, false, true},
                                         TorusEditCase{"Connectivity", "surftype", 0, 3, true, false},
                                         TorusEditCase{"MinorRadius", "rad", 1, 0.25, false, true},
                                         TorusEditCase{"Rotate", "r", 0, 20, false, true},
                                         TorusEditCase{"Scale", "scale", 0, 2, false, true},
                                         TorusEditCase{"Orient", "orient", 0, 2, false, true},
                                         TorusEditCase{"Rows", "rows", 0, 7, true, true},
                                         TorusEditCase{"Cols", "cols", 0, 5, true, true},
                                         TorusEditCase{"Unread", "type", 0, 1, false, false}),
                         [](const testing::TestParamInfo<TorusEditCase>& info) { return info.param.name; });

// Compares after every edit, so a failure names the first step at which reused output drifted from
// a fresh build.
TEST_F(TorusTest, AnySequenceOfChangesMatchesAFreshCook) {
    lattice_test::Picks next(11);
    cook();
    lattice_test::runRandomEdits(
        next, 200,
        [&] {
            switch (next(7)) {
                case 0:
                    setParm(torus, "surftype", 0, next(7));
                    break;
                case 1:
                    setParm(torus, "orient", 0, next(3));
                    break;
                case 2:
                    setParm(torus, "rad", next(2), 0.25 + next(8) * 0.25);
                    break;
                case 3:
                case 4:
                    setParm(torus, "t", next(3), next(100) * 0.1 - 5.0);
                    break;
                case 5:
                    setParm(torus, "r", next(3), next(72) * 5.0);
                    break;
                default:
                    // Starting at 3 keeps the counts clear of the clamp, so each value picked is
                    // the one used.
                    setParm(torus, next(2) ? "rows" : "cols", 0, 3 + next(6));
                    break;
            }
        },
        [&](int step) {
            cook();
            expectLikeFresh("step " + std::to_string(step));
        });
}

TEST_F(TorusTest, ReplacedOrChangedOutputIsBuiltAfresh) {
    cook();
    // No parameter changes here; the new, empty container alone has to trigger a full build.
    torus.output() = std::make_shared<geo::Detail>(&strings);
    cook();
    EXPECT_EQ(torus.outputGeo(0)->pointCount(), 288);
    expectLikeFresh("new container");

    // A move normally leaves the primitives alone, but after clearing they are gone and must be
    // built again as well.
    torus.output()->clear();
    setParm(torus, "t", 0, 1);
    cook();
    expectLikeFresh("cleared, then moved");

    // Again no parameter is edited, so the cook has to notice that the output's own counts were
    // altered.
    torus.output()->setVertexAndPrimitiveCounts(5, 1);
    cook();
    expectLikeFresh("fewer primitives");
}

}  // namespace
}  // namespace zv
