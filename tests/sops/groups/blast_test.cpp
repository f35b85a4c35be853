/*
 * Tests the Blast node, which deletes the elements a group pattern selects, or the rest when
 * negated, and renumbers what is left. The fixture feeds node from a source whose geometry the
 * tests build in place; they then set parameters, cook and read the output. Because deletion
 * shifts the point numbers, tagPoints stores each input number in an attribute that travels with
 * the point, and sourcePoints reads it back. Parameters persist between the cooks of one test, so
 * later checks build on earlier settings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "nodes/internal_source.h"
#include "sops/groups/blast.h"
#include "sops/groups/group_test_support.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using group_test::members;
using sop_test::primPoints;
using sop_test::setParm;
using Points = std::vector<int64_t>;

// Values of the grouptype parameter. The value 1 means breakpoint groups, which the node refuses,
// so the tests for that error pass it as a plain number.
constexpr int kGuess = 0;
constexpr int kEdges = 2;
constexpr int kPoints = 3;
constexpr int kPrims = 4;

class BlastTest : public testing::Test {
public:
    void SetUp() override { ASSERT_TRUE(node.connect(0, &source, 0)); }

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    void set(const char* name, double value) { setParm(node, name, 0, value); }
    void setGroup(const std::string& text) { group_test::setString(node, "group", text); }
    // Releases the cook buffers after each cook, as failure() does. A test that wants to see the
    // scratch memory has to call node.cook() directly.
    void cook() {
        ASSERT_NO_THROW(node.cook());
        node.releaseCookBuffers();
    }
    std::string failure() {
        const std::string text = group_test::cookFailure(node);
        node.releaseCookBuffers();
        return text;
    }
    // The input point each output point came from, through a point id.
    std::vector<int64_t> sourcePoints() const {
        // The pointer is used unchecked, so tagPoints must have run on the input before the cook.
        const geo::Attribute* id = out().findAttribute(AttributeOwner::Point, "pid");
        std::vector<int64_t> ids;
        for (int64_t p = 0; p < out().pointCount(); ++p) {
            ids.push_back(static_cast<int64_t>(id->getAsDouble(p, 0)));
        }
        return ids;
    }
    std::vector<Points> prims() const {
        std::vector<Points> all;
        for (int64_t p = 0; p < out().primitiveCount(); ++p) {
            all.push_back(primPoints(out(), p));
        }
        return all;
    }
    // Call this once the input has its points, because it numbers those that exist at that moment.
    void tagPoints() {
        geo::Attribute* id =
            input().addAttribute(AttributeOwner::Point, "pid", geo::Storage::Int, 1, 0, nullptr);
        for (int64_t p = 0; p < input().pointCount(); ++p) {
            id->setFromDouble(p, 0, static_cast<double>(p));
        }
    }

    // Declared before the source and the node, which both receive its address, so that it is
    // destroyed after them.
    StringsTable strings;
    sop_test::SourceSop source{&strings};
    Blast node{3, TrackedString("blast1"), &strings, 0};
};

TEST_F(BlastTest, DeletedCentrePointLeavesTrianglesAndAFilledQuad) {
    group_test::buildGrid(input(), 3, 3);
    tagPoints();
    set("grouptype", kPoints);
    setGroup("4");
    cook();
    EXPECT_EQ(sourcePoints(), (Points{0, 1, 2, 3, 5, 6, 7, 8}));
    // Each quad loses its corner at point 4, and output numbers above it drop by one. The quad {1,
    // 2, 5, 4} becomes {1, 2, 5} in input numbers and {1, 2, 4} in the output.
    const std::vector<Points> triangles{{0, 1, 3}, {1, 2, 4}, {3, 6, 5}, {4, 7, 6}};
    EXPECT_EQ(prims(), triangles);

    set("fillhole", 1);
    cook();
    std::vector<Points> filled = triangles;
    filled.push_back({6, 3, 1, 4});  // input points 7, 3, 1, 5: counter-clockwise like the quads
    EXPECT_EQ(prims(), filled);
    EXPECT_TRUE(out().primitiveInfo(4).closed);

    // Only point deletion fills holes.
    set("grouptype", kGuess);
    // The fill option is still on. A bare number is guessed to be a primitive, so one of the four
    // quads goes and nothing is added in its place.
    setGroup("0");
    cook();
    EXPECT_EQ(out().primitiveCount(), 3);
}

TEST_F(BlastTest, CornerDeletionsAndPolylines) {
    normals_test::build(input(),
                        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}},
                        {{{0, 1, 2, 3}}, {{4, 5, 6}, false}});
    set("grouptype", kPoints);
    setGroup("1");
    cook();
    // A closed polygon lives on with three corners. Input points 0, 2 and 3 are left of the quad
    // and become 0, 1 and 2, while the polyline moves down from {4, 5, 6} to {3, 4, 5}.
    EXPECT_EQ(prims(), (std::vector<Points>{{0, 1, 2}, {3, 4, 5}}));
    setGroup("1 2");
    cook();
    // The quad goes; its other corners stay as points.
    EXPECT_EQ(out().pointCount(), 5);
    EXPECT_EQ(prims(), (std::vector<Points>{{2, 3, 4}}));
    setGroup("5");
    cook();
    // An open polyline needs just two points: without its middle one it joins input points 4 and
    // 6, now 4 and 5. Below, with one point left, it disappears.
    EXPECT_EQ(prims(), (std::vector<Points>{{0, 1, 2, 3}, {4, 5}}));
    EXPECT_FALSE(out().primitiveInfo(1).closed);
    setGroup("4 5");
    cook();
    EXPECT_EQ(prims(), (std::vector<Points>{{0, 1, 2, 3}}));
}

TEST_F(BlastTest, CurvesLoseTheirDeletedControlPoints) {
    geo::Detail& d = input();
    normals_test::setPositions(d, {{0, 0, 0},
                                   {1, 1, 0},
                                   {2, 0, 0},
                                   {3, 1, 0},
                                   {4, 0, 0},
                                   {5, 1, 0},
                                   {0, 5, 0},
                                   {1, 6, 0},
                                   {2, 5, 0},
                                   {3, 6, 0}});
    d.setVertexAndPrimitiveCounts(10, 2);
    for (int v = 0; v < 10; ++v) {
        d.setVertexPoint(v, v);
    }
    // A curve has as many knots as control points plus its order: 6 + 4 = 10 here, and 4 + 4 = 8
    // for the second curve.
    const double knots[] = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
    d.setPrimitive(0, 0, 6, false);
    d.setCurvePrimitive(0, 1, 0, 6, false, 4, knots, 10);
    const double bezier[] = {0, 0, 0, 0, 1, 1, 1, 1};
    d.setPrimitive(1, 6, 4, false);
    d.setCurvePrimitive(1, 2, 6, 4, false, 4, bezier, 8);
    set("grouptype", kPoints);
    setGroup("2 7");
    cook();
    // The second curve loses point 7 and keeps three control points, fewer than its order of 4, so
    // it is dropped whole. The first keeps five and survives.
    ASSERT_EQ(out().primitiveCount(), 1);
    EXPECT_EQ(out().primitiveKind(0), 1);
    EXPECT_EQ(primPoints(out(), 0), (Points{0, 1, 2, 3, 4}));
    const int64_t start = out().primKnotStart.get(0, 0);
    // Five control points and order 4 need 9 knots, one fewer than before.
    ASSERT_EQ(out().primKnotCount.get(0, 0), 9);
    std::vector<double> result;
    for (int k = 0; k < 9; ++k) {
        result.push_back(out().knots.get(start + k, 0));
    }
    // The ends must stay clamped: knots 0 to 3 are equal and so are 5 to 8. That leaves index 4 as
    // the single inner knot, which has to lie strictly between them. Its exact value is left open.
    for (int k = 1; k < 4; ++k) {
        EXPECT_EQ(result[k], result[0]);
        EXPECT_EQ(result[8 - k], result[8]);
    }
    EXPECT_LT(result[0], result[4]);
    EXPECT_LT(result[4], result[8]);
}

TEST_F(BlastTest, BlankAndNonMatchingPatterns) {
    group_test::buildGrid(input(), 3, 3);
    group_test::addGroup(input(), AttributeOwner::Primitive, "g", {1});
    const struct {
        const char* pattern;
        bool negate;
        int64_t points;
        int64_t prims;
    } cases[] = {{"", false, 0, 0}, {"  ", true, 9, 4}, {"nosuch*", false, 9, 4}, {"nosuch*", true, 0, 0}};
    for (const auto& c : cases) {
        setGroup(c.pattern);
        set("negate", c.negate ? 1 : 0);
        cook();
        EXPECT_EQ(out().pointCount(), c.points) << c.pattern << c.negate;
        EXPECT_EQ(out().primitiveCount(), c.prims) << c.pattern << c.negate;
        // Definitions survive an empty result.
        EXPECT_NE(group_test::findGroup(out(), AttributeOwner::Primitive, "g"), nullptr);
    }
}

TEST_F(BlastTest, NegateKeepsTheComplement) {
    group_test::buildGrid(input(), 4, 4);
    tagPoints();
    // This pointer holds the primitive attribute "qid"; the point attribute "pid" comes from
    // tagPoints.
    geo::Attribute* pid =
        input().addAttribute(AttributeOwner::Primitive, "qid", geo::Storage::Int, 1, 0, nullptr);
    for (int64_t p = 0; p < input().primitiveCount(); ++p) {
        pid->setFromDouble(p, 0, static_cast<double>(p));
    }
    group_test::addGroup(input(), AttributeOwner::Primitive, "side", {0, 3, 6});
    group_test::addGroup(input(), AttributeOwner::Point, "ring", {5, 6, 9, 10});
    const struct {
        int type;
        const char* pattern;
        AttributeOwner owner;
    } cases[] = {{kPrims, "0-3 8", AttributeOwner::Primitive}, {kPrims, "side", AttributeOwner::Primitive},
                 {kGuess, "side", AttributeOwner::Primitive},  {kPoints, "0 5-7 15", AttributeOwner::Point},
                 {kGuess, "ring", AttributeOwner::Point},      {kPoints, "*", AttributeOwner::Point}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        // The ids must come from the class being selected. When primitives are deleted, a point
        // shared by a deleted and a kept quad appears in both outputs and would be counted twice.
        const char* idName = c.owner == AttributeOwner::Point ? "pid" : "qid";
        set("grouptype", c.type);
        setGroup(c.pattern);
        // Collects the survivors of both cooks, plain and negated. Together they must hold each
        // input number exactly once, so after sorting, a lost element and a doubled one both break
        // the match with 0, 1, 2 and so on.
        std::vector<int64_t> all;
        for (const int negate : {0, 1}) {
            set("negate", negate);
            cook();
            const geo::Attribute* id = out().findAttribute(c.owner, idName);
            for (int64_t e = 0; e < out().attributes(c.owner).elementCount; ++e) {
                all.push_back(static_cast<int64_t>(id->getAsDouble(e, 0)));
            }
        }
        std::sort(all.begin(), all.end());
        std::vector<int64_t> expected(static_cast<std::size_t>(input().attributes(c.owner).elementCount));
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(all, expected);
    }
}

TEST_F(BlastTest, ManyPagesKeepInputOrder) {
    group_test::buildGrid(input(), 60, 60);  // 3481 quads over 3600 points
    tagPoints();
    geo::Attribute* qid =
        input().addAttribute(AttributeOwner::Primitive, "qid", geo::Storage::Int, 1, 0, nullptr);
    for (int64_t p = 0; p < input().primitiveCount(); ++p) {
        qid->setFromDouble(p, 0, static_cast<double>(p));
    }
    for (const int type : {kPrims, kPoints}) {
        SCOPED_TRACE(type);
        set("grouptype", type);
        // The range runs past the last element on purpose, and the part beyond it has no effect.
        // The step selects even primitives in the first round and points divisible by 3 in the
        // second.
        setGroup(type == kPrims ? "0-9999:2" : "0-9999:3");
        cook();
        const geo::Attribute* ids = out().findAttribute(AttributeOwner::Primitive, "qid");
        const geo::Attribute* pids = out().findAttribute(AttributeOwner::Point, "pid");
        int64_t previous = -1;
        for (int64_t p = 0; p < out().primitiveCount(); ++p) {
            const auto q = static_cast<int64_t>(ids->getAsDouble(p, 0));
            // Strictly rising ids show both that the input order is kept and that no primitive
            // comes out twice.
            EXPECT_GT(q, previous);
            previous = q;
            const Points points = primPoints(out(), p);
            const Points expected = primPoints(input(), q);
            Points kept;
            // Rebuilds the corner list the output should have, in input numbers: all four corners
            // for primitive deletion, otherwise those not divisible by 3.
            for (const int64_t point : expected) {
                if (type == kPrims || point % 3 != 0) {
                    kept.push_back(point);
                }
            }
            ASSERT_EQ(points.size(), kept.size()) << p;
            for (std::size_t k = 0; k < kept.size(); ++k) {
                // Output numbers have shifted, so each corner is taken back to its input number
                // through "pid" before it is compared.
                EXPECT_EQ(static_cast<int64_t>(pids->getAsDouble(points[k], 0)), kept[k]) << p;
            }
        }
        int64_t expected = 0;
        for (int64_t q = 0; q < input().primitiveCount(); ++q) {
            int64_t kept = 0;
            for (const int64_t point : primPoints(input(), q)) {
                kept += point % 3 != 0 ? 1 : 0;
            }
            // Odd quads survive primitive deletion, 1740 of them. With 60 points in a row, points
            // divisible by 3 form whole columns, so a quad keeps either four corners or two. The
            // quads whose left column is 1, 4 and so on up to 58 survive, 20 columns of 59, which
            // makes 1180.
            expected += type == kPrims ? q % 2 : (kept >= 3 ? 1 : 0);
        }
        EXPECT_EQ(out().primitiveCount(), expected);
        EXPECT_GT(expected, 1000);
    }
}

TEST_F(BlastTest, PrimitiveDeletionKeepsLoosePointsUnlessNegated) {
    normals_test::build(input(), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}, {2, 0, 0}},
                        {{{0, 1, 2}}, {{1, 4, 2}}});
    tagPoints();
    set("grouptype", kPrims);
    setGroup("0");
    cook();
    // Point 0 goes with its last primitive, while 1 and 2 are still used by the other triangle.
    // Point 3 never had a primitive and stays.
    EXPECT_EQ(sourcePoints(), (Points{1, 2, 3, 4}));
    set("negate", 1);
    setGroup("1");
    cook();
    // Negated, the node keeps primitive 1 and its points and nothing else, so the loose point 3
    // goes too.
    EXPECT_EQ(sourcePoints(), (Points{1, 2, 4}));
}

TEST_F(BlastTest, EdgeSelectionsDeleteTheirPointsAndPruneEdgeGroups) {
    group_test::buildGrid(input(), 3, 3);
    tagPoints();
    geo::EdgeGroup* e = input().edgeGroups.create("cut", false);
    e->add(3, 4);
    geo::EdgeGroup* keep = input().edgeGroups.create("rim", false);
    keep->add(0, 1);
    keep->add(1, 4);
    keep->add(7, 8);
    set("grouptype", kEdges);
    setGroup("cut");
    cook();
    EXPECT_EQ(sourcePoints(), (Points{0, 1, 2, 5, 6, 7, 8}));
    // Points 3 and 4 are gone. Two of the quads lose two corners each and vanish; the other two
    // lose only point 4 and become triangles, for example {5, 8, 7}, renumbered to {3, 6, 5}.
    EXPECT_EQ(prims(), (std::vector<Points>{{1, 2, 3}, {3, 6, 5}}));
    const geo::EdgeGroup* rim = out().edgeGroups.find("rim");
    ASSERT_NE(rim, nullptr);
    std::vector<std::pair<int64_t, int64_t>> edges;
    rim->forEachEdge([&](int64_t a, int64_t b) { edges.emplace_back(a, b); });
    // {0, 1} lost its primitive, {1, 4} lost point 4; {7, 8} became {5, 6} and stays.
    EXPECT_EQ(edges, (std::vector<std::pair<int64_t, int64_t>>{{5, 6}}));
}

TEST_F(BlastTest, GuessFollowsTheGroupClass) {
    group_test::buildGrid(input(), 3, 2);
    tagPoints();
    group_test::addGroup(input(), AttributeOwner::Vertex, "corner", {0});
    group_test::addGroup(input(), AttributeOwner::Primitive, "left", {0});
    setGroup("corner");
    cook();
    // A vertex group acts through the points of its vertices: vertex 0 sits on point 0, which is
    // deleted, and the first quad lives on as a triangle.
    EXPECT_EQ(sourcePoints(), (Points{1, 2, 3, 4, 5}));
    EXPECT_EQ(out().primitiveCount(), 2);
    setGroup("left");
    cook();
    EXPECT_EQ(out().primitiveCount(), 1);
    // A primitive group removes the quad itself, and points 0 and 3, which no other quad uses, go
    // with it.
    EXPECT_EQ(sourcePoints(), (Points{1, 2, 4, 5}));
}

TEST_F(BlastTest, GroupTypeIsClampedAndBreakpointsFail) {
    group_test::buildGrid(input(), 3, 2);
    tagPoints();
    setGroup("0");
    set("grouptype", 9);
    cook();
    // One quad and four points show that 9 was taken as primitive deletion. Deleting point 0
    // instead would leave two primitives and five points.
    EXPECT_EQ(out().primitiveCount(), 1);
    EXPECT_EQ(out().pointCount(), 4);
    set("grouptype", -3);
    cook();
    EXPECT_EQ(out().primitiveCount(), 1);
    cook();
    // The data id of the positions is kept to prove that a failed cook leaves the last good output
    // in place, not merely one of equal size.
    const uint64_t dataId = static_cast<uint64_t>(out().P()->dataId());
    set("grouptype", 1);
    EXPECT_EQ(failure(), "Breakpoint groups are not supported.");
    EXPECT_EQ(out().primitiveCount(), 1);
    EXPECT_EQ(static_cast<uint64_t>(out().P()->dataId()), dataId);
    set("grouptype", kPrims);
    setGroup("@bad");
    // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(failure().rfind("Unsupported group pattern: ", 0), 0u);
    EXPECT_EQ(out().primitiveCount(), 1);
    node.disconnect(0);
    EXPECT_EQ(failure(), "Not enough sources specified.");
}

TEST_F(BlastTest, RecomputedNormalsReplaceUnfitOnes) {
    group_test::buildGrid(input(), 3, 2);
    // Neither attribute fits the point normals to be computed: one belongs to the vertices and the
    // other has two components. The first must be gone from the output and the second replaced by
    // one with three.
    input().addAttribute(AttributeOwner::Vertex, "N", geo::Storage::Float, 3, 0, nullptr);
    input().addAttribute(AttributeOwner::Point, "N", geo::Storage::Float, 2, 0, nullptr);
    setGroup("1");
    set("grouptype", kPrims);
    set("computenorms", 1);
    cook();
    EXPECT_EQ(out().findAttribute(AttributeOwner::Vertex, "N"), nullptr);
    const geo::Attribute* n = out().findAttribute(AttributeOwner::Point, "N");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->tupleSize, 3);
    EXPECT_EQ(n->typeInfo, 4);
    ASSERT_EQ(out().pointCount(), 4);
    for (int64_t p = 0; p < 4; ++p) {
        EXPECT_FLOAT_EQ(static_cast<float>(n->getAsDouble(p, 2)), -1.0f) << p;
    }

    // A fitting "N" is kept and overwritten; the input keeps its values.
    input().attributes(AttributeOwner::Point).remove("N");
    const double nine[] = {9, 9, 9};
    input().addAttribute(AttributeOwner::Point, "N", geo::Storage::Float, 3, 0, nine);
    set("negate", 1);
    cook();
    // Looked up again because the cook may have replaced the attribute that the old pointer refers
    // to.
    n = out().findAttribute(AttributeOwner::Point, "N");
    ASSERT_EQ(out().pointCount(), 4);
    EXPECT_EQ(n->typeInfo, 4);
    EXPECT_FLOAT_EQ(static_cast<float>(n->getAsDouble(0, 2)), -1.0f);
    EXPECT_EQ(input().findAttribute(AttributeOwner::Point, "N")->getAsDouble(0, 2), 9);
}

TEST_F(BlastTest, DeleteUnusedGroupsRemovesEveryEmptyGroup) {
    group_test::buildGrid(input(), 3, 2);
    // This group becomes empty through the deletion, while "empty" and "noedges" have no members
    // from the start. All three must go.
    group_test::addGroup(input(), AttributeOwner::Primitive, "gone", {1});
    group_test::addGroup(input(), AttributeOwner::Primitive, "stays", {0});
    group_test::addGroup(input(), AttributeOwner::Point, "empty", {});
    input().edgeGroups.create("noedges", false);
    set("removegrp", 1);
    setGroup("gone");
    cook();
    EXPECT_EQ(group_test::findGroup(out(), AttributeOwner::Primitive, "gone"), nullptr);
    EXPECT_NE(group_test::findGroup(out(), AttributeOwner::Primitive, "stays"), nullptr);
    EXPECT_EQ(group_test::findGroup(out(), AttributeOwner::Point, "empty"), nullptr);
    EXPECT_EQ(out().edgeGroups.find("noedges"), nullptr);
}

TEST_F(BlastTest, InternalInstanceSplitsGeometry) {
    // Declared before inner, which is connected to it, so that the feeding node is destroyed last.
    TrackedPtr<InternalSource> feed = makeInternalSource(100, &strings);
    group_test::buildGrid(*feed->output(), 3, 3);
    Blast inner(101, TrackedString("__internal"), &strings, -1);
    ASSERT_TRUE(inner.connect(0, feed.get(), 0));
    group_test::setString(inner, "group", "0 3");
    setParm(inner, "grouptype", 0, kPrims);
    TrackedString failText;
    int64_t total = 0;
    for (const int negate : {0, 1}) {
        setParm(inner, "negate", 0, negate);
        ASSERT_TRUE(runInternalCook(inner, failText));
        // Two quads survive each way: 1 and 2 in the plain cook, 0 and 3 in the negated one.
        total += inner.outputGeo(0)->primitiveCount();
    }
    EXPECT_EQ(total, 4);
    setParm(inner, "grouptype", 0, 1);
    EXPECT_FALSE(runInternalCook(inner, failText));
    EXPECT_EQ(failText, "Breakpoint groups are not supported.");
}

TEST_F(BlastTest, ReleaseReturnsTheScratchMemory) {
    group_test::buildGrid(input(), 30, 30);
    set("grouptype", kPoints);
    set("fillhole", 1);
    set("computenorms", 1);
    setGroup("100-200");
    cook();
    // Two cooks come before the measurement, so that storage which outlasts a release is already
    // allocated and does not count as scratch.
    cook();
    const uint64_t live = MemoryTracker::liveBytes();
    // Called on the node directly, because the fixture's cook() would release the buffers before
    // they could be measured.
    ASSERT_NO_THROW(node.cook());
    EXPECT_GT(MemoryTracker::liveBytes(), live);
    node.releaseCookBuffers();
    EXPECT_EQ(MemoryTracker::liveBytes(), live);
}

}  // namespace
}  // namespace zv
