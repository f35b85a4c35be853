/*
 * Exercises the remesh node on small quad grids and cubes whose correct result can be worked out
 * by hand. The fixture owns a source wired to the first input and a spare reference; a test shapes
 * the input, sets parameters, cooks, and inspects the output geometry. Linear functions of
 * position serve as attribute values, because blending along an edge must reproduce them. The
 * tests cover selection and stitching, carried attributes and groups, sizing limits, and failures
 * that must leave the previous output alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/memory_tracker.h"
#include "sops/mesh/remesh.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using sop_test::cookFailure;
using sop_test::position;
using sop_test::primPoints;
using sop_test::setParm;
using sop_test::setText;

// Shared setup for the tests below. The string table is declared ahead of the operators because
// they are constructed with its address, and it is therefore destroyed after them.
class RemeshTest : public testing::Test {
public:
    RemeshTest()
        : source(&strings, 9), reference(&strings, 8), node(11, TrackedString("remesh1"), &strings, 0) {}

    void SetUp() override { ASSERT_TRUE(node.connect(0, &source, 0)); }

    geo::Detail& in() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    // Requires a cook without failure, then drops the node's work buffers, so the next cook has to
    // start without them. The assertion returns from this helper only; the calling test continues
    // after a failure.
    void cook() {
        ASSERT_EQ(cookFailure(node), "no failure");
        node.releaseCookBuffers();
    }
    // Counts messages whose text matches exactly, which lets a test tell one warning from a
    // repeated one.
    int warnings(const char* text) const {
        const TrackedVector<NodeMessage> all = node.messages();
        return static_cast<int>(
            std::count_if(all.begin(), all.end(), [&](const NodeMessage& m) { return m.text == text; }));
    }
    // Primitive group "left" holding the first count primitives.
    void groupFirst(int64_t count) {
        // Call this once the input has its primitives, because the group is sized from the current
        // count. A count of 0 still names a group, an empty one, which selects nothing; leaving
        // the parameter alone remeshes everything.
        geo::ElementGroup* g = in().addGroup(AttributeOwner::Primitive, "left", false, false);
        g->resize(in().primitiveCount());
        g->setRange(0, count, true);
        setText(node, "group", "left");
    }
    void addPointFloat(const char* name) {
        const double zero = 0;
        geo::Attribute* a = in().addAttribute(AttributeOwner::Point, name, geo::Storage::Float, 1, 0, &zero);
        for (int64_t p = 0; p < in().pointCount(); ++p) {
            // The value is 2x + y, so the point at (1, 1) holds 3. Being linear, it is reproduced
            // by any correct blend between two points.
            a->setFromDouble(p, 0, 2 * position(in(), p).x + position(in(), p).y);
        }
    }

    StringsTable strings;
    sop_test::SourceSop source;
    sop_test::SourceSop reference;
    Remesh node;
};

TEST_F(RemeshTest, NeedsAFirstInput) {
    Remesh lone(12, TrackedString("remesh2"), &strings, 0);
    EXPECT_EQ(cookFailure(lone), "Not enough sources specified.");
    // Here the input is connected but delivers no geometry, which must be reported the same way as
    // a missing connection.
    source.setHasGeometry(false);
    EXPECT_EQ(cookFailure(node), "Not enough sources specified.");
}

TEST_F(RemeshTest, NothingSelectedKeepsEverythingInOrder) {
    sop_test::setQuadGrid(in(), 3, 2);
    groupFirst(0);
    cook();
    ASSERT_EQ(out().pointCount(), in().pointCount());
    ASSERT_EQ(out().primitiveCount(), in().primitiveCount());
    for (int64_t p = 0; p < in().pointCount(); ++p) {
        EXPECT_EQ(position(out(), p), position(in(), p));
    }
    for (int64_t q = 0; q < in().primitiveCount(); ++q) {
        EXPECT_EQ(primPoints(out(), q), primPoints(in(), q));
    }
}

TEST_F(RemeshTest, FullSelectionGivesNumberedTrianglesOfGoodShape) {
    sop_test::setQuadGrid(in(), 2, 2);
    setParm(node, "targetsize", 0, 0.4);
    setParm(node, "useoutmeshqualityattrib", 0, 1);
    cook();
    // The four quads make eight triangles when merely split in two, so more than eight shows that
    // edges were refined.
    ASSERT_GT(out().primitiveCount(), 8);
    EXPECT_EQ(out().vertexCount(), 3 * out().primitiveCount());
    const geo::Attribute* quality = out().findAttribute(AttributeOwner::Primitive, "meshquality");
    ASSERT_NE(quality, nullptr);
    double sum = 0;
    for (int64_t q = 0; q < out().primitiveCount(); ++q) {
        const geo::PrimitiveInfo info = out().primitiveInfo(q);
        // Triangles own consecutive vertices: triangle 4 starts at vertex 12. Together with the
        // vertex count above, this leaves no gaps and no spare vertices.
        EXPECT_EQ(info.start, 3 * q);
        EXPECT_EQ(info.vertexCount, 3);
        EXPECT_TRUE(info.closed);
        const double value = quality->getAsDouble(q, 0);
        EXPECT_GT(value, 0);
        EXPECT_LE(value, 1 + 1e-6);
        sum += value;
    }
    EXPECT_GT(sum / static_cast<double>(out().primitiveCount()), 0.7);
    for (int64_t p = 0; p < out().pointCount(); ++p) {
        // The grid is flat at z = 0, and the comparison is exact: neither splitting nor smoothing
        // may lift a point out of the plane.
        EXPECT_EQ(position(out(), p).z, 0.0f);
    }
}

TEST_F(RemeshTest, KeptQuadIsStitchedIntoTheSharedEdge) {
    // Two unit quads lie side by side and share the edge from point 1 at (1, 0) to point 4 at (1,
    // 1). Only the left one is selected, so the triangles split an edge the right quad also uses.
    sop_test::setQuadGrid(in(), 2, 1);
    addPointFloat("f");
    const double zero = 0;
    geo::Attribute* w = in().addAttribute(AttributeOwner::Vertex, "w", geo::Storage::Float, 1, 0, &zero);
    for (int64_t v = 0; v < in().vertexCount(); ++v) {
        const auto q = position(in(), in().vertexPoint.get(v, 0));
        // A second linear function, held per vertex: 3 at (1, 0) and 8 at (1, 1), so halfway up
        // the shared edge it must be 5.5.
        w->setFromDouble(v, 0, 3 * q.x + 5 * q.y);
    }
    groupFirst(1);
    setParm(node, "targetsize", 0, 0.3);
    setParm(node, "useoutmeshqualityattrib", 0, 1);
    cook();
    // Output primitive 0 is the kept quad (source points 1, 2, 5, 4).
    const std::vector<int64_t> ring = primPoints(out(), 0);
    // More than four corners means the points that split the shared edge were also inserted into
    // the outline of the kept quad.
    ASSERT_GT(ring.size(), 4u);
    // A kept primitive gets a quality of 0; only the new triangles are measured.
    EXPECT_EQ(out().findAttribute(AttributeOwner::Primitive, "meshquality")->getAsDouble(0, 0), 0.0);
    // The shared edge runs from (1, 1) back to (1, 0) as the last side.
    const auto last = std::find_if(ring.begin(), ring.end(), [&](int64_t p) {
        const auto q = position(out(), p);
        return q.x == 1.0f && q.y == 1.0f;
    });
    ASSERT_NE(last, ring.end());
    float previousY = 1.0f;
    // What follows (1, 1) in the ring are the inserted points, since the outline closes at its
    // first point, (1, 0). They must stay on x = 1 and step strictly downwards; a wrong order
    // would fold the outline back on itself.
    for (auto it = last + 1; it != ring.end(); ++it) {
        const auto q = position(out(), *it);
        EXPECT_NEAR(q.x, 1.0f, 1e-6);
        EXPECT_LT(q.y, previousY);
        previousY = q.y;
    }
    EXPECT_GT(ring.end() - last, 1);
    const geo::Attribute* f = out().findAttribute(AttributeOwner::Point, "f");
    ASSERT_NE(f, nullptr);
    // Points on the shared edge blend its two ends.
    for (const int64_t p : ring) {
        const auto q = position(out(), p);
        // At the edge's ends this is 2 and 3, so a point at (1, 0.5) must hold 2.5.
        EXPECT_NEAR(f->getAsDouble(p, 0), 2 * q.x + q.y, 1e-5) << p;
    }
    // So do the kept quad's vertices on it.
    const geo::Attribute* outW = out().findAttribute(AttributeOwner::Vertex, "w");
    ASSERT_NE(outW, nullptr);
    const geo::PrimitiveInfo quad = out().primitiveInfo(0);
    for (int64_t v = quad.start; v < quad.start + quad.vertexCount; ++v) {
        const auto q = position(out(), out().vertexPoint.get(v, 0));
        EXPECT_NEAR(outW->getAsDouble(v, 0), 3 * q.x + 5 * q.y, 1e-5) << v;
    }
}

TEST_F(RemeshTest, DetachedQuadKeepsItsCornersAndCopiesTheBorder) {
    sop_test::setQuadGrid(in(), 2, 1);
    groupFirst(1);
    setParm(node, "targetsize", 0, 0.3);
    setParm(node, "detachfromnongroup", 0, 1);
    cook();
    const std::vector<int64_t> ring = primPoints(out(), 0);
    // Once detached, the quad takes none of the points that split the border, so it keeps its four
    // corners.
    ASSERT_EQ(ring.size(), 4u);
    // The border corners appear twice: for the triangles, then as copies.
    for (const int64_t p : {ring[0], ring[3]}) {
        int64_t twins = 0;
        // Only lower point numbers are searched, so the test also demands that the quad's copy
        // comes after the point it duplicates. Exactly one twin is allowed.
        for (int64_t q = 0; q < p; ++q) {
            twins += position(out(), q) == position(out(), p) ? 1 : 0;
        }
        EXPECT_EQ(twins, 1) << p;
    }
    // Primitive 0 is the kept quad, so the loop starts at the triangles. None may use the quad's
    // copies, or the two parts would still be joined.
    for (int64_t q = 1; q < out().primitiveCount(); ++q) {
        for (const int64_t p : primPoints(out(), q)) {
            EXPECT_NE(p, ring[0]);
            EXPECT_NE(p, ring[3]);
        }
    }
}

TEST_F(RemeshTest, UnusedPointStays) {
    sop_test::setQuadGrid(in(), 1, 1);
    // The single quad uses points 0 to 3. Point 4 belongs to no primitive, and its x of 7 lies far
    // outside the quad, so it can be recognised whatever its number in the output.
    in().setPointCount(5);
    in().P()->setFromDouble(4, 0, 7);
    cook();
    bool found = false;
    for (int64_t p = 0; p < out().pointCount(); ++p) {
        found = found || position(out(), p).x == 7.0f;
    }
    EXPECT_TRUE(found);
}

TEST_F(RemeshTest, FailedPatternLeavesThePreviousOutput) {
    sop_test::setQuadGrid(in(), 1, 1);
    groupFirst(0);
    cook();
    const int64_t points = out().pointCount();
    for (const char* parm : {"group", "hard_points"}) {
        // Restoring the valid group first means that in the second round only the hard point
        // pattern is wrong; otherwise the bad group of the first round would fail the cook again.
        setText(node, "group", "left");
        setText(node, parm, "2a");
        EXPECT_EQ(cookFailure(node), "Unsupported group pattern: 2a") << parm;
        node.releaseCookBuffers();
        EXPECT_EQ(out().pointCount(), points);
    }
}

TEST_F(RemeshTest, ReferenceOfAnotherPointCountWarnsOnce) {
    sop_test::setQuadGrid(in(), 2, 2);
    cook();
    const int64_t plain = out().pointCount();
    ASSERT_TRUE(node.connect(1, &reference, 0));
    sop_test::setQuadGrid(*reference.output(), 2, 2);
    // Ten points against the input's nine make the reference unusable, though its shape is the
    // same.
    reference.output()->setPointCount(in().pointCount() + 1);
    // Clearing here limits the count below to messages of the next cook.
    node.clearMessages();
    cook();
    EXPECT_EQ(warnings("Reference geometry has a different number of points; it is ignored."), 1);
    EXPECT_EQ(out().pointCount(), plain);
}

TEST_F(RemeshTest, ReleasingBuffersBetweenCooksChangesNothing) {
    sop_test::setUnitCube(in());
    setParm(node, "targetsize", 0, 0.35);
    cook();
    std::vector<math::Vec3<float>> first;
    for (int64_t p = 0; p < out().pointCount(); ++p) {
        first.push_back(position(out(), p));
    }
    // These two cooks bypass the helper, so buffers are not released in between: the first starts
    // from released buffers, the second from those just left behind. Point count and positions
    // must agree exactly with the first result.
    ASSERT_EQ(cookFailure(node), "no failure");
    ASSERT_EQ(cookFailure(node), "no failure");
    ASSERT_EQ(out().pointCount(), static_cast<int64_t>(first.size()));
    for (int64_t p = 0; p < out().pointCount(); ++p) {
        EXPECT_EQ(position(out(), p), first[static_cast<size_t>(p)]);
    }
}

TEST_F(RemeshTest, TinyTargetIsTooManyElements) {
    sop_test::setUnitCube(in());
    setParm(node, "targetsize", 0, 1e-7);
    // The estimate fails the cook before anything big is allocated.
    const uint64_t before = MemoryTracker::allocated_bytes.load();
    EXPECT_EQ(cookFailure(node), "Too many elements.");
    EXPECT_LT(MemoryTracker::allocated_bytes.load() - before, MemoryTracker::kBigThreshold);
}

// Requesting the size output creates the attribute in uniform mode too, but it is filled with 0
// rather than with the target size.
TEST_F(RemeshTest, MeshSizeIsZeroInUniformMode) {
    sop_test::setUnitCube(in());
    setParm(node, "useoutmeshsizeattrib", 0, 1);
    cook();
    const geo::Attribute* size = out().findAttribute(AttributeOwner::Point, "meshsize");
    ASSERT_NE(size, nullptr);
    for (int64_t p = 0; p < out().pointCount(); ++p) {
        EXPECT_EQ(size->getAsDouble(p, 0), 0.0);
    }
}

TEST_F(RemeshTest, NormalsOnlyWhereTheInputHadThem) {
    sop_test::setUnitCube(in());
    setParm(node, "targetsize", 0, 0.35);
    cook();
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "N"), nullptr);
    const double zero[3] = {0, 0, 0};
    // The input normals are all zero vectors, so unit length in the output proves the normals were
    // computed for the new mesh and not carried over.
    in().addAttribute(AttributeOwner::Point, "N", geo::Storage::Float, 3, 0, zero);
    cook();
    const geo::Attribute* n = out().findAttribute(AttributeOwner::Point, "N");
    ASSERT_NE(n, nullptr);
    for (int64_t p = 0; p < out().pointCount(); ++p) {
        const double x = n->getAsDouble(p, 0);
        const double y = n->getAsDouble(p, 1);
        const double z = n->getAsDouble(p, 2);
        EXPECT_NEAR(x * x + y * y + z * z, 1.0, 1e-4);
    }
}

TEST_F(RemeshTest, EdgeGroupsFollowSplitAndKeptEdges) {
    sop_test::setQuadGrid(in(), 2, 1);
    geo::EdgeGroup* seam = in().edgeGroups.create("seam", false);
    // Edge 1-4 is the border between both quads; edge 2-5 is the far side of the right quad, which
    // is kept. One gets split and the other passes through unchanged.
    seam->add(1, 4);
    seam->add(2, 5);
    groupFirst(1);
    setParm(node, "targetsize", 0, 0.3);
    // The same name serves as hard edge input and as output group, so reading and replacing it
    // within one cook is covered as well.
    setText(node, "hard_edges", "seam");
    setParm(node, "useouthardedgesgroup", 0, 1);
    setText(node, "outhardedgesgroup", "seam");
    // This group holds the same two edges but is named in no parameter, which shows how an
    // ordinary edge group is carried along.
    in().edgeGroups.create("carried", false)->add(1, 4);
    in().edgeGroups.find("carried")->add(2, 5);
    cook();
    // Adds up the length of the group's edges on x = 1 and notes whether one lies on x = 2. A sum
    // of 1 means the pieces cover the whole shared edge once, however many the split produced.
    auto lengthAlongShared = [&](const char* name, bool& keptEdge) {
        double length = 0;
        keptEdge = false;
        const auto edges = sop_test::edgeGroupEdges(out(), name);
        EXPECT_TRUE(edges.has_value()) << name;
        // A missing group is reported by the check above; the empty fallback then lets the test go
        // on instead of throwing.
        for (const auto& [a, b] : edges.value_or(std::vector<std::pair<int64_t, int64_t>>{})) {
            const auto p = position(out(), a);
            const auto q = position(out(), b);
            if (p.x == 2.0f && q.x == 2.0f) {
                keptEdge = true;
            }
            if (p.x != 1.0f || q.x != 1.0f) {
                continue;
            }
            length += std::abs(p.y - q.y);
        }
        return length;
    };
    bool keptEdge = false;
    EXPECT_NEAR(lengthAlongShared("carried", keptEdge), 1.0, 1e-6);
    EXPECT_TRUE(keptEdge);
    // The hard-edge output replaces the carried group of its name: the
    // remeshed region's border is hard, the kept quad's edges are not.
    EXPECT_NEAR(lengthAlongShared("seam", keptEdge), 1.0, 1e-6);
    EXPECT_FALSE(keptEdge);
}

TEST_F(RemeshTest, NormalWriteBackConvertsAndKeepsExtraComponents) {
    sop_test::setUnitCube(in());
    setParm(node, "targetsize", 0, 0.35);
    // The fourth component is not part of the normal. It starts at 5 on each point, and the
    // write-back of the computed x, y and z has to leave it alone.
    const double defaults[4] = {0, 0, 0, 5};
    in().addAttribute(AttributeOwner::Point, "N", geo::Storage::Float, 4, 0, defaults);
    cook();
    std::vector<double> floats;
    for (int64_t p = 0; p < out().pointCount(); ++p) {
        const geo::Attribute* n = out().findAttribute(AttributeOwner::Point, "N");
        EXPECT_NEAR(n->getAsDouble(p, 3), 5.0, 1e-5);
        for (int64_t c = 0; c < 3; ++c) {
            floats.push_back(n->getAsDouble(p, c));
        }
    }
    // The second cook sees the same mesh with an integer normal, so the float results collected
    // above serve as its expected values.
    in().attributes(AttributeOwner::Point).remove("N");
    in().addAttribute(AttributeOwner::Point, "N", geo::Storage::Int, 3, 0, defaults);
    cook();
    const geo::Attribute* n = out().findAttribute(AttributeOwner::Point, "N");
    ASSERT_EQ(n->storage, geo::Storage::Int);
    // The normal's storage must not influence the remeshing; equal point counts are also what
    // makes the comparison by index valid.
    ASSERT_EQ(static_cast<size_t>(3 * out().pointCount()), floats.size());
    for (int64_t p = 0; p < out().pointCount(); ++p) {
        for (int64_t c = 0; c < 3; ++c) {
            // Integer storage cuts towards zero: 0.7 and -0.7 both become 0, and only a full 1 or
            // -1 survives.
            EXPECT_EQ(n->getAsDouble(p, c),
                      std::trunc(static_cast<float>(floats[static_cast<size_t>(3 * p + c)])));
        }
    }
}

TEST_F(RemeshTest, TrianglesTakePrimitiveAndVertexDataFromTheNearestInputTriangle) {
    sop_test::setQuadGrid(in(), 2, 1);
    geo::ElementGroup* right = in().addGroup(AttributeOwner::Primitive, "right", false, false);
    right->resize(2);
    // The end of the range is exclusive, so this marks primitive 1 alone, the quad from x = 1 to x
    // = 2.
    right->setRange(1, 2, true);
    geo::ElementGroup* corners = in().addGroup(AttributeOwner::Vertex, "corners", false, false);
    corners->resize(in().vertexCount());
    corners->setRange(0, in().vertexCount(), true);
    const double zero[3] = {0, 0, 0};
    geo::Attribute* uv = in().addAttribute(AttributeOwner::Vertex, "uv", geo::Storage::Float, 3, 0, zero);
    for (int64_t v = 0; v < in().vertexCount(); ++v) {
        uv->setFromDouble(v, 0, 3 * position(in(), in().vertexPoint.get(v, 0)).x);
    }
    setParm(node, "targetsize", 0, 0.3);
    cook();
    // Every input vertex was a member, yet the output group must exist with no members: vertex
    // groups are not passed on to new triangles.
    EXPECT_EQ(sop_test::groupMembers(out(), AttributeOwner::Vertex, "corners"), std::vector<int64_t>{});
    const auto members = sop_test::groupMembers(out(), AttributeOwner::Primitive, "right");
    ASSERT_TRUE(members.has_value());
    const geo::Attribute* outUv = out().findAttribute(AttributeOwner::Vertex, "uv");
    ASSERT_NE(outUv, nullptr);
    for (int64_t q = 0; q < out().primitiveCount(); ++q) {
        float x = 0;
        for (const int64_t p : primPoints(out(), q)) {
            x += position(out(), p).x / 3;
        }
        const bool member = std::find(members->begin(), members->end(), q) != members->end();
        // Membership must match the side of x = 1 on which the triangle's centre lies, in both
        // directions: no triangle missing, none too many.
        EXPECT_EQ(member, x > 1.0f) << q;
    }
    // Corners are clamped into the input triangle nearest their triangle's
    // centre, so values stray by at most one target length's worth.
    for (int64_t v = 0; v < out().vertexCount(); ++v) {
        // The value is 3x and the target length 0.3, which gives the tolerance of 3 * 0.3 = 0.9.
        EXPECT_NEAR(outUv->getAsDouble(v, 0), 3 * position(out(), out().vertexPoint.get(v, 0)).x, 0.9) << v;
    }
}

TEST_F(RemeshTest, AdaptiveSizingFillsTheMeshSizeOutput) {
    sop_test::setUnitCube(in());
    setParm(node, "sizing", 0, 1);
    setParm(node, "useoutmeshsizeattrib", 0, 1);
    setParm(node, "usemaxsize", 0, 1);
    setParm(node, "maxsize", 0, 0.3);
    cook();
    const geo::Attribute* size = out().findAttribute(AttributeOwner::Point, "meshsize");
    ASSERT_NE(size, nullptr);
    // The cube has eight corners, so a larger count shows that the adaptive sizes really led to
    // new points.
    ASSERT_GT(out().pointCount(), 8);
    for (int64_t p = 0; p < out().pointCount(); ++p) {
        EXPECT_GT(size->getAsDouble(p, 0), 0.0) << p;
        // The maximum also caps the reported sizes; the small margin allows for float rounding.
        EXPECT_LE(size->getAsDouble(p, 0), 0.3 + 1e-6) << p;
    }
}

TEST_F(RemeshTest, AdaptiveLimitsAndControlAttributes) {
    // Without iterations the output sizes are the adaptive sizes of the cube's
    // corners; control values differ by less than the gradation allows.
    sop_test::setUnitCube(in());
    const double zero = 0;
    auto control = [&](math::Vec3<float> p) {
        // The weights 1, 2 and 4 give each corner its own value, so values assigned to the wrong
        // point are noticed. Along a unit edge the value changes by at most 0.4, well under the
        // gradation of 0.99 set below.
        return static_cast<float>(0.3 + 0.1 * (p.x + 2 * p.y + 4 * p.z));
    };
    geo::Attribute* target =
        in().addAttribute(AttributeOwner::Point, "targetmeshsize", geo::Storage::Float, 1, 0, &zero);
    geo::Attribute* lower =
        in().addAttribute(AttributeOwner::Point, "minmeshsize", geo::Storage::Float, 1, 0, &zero);
    geo::Attribute* upper =
        in().addAttribute(AttributeOwner::Point, "maxmeshsize", geo::Storage::Float, 1, 0, &zero);
    for (int64_t p = 0; p < in().pointCount(); ++p) {
        target->setFromDouble(p, 0, control(position(in(), p)));
        lower->setFromDouble(p, 0, 0.5);
        upper->setFromDouble(p, 0, 0.5);
    }
    setParm(node, "sizing", 0, 1);
    setParm(node, "iterations", 0, 0);
    setParm(node, "gradation", 0, 0.99);
    setParm(node, "useoutmeshsizeattrib", 0, 1);
    const char* const toggles[] = {"usemeshsizeattrib", "useminsizeattrib", "usemaxsizeattrib", "usemaxsize",
                                   "useminsize"};
    auto sizes = [&](const std::vector<std::pair<const char*, double>>& parms) {
        // Switches everything off before each case, so only the toggles in its own list apply.
        // Size values are not reset, which is harmless while their toggle is off.
        for (const char* name : toggles) {
            setParm(node, name, 0, 0);
        }
        for (const auto& [name, value] : parms) {
            setParm(node, name, 0, value);
        }
        cook();
        const geo::Attribute* size = out().findAttribute(AttributeOwner::Point, "meshsize");
        std::vector<float> all;
        // Without the attribute the list stays empty, and the size checks at the callers turn that
        // into a failure.
        for (int64_t p = 0; size && p < out().pointCount(); ++p) {
            all.push_back(static_cast<float>(size->getAsDouble(p, 0)));
        }
        return all;
    };
    // The plain sizes lie between the limits and the control values below.
    const std::vector<float> base = sizes({});
    ASSERT_EQ(base.size(), 8u);
    for (const float b : base) {
        // These bounds keep the cases meaningful: a minimum of 5 must beat each plain size, and a
        // maximum of 0.05 would visibly lower them if it were applied.
        ASSERT_GT(b, 0.1f);
        ASSERT_LT(b, 1.0f);
    }
    using Expected = float (*)(float v, float base);
    struct Case {
        const char* label;
        std::vector<std::pair<const char*, double>> parms;
        // Receives the control value at a corner and that corner's plain size, and returns the
        // size the case must produce.
        Expected expected;
    };
    const std::vector<Case> cases = {
        {"mesh size attribute",
         {{"usemeshsizeattrib", 1}},
         [](float v, float) {
             return v;
         }},
        {"max attribute",
         {{"usemeshsizeattrib", 1}, {"usemaxsizeattrib", 1}},
         [](float v, float) {
             return std::min(v, 0.5f);
         }},
        {"min attribute",
         {{"usemeshsizeattrib", 1}, {"useminsizeattrib", 1}},
         [](float v, float) {
             return std::max(v, 0.5f);
         }},
        {"max size",
         {{"usemeshsizeattrib", 1}, {"usemaxsize", 1}, {"maxsize", 0.5}},
         [](float v, float) {
             return std::min(v, 0.5f);
         }},
        {"attributes off",
         {{"maxsize", 0.05}, {"minsize", 5}},
         [](float, float b) {
             // Both limits are given extreme values with their toggles off; the plain size must
             // come through untouched.
             return b;
         }},
        {"max size 0",
         {{"usemaxsize", 1}, {"maxsize", 0}},
         [](float, float) {
             // A maximum of 0 does not produce a size of 0: the result is held at a floor of 1e-9.
             return 1e-9f;
         }},
        {"min size 0",
         {{"useminsize", 1}, {"minsize", 0}},
         [](float, float b) {
             // Raising sizes to at least 0 changes nothing, since they are all positive.
             return b;
         }},
        {"min size",
         {{"useminsize", 1}, {"minsize", 5}},
         [](float, float) {
             return 5.0f;
         }},
    };
    for (const Case& c : cases) {
        const std::vector<float> got = sizes(c.parms);
        ASSERT_EQ(got.size(), base.size()) << c.label;
        for (int64_t p = 0; p < out().pointCount(); ++p) {
            const auto i = static_cast<size_t>(p);
            // With no iterations the output points are still the cube's corners, so the control
            // value can be recomputed from the position, and the plain size matches by index.
            EXPECT_FLOAT_EQ(got[i], c.expected(control(position(out(), p)), base[i])) << c.label << " " << p;
        }
    }
    // A maximum of 0 is the smallest size, far too small to remesh with.
    setParm(node, "iterations", 0, 1);
    // The last case left a minimum of 5 switched on. It is cleared so that the maximum of 0 alone
    // decides the sizes.
    setParm(node, "useminsize", 0, 0);
    setParm(node, "usemaxsize", 0, 1);
    setParm(node, "maxsize", 0, 0);
    EXPECT_EQ(cookFailure(node), "Too many elements.");
}

TEST_F(RemeshTest, BlankHardPointsAreNone) {
    sop_test::setUnitCube(in());
    setParm(node, "targetsize", 0, 0.35);
    auto positions = [&](const char* text) {
        setText(node, "hard_points", text);
        cook();
        std::vector<math::Vec3<float>> all;
        for (int64_t p = 0; p < out().pointCount(); ++p) {
            all.push_back(position(out(), p));
        }
        return all;
    };
    const std::vector<math::Vec3<float>> none = positions("");
    EXPECT_EQ(positions(" \t "), none);
    // Making every point hard has to alter the result; without this check, a parameter that was
    // ignored altogether would pass the comparison of blank patterns.
    EXPECT_NE(positions("*"), none);
}

}  // namespace
}  // namespace zv
