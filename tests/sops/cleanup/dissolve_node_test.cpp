/*
 * Cooks the dissolve node on small quad grids to check how the group text picks edges, how toggles
 * act on the pick, and which normals come out. Tests on the fixture fill input(), set parameters,
 * call cook() and compare the output; parameters keep their values from one cook to the next
 * within a test. The last test builds its own source and node instead.
 */
#include <string>
#include <vector>

#include "nodes/internal_source.h"
#include "sops/cleanup/dissolve_test_support.h"

namespace zv::dissolve_test {
namespace {

using sop_test::cookFailure;

using geo::AttributeOwner;

// Blank text selects all seven edges, boundary ones included, so both quads go and their points
// with them. Inverting that selection leaves no edge to dissolve, and the second cook gives back
// the input.
TEST_F(DissolveTest, EmptyGroupDissolvesEveryEdge) {
    setGrid(input(), 2, 1);
    setGroup(" \t");
    cook();
    EXPECT_EQ(out().primitiveCount(), 0);
    EXPECT_EQ(out().pointCount(), 0);
    set("invertsel", 1);
    cook();
    EXPECT_EQ(primitives(), primitivesOf(input()));
    EXPECT_EQ(out().pointCount(), 6);
}

// Stored values that are not whole numbers: a toggle is on for any value but
// 0, while "invertsel" inverts only when its integer part is 1.
TEST_F(DissolveTest, TogglesAreOnForAnyValueButZero) {
    // The grid is built once; every row overwrites both toggles, so no row depends on the one
    // before.
    setGrid(input(), 2, 1);
    setGroup("");
    const struct {
        double removeUnused;
        double invert;
        int64_t points;
    } cases[] = {{0, 0, 6}, {0.5, 0, 0}, {-0.25, 0, 0}, {0, 0.5, 6}, {0, 1.5, 6}};
    for (const auto& c : cases) {
        node.findParm("remunusedpts")->values[0] = c.removeUnused;
        node.findParm("invertsel")->values[0] = c.invert;
        cook();
        // Inverting the full selection keeps both quads, so 1.5 expects 2 and 0.5 expects 0. The
        // test c.invert >= 1 fits these rows only: a row with 2 would not invert.
        EXPECT_EQ(out().primitiveCount(), c.invert >= 1 ? 2 : 0) << c.removeUnused << " " << c.invert;
        EXPECT_EQ(out().pointCount(), c.points) << c.removeUnused << " " << c.invert;
    }
}

// The group names the six outline edges, so inverting leaves 1-4. The merged outline 0 2 5 3
// becomes 0 1 3 2 once points 1 and 4 are gone.
TEST_F(DissolveTest, InvertedSelectionDissolvesTheOtherEdges) {
    setGrid(input(), 2, 1);
    setGroup("p0-1 p1-2 p2-5 p5-4 p4-3 p3-0");
    set("invertsel", 1);
    cook();
    EXPECT_EQ(primitives(), (Prims{{0, 1, 3, 2}}));
}

// A point group of that name exists, yet it is refused with a warning and not a failed cook, and
// nothing is dissolved.
TEST_F(DissolveTest, PointGroupWarnsAndPassesTheInputThrough) {
    setGrid(input(), 2, 1);
    input().addGroup(AttributeOwner::Point, "pts", false, false)->add(1);
    setGroup("pts");
    cook();
    EXPECT_EQ(primitives(), primitivesOf(input()));
    const TrackedVector<NodeMessage> messages = node.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, kMessageWarning);
    EXPECT_EQ(std::string(messages[0].text), "'pts' is not a valid group.");
}

// A name that matches nothing ends like the point group above; only a pattern the parser rejects
// makes the cook fail.
TEST_F(DissolveTest, UnknownNameWarns) {
    setGrid(input(), 2, 1);
    setGroup("nothing");
    cook();
    EXPECT_EQ(primitives(), primitivesOf(input()));
    ASSERT_EQ(node.messages().size(), 1u);
    EXPECT_EQ(std::string(node.messages()[0].text), "'nothing' is not a valid group.");
}

// The middle quad of a 3 x 3 grid: its four edges merge it with its four
// neighbours into a plus of 12 corners; the corner quads stay.
TEST_F(DissolveTest, PrimitiveGroupTakesSharedEdges) {
    // The same quad, picked once through a group name and once by its number.
    const std::vector<const char*> groups = {"middle", "4"};
    for (const char* group : groups) {
        setGrid(input(), 3, 3);
        input().addGroup(AttributeOwner::Primitive, "middle", false, false)->add(4);
        setGroup(group);
        set("remunusedpts", 0);
        cook();
        const Prims prims = primitives();
        // Five of the nine quads become one face, which leaves four corner quads plus the plus.
        // Untouched primitives come first in their old order, so quad 8 lands at index 3 and the
        // merged face at 4.
        ASSERT_EQ(prims.size(), 5u) << group;
        EXPECT_EQ(prims[0], (std::vector<int64_t>{0, 1, 5, 4})) << group;
        EXPECT_EQ(prims[3], (std::vector<int64_t>{10, 11, 15, 14})) << group;
        EXPECT_EQ(prims[4], (std::vector<int64_t>{1, 2, 6, 7, 11, 10, 14, 13, 9, 8, 4, 5})) << group;
        EXPECT_TRUE(node.messages().empty()) << group;
    }
}

// One edge group in the text makes all of it an edge pattern, and "all" adds no edges. Read as
// primitives, "all" would also dissolve 2-6 and leave a single face; here only 1-5 goes and the
// third quad survives.
TEST_F(DissolveTest, EdgeGroupNameMakesAnEdgePattern) {
    setGrid(input(), 3, 1);
    input().addGroup(AttributeOwner::Primitive, "all", false, false)->setRange(0, 3, true);
    input().edgeGroups.create("seam", false)->add(1, 5);
    setGroup("all seam");
    cook();
    EXPECT_EQ(primitives(), (Prims{{1, 2, 5, 4}, {0, 1, 4, 3}}));
}

TEST_F(DissolveTest, RejectedPatternFails) {
    setGrid(input(), 2, 1);
    setGroup("@P>0");
    EXPECT_EQ(cookFailure(node), "Unsupported group pattern: @P>0");
}

// The source stays connected but offers no geometry, which fails the cook.
TEST_F(DissolveTest, MissingInputFails) {
    source.setHasGeometry(false);
    EXPECT_EQ(cookFailure(node), "Not enough sources specified.");
}

// Normals are recomputed only where the input had some on points or vertices. The result is a
// point "N" of 3 components, even from 2, and a vertex "N" does not survive; double storage is
// kept.
TEST_F(DissolveTest, RecomputeNormals) {
    struct Case {
        const char* what;
        AttributeOwner owner;
        geo::Storage storage;
        int64_t tupleSize;
        bool pointN;
        geo::Storage outStorage;
    };
    const Case cases[] = {
        {"no normals", AttributeOwner::Detail, geo::Storage::Float, 3, false, geo::Storage::Float},
        {"vertex normals only", AttributeOwner::Vertex, geo::Storage::Float, 3, true, geo::Storage::Float},
        {"double point normals", AttributeOwner::Point, geo::Storage::Double, 3, true, geo::Storage::Double},
        {"point normals of 2 components", AttributeOwner::Point, geo::Storage::Float, 2, true,
         geo::Storage::Float},
    };
    for (const Case& c : cases) {
        setGrid(input(), 2, 1);
        // Detail as owner marks the row that gets no "N" at all.
        if (c.owner != AttributeOwner::Detail) {
            input().addAttribute(c.owner, "N", c.storage, c.tupleSize, 0, nullptr);
        }
        setGroup("p1-4");
        set("compnorms", 1);
        cook();
        EXPECT_EQ(out().findAttribute(AttributeOwner::Vertex, "N"), nullptr) << c.what;
        const geo::Attribute* n = out().findAttribute(AttributeOwner::Point, "N");
        ASSERT_EQ(n != nullptr, c.pointN) << c.what;
        if (n) {
            EXPECT_EQ(n->storage, c.outStorage) << c.what;
            EXPECT_EQ(n->tupleSize, 3) << c.what;
            // The grid lies in z = 0, so a unit normal has z of 1 or -1; either sign passes.
            EXPECT_NEAR(std::fabs(n->getAsDouble(0, 2)), 1.0, 1e-6) << c.what;
        }
    }
}

TEST(DissolvePrivate, ThickenStyleCook) {
    StringsTable strings;
    sop_test::SourceSop source(&strings);
    setGrid(*source.output(), 2, 1);
    source.output()->edgeGroups.create("_thi_thickenMiddleSeam", false)->add(1, 4);
    Dissolve node(1, TrackedString("__internal"), &strings, -1);
    ASSERT_TRUE(node.connect(0, &source, 0));
    node.findParm("group")->setString(0, TrackedString("_thi_thickenMiddleSeam"));
    node.findParm("bridge")->setNumeric(0, 1);
    ASSERT_NO_THROW(node.cook());
    EXPECT_EQ(primitivesOf(*node.outputGeo(0)), (Prims{{0, 1, 3, 2}}));
    // Cooking after the buffers are released must give the same face again.
    node.releaseCookBuffers();
    ASSERT_NO_THROW(node.cook());
    EXPECT_EQ(primitivesOf(*node.outputGeo(0)), (Prims{{0, 1, 3, 2}}));
}

}  // namespace
}  // namespace zv::dissolve_test
