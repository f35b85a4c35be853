/*
 * Cooks a Boolean node on simple boxes and checks its error messages, the volume and closedness of
 * its results, and what happens to the previous output when a cook fails. The fixture connects two
 * sources whose geometry the tests edit in place, and cook() returns either "no failure" or the
 * error text. A failed cook must leave the output geometry and the cook count as they were, which
 * several tests check by comparing with a saved copy. Expected volumes follow from the overlap of
 * the boxes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/meshbool/meshbool.h"
#include "geo/meshbool/meshbool_fixtures.h"
#include "sops/booleans/boolean.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using test::addBox;
using test::addPoints;
using test::addPolygon;

// Numbers stored in "booleanop" to pick the operation.
constexpr int kUnion = 0;
constexpr int kIntersect = 1;
constexpr int kSubtract = 2;
constexpr int kShatter = 3;

class BooleanTest : public testing::Test {
protected:
    void SetUp() override {
        a().clear();
        b().clear();
        ASSERT_TRUE(node.connect(0, &sourceA, 0));
        ASSERT_TRUE(node.connect(1, &sourceB, 0));
    }

    geo::Detail& a() { return *sourceA.output(); }
    geo::Detail& b() { return *sourceB.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    void set(const char* name, double value) { sop_test::setParm(node, name, 0, value); }
    void setText(const char* name, const char* text) { sop_test::setText(node, name, text); }
    std::string cook() { return cookFailure(node); }

    // A at [0, 1]^3, B at [0.5, 1.5]^3.
    void offsetCubes() {
        addBox(a(), {0, 0, 0}, {1, 1, 1});
        addBox(b(), {0.5, 0.5, 0.5}, {1.5, 1.5, 1.5});
    }

    StringsTable strings;
    sop_test::SourceSop sourceA{&strings, 9};
    sop_test::SourceSop sourceB{&strings, 10};
    Boolean node{11, TrackedString("boolean1"), &strings, 0};
};

// Covers the decisions made before any real Boolean work: a missing second input, settings that
// are refused and a missing first input. Refusal comes before the shortcut for a missing B: two
// surfaces or a seam operation fail even with B disconnected, rather than copying A.
TEST_F(BooleanTest, DriverFailuresAndMissingB) {
    const struct {
        const char* what;
        bool connectB;
        int operation;
        bool aSurface;
        bool bSurface;
        const char* failure;  // "no failure": output copied (or emptied for subtract)
    } cases[] = {
        {"union without B copies A", false, kUnion, false, false, "no failure"},
        {"intersect without B copies A", false, kIntersect, false, false, "no failure"},
        {"shatter without B copies A", false, kShatter, false, false, "no failure"},
        {"subtract without B empties", false, kSubtract, false, false, "no failure"},
        {"surface A without B copies A", false, kUnion, true, false, "no failure"},
        {"both surfaces without B", false, kUnion, true, true,
         "Treat As Surface for both sets is not supported yet."},
        {"both surfaces", true, kUnion, true, true, "Treat As Surface for both sets is not supported yet."},
        {"negative operation", true, -1, false, false, "This boolean operation is not supported yet."},
        {"custom", true, 4, false, false, "This boolean operation is not supported yet."},
        {"resolve", true, 9, false, false, "This boolean operation is not supported yet."},
        {"seam without B", false, 6, false, false, "This boolean operation is not supported yet."},
    };
    addBox(a(), {0, 0, 0}, {1, 1, 1});
    // B sits apart from A so that a copy of A in the output cannot be mistaken for the B geometry
    // planted there before each cook.
    addBox(b(), {0.5, 0.5, 0.5}, {1.5, 1.5, 1.5});
    a().addAttribute(geo::AttributeOwner::Point, "w", geo::Storage::Float, 1, 0, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.connectB) {
            ASSERT_TRUE(node.connect(1, &sourceB, 0));
        } else {
            node.disconnect(1);
        }
        set("booleanop", c.operation);
        set("asurface", c.aSurface);
        set("bsurface", c.bSurface);
        // An earlier output that a failure must leave alone.
        *node.output() = b();
        // The count goes up by one on success and stays put on failure, so it tells a cook that
        // failed from one that finished.
        const int32_t cooks = node.cookCount();
        EXPECT_EQ(cook(), c.failure);
        if (std::string(c.failure) != "no failure") {
            sop_test::expectSameGeometry(out(), b(), 0);
            EXPECT_EQ(node.cookCount(), cooks);
            continue;
        }
        EXPECT_EQ(node.cookCount(), cooks + 1);
        if (c.operation == kSubtract) {
            EXPECT_EQ(out().pointCount(), 0);
            EXPECT_EQ(out().primitiveCount(), 0);
            // Subtracting without B removes the points and primitives, yet one point attribute is
            // still defined on the empty output.
            EXPECT_EQ(out().attributes(geo::AttributeOwner::Point).live.size(), 1u);
        } else {
            sop_test::expectSameGeometry(out(), a(), 0);
            EXPECT_NE(out().findAttribute(geo::AttributeOwner::Point, "w"), nullptr);
        }
    }
    // A connected source that has no geometry must give the same message as no connection at all.
    sop_test::SourceSop none(&strings, 12);
    none.setHasGeometry(false);
    ASSERT_TRUE(node.connect(0, &none, 0));
    EXPECT_EQ(cook(), "Not enough sources specified.");
    node.disconnect(0);
    EXPECT_EQ(cook(), "Not enough sources specified.");
}

// Provokes failures at successive stages, group pattern, closedness check and position check, and
// confirms at the end that the first good output survived all of them.
TEST_F(BooleanTest, PatternAndMeshBooleanFailuresKeepTheEarlierOutput) {
    offsetCubes();
    ASSERT_EQ(cook(), "no failure");
    geo::Detail before(&strings);
    before = out();
    const int32_t cooks = node.cookCount();

    setText("agroup", "@P>0");
    EXPECT_EQ(cook(), "Unsupported group pattern: @P>0");
    // Restores A's pattern first, as its error would otherwise be reported again and hide the one
    // from B.
    setText("agroup", "");
    setText("bgroup", "@N>1");
    EXPECT_EQ(cook(), "Unsupported group pattern: @N>1");
    // Picks five of the box's six faces, which leaves a hole, so B is no longer closed.
    setText("bgroup", "0-4");
    EXPECT_EQ(cook(), "Set B is not a closed manifold surface. Only closed solids are supported.");
    setText("bgroup", "");
    // A second message of the mesh Boolean replaces the first, never adds to it.
    b().P()->setFromDouble(0, 0, std::numeric_limits<double>::quiet_NaN());
    const std::string nan = cook();
    EXPECT_EQ(nan, "Set B has non-finite positions.");
    // Cooking again with the same bad input must give the identical text; messages that piled up
    // would make it longer.
    EXPECT_EQ(cook(), nan);
    sop_test::expectSameGeometry(out(), before, 0);
    EXPECT_EQ(node.cookCount(), cooks);
}

// A point count of 2147483647 must be refused on either input, even though the detail was given
// points and no polygons.
TEST_F(BooleanTest, InputsOfTwoBillionPointsFailAtOnce) {
    offsetCubes();
    geo::Detail huge(&strings);
    huge.setPointCount(std::numeric_limits<int32_t>::max());
    for (const bool onA : {true, false}) {
        geo::Detail saved(&strings);
        geo::Detail& input = onA ? a() : b();
        // The input is swapped by value and put back after the cook, so the second round tests B
        // against an intact A, and the final cook shows that the node still works after both
        // failures.
        saved = input;
        input = huge;
        EXPECT_EQ(cook(), "Too many polygons for a boolean operation.") << onA;
        input = saved;
    }
    EXPECT_EQ(cook(), "no failure");
}

// With an overlap of 0.125, the union holds 1 + 1 - 0.125 = 1.875, either difference 0.875 and
// both together 1.75. Shatter keeps all of A, as 0.875 + 0.125 = 1. A "subtractchoices" of 7 must
// give the same volume as 2.
TEST_F(BooleanTest, VolumesOfTheFourOperationsAreExactAndClosed) {
    const struct {
        int operation;
        int subtract;
        double volume;
    } cases[] = {{kUnion, 0, 1.875},   {kIntersect, 0, 0.125}, {kSubtract, 0, 0.875}, {kSubtract, 1, 0.875},
                 {kSubtract, 2, 1.75}, {kSubtract, 7, 1.75},   {kShatter, 0, 1.0}};
    offsetCubes();
    for (const auto& c : cases) {
        set("booleanop", c.operation);
        set("subtractchoices", c.subtract);
        ASSERT_EQ(cook(), "no failure");
        EXPECT_NEAR(sop_test::enclosedVolume(out()), c.volume, 1e-9) << c.operation << " " << c.subtract;
        EXPECT_TRUE(sop_test::closedAndConsistent(out())) << c.operation << " " << c.subtract;
    }
    // Two equal unit cubes.
    a().clear();
    b().clear();
    // Every face coincides with one of the other cube. Union and intersection must return a single
    // cube, and both differences nothing.
    addBox(a(), {0, 0, 0}, {1, 1, 1});
    addBox(b(), {0, 0, 0}, {1, 1, 1});
    const struct {
        int operation;
        int subtract;
        double volume;
    } equal[] = {{kUnion, 0, 1}, {kIntersect, 0, 1}, {kSubtract, 0, 0}, {kSubtract, 1, 0}};
    for (const auto& c : equal) {
        set("booleanop", c.operation);
        set("subtractchoices", c.subtract);
        ASSERT_EQ(cook(), "no failure");
        EXPECT_NEAR(sop_test::enclosedVolume(out()), c.volume, 1e-9) << c.operation << " " << c.subtract;
        // An empty result is right for the differences, so closedness is checked only when there
        // are polygons.
        EXPECT_TRUE(out().primitiveCount() == 0 || sop_test::closedAndConsistent(out()))
            << c.operation << " " << c.subtract;
    }
    // A cube inside a larger one.
    a().clear();
    b().clear();
    // A has edges of 0.5 and a volume of 0.125, wholly inside B. The union is B's 6 faces, A - B
    // is empty, and B - A is a hollow cube of 1 - 0.125 = 0.875 with 6 outer and 6 inner faces, 12
    // in all.
    addBox(a(), {0.25, 0.25, 0.25}, {0.75, 0.75, 0.75});
    addBox(b(), {0, 0, 0}, {1, 1, 1});
    const struct {
        int operation;
        int subtract;
        double volume;
        int64_t primitives;
    } nested[] = {
        {kUnion, 0, 1, 6}, {kIntersect, 0, 0.125, 6}, {kSubtract, 0, 0, 0}, {kSubtract, 1, 0.875, 12}};
    for (const auto& c : nested) {
        set("booleanop", c.operation);
        set("subtractchoices", c.subtract);
        ASSERT_EQ(cook(), "no failure");
        EXPECT_NEAR(sop_test::enclosedVolume(out()), c.volume, 1e-9) << c.operation << " " << c.subtract;
        EXPECT_EQ(out().primitiveCount(), c.primitives) << c.operation << " " << c.subtract;
        EXPECT_TRUE(c.primitives == 0 || sop_test::closedAndConsistent(out()));
    }
}

// The largest vertex count of the output's polygons.
int32_t largestPolygon(const geo::Detail& d) {
    // Stays 0 for a detail without primitives.
    int32_t most = 0;
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        most = std::max(most, d.primitiveInfo(prim).vertexCount);
    }
    return most;
}

// Out-of-range settings act like the nearest valid one: -1 gives triangles as 0 does, and 5 gives
// the same geometry as 2. The enclosed volume must not depend on the setting.
TEST_F(BooleanTest, DetriangulateIsClampedBeforeTheMeshBoolean) {
    offsetCubes();
    const struct {
        double stored;
        bool triangles;  // every output polygon a triangle
    } cases[] = {{-1, true}, {0, true}, {2, false}, {5, false}};
    // Reference output for setting 2, copied because later cooks overwrite the node's output.
    geo::Detail all(&strings);
    set("detriangulate", 2);
    ASSERT_EQ(cook(), "no failure");
    all = out();
    for (const auto& c : cases) {
        set("detriangulate", c.stored);
        ASSERT_EQ(cook(), "no failure") << c.stored;
        // A largest polygon of three vertices means that the output is all triangles; quads or
        // larger faces push it above 3.
        EXPECT_EQ(largestPolygon(out()) == 3, c.triangles) << c.stored;
        EXPECT_NEAR(sop_test::enclosedVolume(out()), 1.875, 1e-9) << c.stored;
        if (!c.triangles) {
            sop_test::expectSameGeometry(out(), all, 0);
        }
    }
}

}  // namespace
}  // namespace zv
