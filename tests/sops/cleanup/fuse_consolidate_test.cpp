/*
 * Checks what fusing points does to the primitives, curves and normals that use them, which
 * settings fail with which message, and that released buffers can be refilled. Most inputs put
 * points 0 and 1 just 0.0001 apart and the rest at least a unit away, so exactly that pair merges
 * under the default settings. Fixture tests share one node whose parameters persist between cooks.
 */
#include <cmath>
#include <string>
#include <vector>

#include "sops/cleanup/fuse_test_support.h"

namespace zv::fuse_test {
namespace {

using sop_test::cookFailure;

using geo::AttributeOwner;
using geo::Storage;
using Prims = std::vector<std::vector<int64_t>>;

// Point 1 lies on point 0; the others are apart.
const Points kSquare = {{0, 0, 0}, {0.0001, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}};

// Merging 1 into 0 turns 2 to 6 into 1 to 5. Quad 0 1 2 3 then reads 0 0 1 2 and drops the repeat,
// leaving triangle 0 1 2. Triangle 0 1 2 is left with two corners and is removed along with its
// points; point 3, which it never used, stays, so the other triangle becomes 1 2 3 among 4 points.
TEST_F(FuseTest, Consolidation) {
    struct Case {
        const char* what;
        Prims prims;
        // One flag per entry of prims, read by the same index.
        std::vector<bool> closed;
        // Settings that differ from the node's defaults; an empty list cooks with the defaults.
        std::vector<std::pair<const char*, double>> parms;
        int64_t points;
        Prims expected;
    };
    const Case cases[] = {
        {"quad to triangle", {{0, 1, 2, 3}}, {true}, {}, 6, {{0, 1, 2}}},
        {"triangle removed with its points", {{0, 1, 2}, {4, 5, 6}}, {true, true}, {}, 4, {{1, 2, 3}}},
        {"triangle removed, points kept",
         {{0, 1, 2}, {4, 5, 6}},
         {true, true},
         {{"deldegenpoints", 0}},
         6,
         {{3, 4, 5}}},
        {"deldegen off", {{0, 1, 2}}, {true}, {{"deldegen", 0}}, 6, {{0, 0, 1}}},
        {"closing repeat", {{0, 2, 3, 1}}, {true}, {}, 6, {{0, 1, 2}}},
        {"open polyline", {{3, 0, 1, 2}}, {false}, {}, 6, {{2, 0, 1}}},
        {"two-point polyline", {{0, 1}, {4, 5}}, {false, false}, {}, 5, {{2, 3}}},
        {"keep fused points", {{0, 1, 2, 3}}, {true}, {{"keepconsolidatedpoints", 1}}, 7, {{0, 2, 3}}},
        {"keep fused, drop unused",
         {{0, 1, 2, 3}},
         {true},
         {{"keepconsolidatedpoints", 1}, {"delunusedpoints", 1}},
         3,
         {{0, 1, 2}}},
        {"fusing off", {{0, 1, 2, 3}}, {true}, {{"consolidatesnappedpoints", 0}}, 7, {{0, 1, 2, 3}}},
    };
    for (const Case& c : cases) {
        // A new node for every row, so settings of one row cannot leak into the next; the source
        // is shared and refilled.
        Fuse node(20, TrackedString("fuse"), &strings, 0);
        ASSERT_TRUE(node.connect(0, &source, 0));
        setPoints(input(), kSquare);
        for (size_t i = 0; i < c.prims.size(); ++i) {
            addPrimitive(input(), c.prims[i], c.closed[i]);
        }
        for (const auto& [name, v] : c.parms) {
            sop_test::setParm(node, name, 0, v);
        }
        ASSERT_NO_THROW(node.cook()) << c.what;
        const geo::Detail& d = *node.outputGeo(0);
        EXPECT_EQ(d.pointCount(), c.points) << c.what;
        Prims prims;
        for (int64_t p = 0; p < d.primitiveCount(); ++p) {
            prims.push_back(sop_test::primPoints(d, p));
        }
        EXPECT_EQ(prims, c.expected) << c.what;
    }
}

TEST_F(FuseTest, NothingFusedKeepsTheInputPages) {
    setPoints(input(), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    addPrimitive(input(), {0, 1, 2}, true);
    cook();
    // Compares data ids and not point numbers, so rewriting the vertices with equal numbers under
    // a new id would fail here.
    EXPECT_EQ(out().vertexPoint.dataId(), input().vertexPoint.dataId());
}

// A polygon would drop the repeated corner, but the curve's eight knots go with its four vertices,
// so the repeat stays: 0 0 1 2 over three points.
TEST_F(FuseTest, CurvesKeepEveryVertex) {
    setPoints(input(), {{0, 0, 0}, {0.0001, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    input().setVertexAndPrimitiveCounts(4, 1);
    for (int v = 0; v < 4; ++v) {
        input().setVertexPoint(v, v);
    }
    const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    input().setCurvePrimitive(0, 1, 0, 4, false, 4, knots, 8);
    cook();
    EXPECT_EQ(out().pointCount(), 3);
    EXPECT_EQ(primitives(), (Prims{{0, 0, 1, 2}}));
    EXPECT_EQ(out().primitiveKind(0), 1);
}

// Both triangles at the merged point get unit normals on all their corners, vertices 0 to 5. The
// far triangle has no snapped point and keeps the zeros it came with.
TEST_F(FuseTest, VertexNormalsAroundSnappedPointsOnly) {
    setPoints(input(), {{0, 0, 0}, {0.0001, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}});
    addPrimitive(input(), {0, 2, 3}, true);
    addPrimitive(input(), {1, 3, 2}, true);
    addPrimitive(input(), {4, 5, 6}, true);
    input().addAttribute(AttributeOwner::Vertex, "N", Storage::Float, 3, 0, nullptr);
    // A string "N" on points does not count as normals: it must come through as strings while the
    // vertex normals are rewritten.
    geo::Attribute* pointN = input().addAttribute(AttributeOwner::Point, "N", Storage::String, 1, 0, nullptr);
    pointN->setFromDouble(0, 0, pointN->addString("kept"));
    cook();
    const geo::Attribute* n = out().findAttribute(AttributeOwner::Vertex, "N");
    ASSERT_NE(n, nullptr);
    for (int64_t v = 0; v < 6; ++v) {
        const double length = std::hypot(n->getAsDouble(v, 0), n->getAsDouble(v, 1), n->getAsDouble(v, 2));
        EXPECT_NEAR(length, 1, 1e-6) << "vertex " << v;
    }
    for (int64_t v = 6; v < 9; ++v) {
        EXPECT_EQ(n->getAsDouble(v, 2), 0) << "vertex " << v;
    }
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "N")->storage, Storage::String);
}

// Output points 0 to 2 are the merged point and the two others of its triangle; all three get new
// normals, not just the merged one. Points 3 to 5 belong to the untouched triangle and keep zero.
TEST_F(FuseTest, PointNormalsRewrittenAroundSnappedPoints) {
    setPoints(input(), {{0, 0, 0}, {0.0001, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}});
    addPrimitive(input(), {1, 2, 3}, true);
    addPrimitive(input(), {4, 5, 6}, true);
    input().addAttribute(AttributeOwner::Point, "N", Storage::Float, 3, 0, nullptr);
    cook();
    const geo::Attribute* n = out().findAttribute(AttributeOwner::Point, "N");
    for (int64_t p = 0; p < 3; ++p) {
        EXPECT_NEAR(std::fabs(n->getAsDouble(p, 2)), 1, 1e-6) << p;
    }
    for (int64_t p = 3; p < 6; ++p) {
        EXPECT_EQ(n->getAsDouble(p, 2), 0) << p;
    }
}

// Settings carry over from step to step, so each one must be put right before the next failure can
// show.
TEST_F(FuseTest, Messages) {
    Fuse lonely(30, TrackedString("lonely"), &strings, 0);
    EXPECT_EQ(cookFailure(lonely), "Not enough sources specified.");
    // Even a failed cook leaves an output that can be read, with no points in it.
    EXPECT_EQ(lonely.outputGeo(0)->pointCount(), 0);

    setPoints(input(), {{0, 0, 0}, {1, 0, 0}});
    setString("posattrib", "");
    EXPECT_EQ(failure(), "Invalid attribute specification: \"\".");
    setString("posattrib", "rest");
    EXPECT_EQ(failure(), "Invalid attribute specification: \"rest\".");
    // The name now exists but holds strings, so the same message must come back.
    geo::Attribute* rest =
        input().addAttribute(AttributeOwner::Point, "rest", Storage::String, 1, 0, nullptr);
    (void)rest;
    EXPECT_EQ(failure(), "Invalid attribute specification: \"rest\".");
    input().attributes(AttributeOwner::Point).remove("rest");
    // The first input now has a usable "rest", but the second one carries only positions, and the
    // cook still fails.
    input().addAttribute(AttributeOwner::Point, "rest", Storage::Float, 3, 0, nullptr);
    connectTarget();
    setPoints(second(), {{0, 0, 0}});
    EXPECT_EQ(failure(), "Invalid attribute specification: \"rest\".");
    // Back to a valid attribute, so the failures below come from the target settings.
    setString("posattrib", "P");

    set("snaptype", 2);
    set("targetclass", 1);
    EXPECT_EQ(failure(), "Target Class other than Points is not supported.");
    set("targetclass", 0);
    setString("targetptattrib", "label");
    input().addAttribute(AttributeOwner::Point, "label", Storage::String, 1, 0, nullptr);
    EXPECT_EQ(failure(), "Invalid attribute specification: \"label\".");

    set("snaptype", 0);
    setString("querygroup", "@bad");
    // Finding the prefix at position 0 checks only how the message begins.
    EXPECT_EQ(failure().rfind("Unsupported group pattern: ", 0), 0u);
    // Cleared so that the next failure can come only from the target group.
    setString("querygroup", "");
    setString("targetgroup", "@bad");
    EXPECT_EQ(failure().rfind("Unsupported group pattern: ", 0), 0u);
}

// Releasing must work before the first cook as well as between two cooks.
TEST_F(FuseTest, ReleasedBuffersCookAgain) {
    fuse.releaseCookBuffers();
    setPoints(input(), {{0, 0, 0}, {0.0001, 0, 0}});
    cook();
    fuse.releaseCookBuffers();
    cook();
    EXPECT_EQ(out().pointCount(), 1);
}

}  // namespace
}  // namespace zv::fuse_test
