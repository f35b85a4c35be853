/*
 * Checks that a Sphere cooked repeatedly in one node matches a fresh cook, and that an edit
 * rewrites just the parts that depend on it. The fixture holds one node; a test edits a parameter
 * or disturbs the output container, cooks again and calls expectLikeFresh. Where the amount of
 * work matters, the ids taken by WrittenIds before and after the second cook are compared.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "core/strings_table.h"
#include "sops/generators/sphere.h"
#include "sops/lattice_rebuild_checks.h"

namespace zv {
namespace {

using lattice_test::position;
using lattice_test::setParm;
using Ids = lattice_test::WrittenIds;

class SphereRebuildTest : public testing::Test {
protected:
    // The reference points into the node's current output, so it must not be used once that
    // container has been replaced.
    const geo::Detail& cook() {
        sphere.cook();
        return *sphere.outputGeo(0);
    }

    void expectLikeFresh(const std::string& step) {
        SCOPED_TRACE(step);
        lattice_test::expectLikeFreshCook(sphere, strings, 2e-5);
    }

    // Declared before sphere, which is given its address: members are built in this order and
    // destroyed in reverse.
    StringsTable strings;
    Sphere sphere{7, TrackedString("sphere1"), &strings, 0};
};

// One edit and what it may rewrite. The flags are compared for equality, so false demands that the
// ids stay the same, not merely that a change is tolerated.
struct EditCase {
    const char* name;
    const char* parm;
    int component;
    double value;
    bool primitives;
    bool positions;
};

class SphereEditTest : public SphereRebuildTest, public testing::WithParamInterface<EditCase> {};

TEST_P(SphereEditTest, AnEditRebuildsOnlyWhatDependsOnIt) {
    const EditCase& c = GetParam();
    const geo::Detail& d = cook();
    // d is read again after the second cook, so this relies on the sphere keeping the same Detail
    // between cooks.
    const Ids before = Ids::of(d);
    setParm(sphere, c.parm, c.component, c.value);
    cook();
    const Ids after = Ids::of(d);
    EXPECT_EQ(after.topology[0] != before.topology[0], c.primitives);
    EXPECT_EQ(after.points != before.points, c.positions);
    expectLikeFresh(c.name);
}

// Centre, Radius or Scale move points and leave the primitives; Connectivity and TriangularPoles
// do the reverse; Rows, UniquePoles and Type touch both. The last three rows expect no rewriting.
// The names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Edits, SphereEditTest,
                         testing::Values(EditCase{"Centre", "t", 1, 2.5, false, true},
                                         EditCase{"Connectivity", "surftype", 0, 3, true, false},
                                         EditCase{"TriangularPoles", "triangularpoles", 0, 0, true, false},
                                         EditCase{"Radius", "rad", 2, 3, false, true},
                                         EditCase{"Rotate", "r", 0, 20, false, true},
                                         EditCase{"Scale", "scale", 0, 2, false, true},
                                         EditCase{"Orient", "orient", 0, 2, false, true},
                                         EditCase{"Rows", "rows", 0, 7, true, true},
                                         EditCase{"UniquePoles", "upole", 0, 1, true, true},
                                         EditCase{"Type", "type", 0, 0, true, true},
                                         EditCase{"Unread", "orderu", 0, 6, false, false},
                                         EditCase{"Imperfect", "imperfect", 0, 0, false, false},
                                         EditCase{"AccurateWithoutInput", "accurate", 0, 0, false, false}),
                         [](const testing::TestParamInfo<EditCase>& info) { return info.param.name; });

TEST_F(SphereRebuildTest, CentreAloneKeepsTheTopologyAndMovesThePoints) {
    const geo::Detail& d = cook();
    const Ids before = Ids::of(d);
    setParm(sphere, "t", 0, 1);
    cook();
    // Compares the whole topology, where the edit table looks at its first entry. With the
    // centre's x at 1, point 0 has to land on (1, 1, 0).
    EXPECT_EQ(Ids::of(d).topology, before.topology);
    lattice_test::expectNear(position(d, 0), {1, 1, 0}, 1e-6);
}

TEST_F(SphereRebuildTest, CentreBackFromNotFiniteIsRebuilt) {
    // Moving the old points by the change of centre would fail from here: NaN plus or minus a
    // number stays NaN. The next cook has to work the positions out from scratch.
    sphere.findParm("t")->values[0] = std::numeric_limits<double>::quiet_NaN();
    cook();
    setParm(sphere, "t", 0, 0.25);
    cook();
    lattice_test::expectNear(position(*sphere.outputGeo(0), 1), {0.25, -1, 0}, 1e-6);
    expectLikeFresh("finite again");
}

TEST_F(SphereRebuildTest, AnySequenceOfChangesMatchesAFreshCook) {
    lattice_test::Picks next(7);
    cook();
    lattice_test::runRandomEdits(
        next, 300,
        [&] {
            // Edits pile up on one node, so later steps start from unusual combinations. Where one
            // call draws twice, C++ leaves the order of the draws open, so the sequence may vary
            // between compilers; the comparison holds for whichever sequence comes out.
            switch (next(12)) {
                case 0:
                    setParm(sphere, "type", 0, next(2));
                    break;
                case 1:
                    setParm(sphere, "surftype", 0, next(7));
                    break;
                case 2:
                    setParm(sphere, "orient", 0, next(3));
                    break;
                case 3:
                    // A draw of 4 gives a radius of 0.5 + 4 * 0.25 = 1.5 on the drawn axis.
                    setParm(sphere, "rad", next(3), 0.5 + next(8) * 0.25);
                    break;
                case 4:
                case 5:
                    // Two labels share the centre, giving pure moves a larger part of the draws.
                    setParm(sphere, "t", next(3), next(100) * 0.1 - 5.0);
                    break;
                case 6:
                    setParm(sphere, "r", next(3), next(72) * 5.0);
                    break;
                case 7:
                    setParm(sphere, "scale", 0, 0.5 + next(6) * 0.5);
                    break;
                case 8:
                    // The offset keeps the counts up: a draw of 0 gives 3.
                    setParm(sphere, next(2) ? "rows" : "cols", 0, 3 + next(6));
                    break;
                case 9:
                    setParm(sphere, "freq", 0, 1 + next(4));
                    break;
                case 10:
                    setParm(sphere, "upole", 0, next(2));
                    break;
                default:
                    setParm(sphere, "triangularpoles", 0, next(2));
                    break;
            }
        },
        [&](int step) {
            cook();
            expectLikeFresh("step " + std::to_string(step));
        });
}

TEST_F(SphereRebuildTest, ReplacedOrChangedOutputIsBuiltAfresh) {
    cook();
    // An empty Detail replaces the one the sphere filled, while the parameters stay as they were.
    // Looking at parameters alone would leave it empty.
    sphere.output() = std::make_shared<geo::Detail>(&strings);
    cook();
    EXPECT_EQ(sphere.outputGeo(0)->pointCount(), 266);
    expectLikeFresh("new container");

    // With no container the cook has to make one before it can write.
    sphere.output().reset();
    cook();
    expectLikeFresh("no container");

    // The container is the same but its contents are gone, so comparing the pointer would not
    // reveal it.
    sphere.output()->clear();
    cook();
    expectLikeFresh("cleared");

    sphere.output()->setVertexAndPrimitiveCounts(5, 1);
    cook();
    expectLikeFresh("fewer primitives");

    // The counts fit a sphere of 240 quads and 48 triangles: 960 + 144 = 1104 vertices, 288
    // primitives, and the 266 points checked above. Comparing counts would not tell these curves
    // from it.
    auto curves = std::make_shared<geo::Detail>(&strings);
    curves->setPointCount(266);
    curves->setVertexAndPrimitiveCounts(1104, 288);
    const double knots[] = {0, 0, 1, 1};
    for (int64_t prim = 0; prim < 288; ++prim) {
        curves->setCurvePrimitive(prim, 2, prim, 1, false, 2, knots, 4);
    }
    sphere.setGeometry() = curves;
    sphere.cookFromSetGeometry();
    cook();
    // The ordinary cook must also drop the curve data that came with the set geometry.
    EXPECT_FALSE(sphere.outputGeo(0)->hasCurveData());
    expectLikeFresh("after set geometry");
}

}  // namespace
}  // namespace zv
