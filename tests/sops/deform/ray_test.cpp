/*
 * Covers the Ray node's parameters, hit outputs, recooking, limits and failures on input small
 * enough to check by hand. The fixture aims three points straight down at a square at y = 0: the
 * first two hit at distances 1 and 2, the third lies outside and misses. Tests change parameters
 * or either source, cook, and read point attributes of the output; a miss shows as distance 0 and
 * primitive number -1. Settings persist on the fixture's node within a test, so later steps build
 * on earlier ones.
 */
#include "sops/deform/ray.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/normals/normals.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::position;
using sop_test::setParm;
using sop_test::setText;

// Square polygons of side 2 centred on (0, y, 0), facing up.
void addSquares(geo::Detail& d, const std::vector<double>& heights) {
    // The counts are read before anything grows, so new squares go behind existing ones. With one
    // square present, the next gets points and vertices 4 to 7 and primitive 1.
    const int64_t base = d.pointCount();
    const int64_t prims = d.primitiveCount();
    const int64_t verts = d.vertexCount();
    const int64_t n = static_cast<int64_t>(heights.size());
    d.setPointCount(base + 4 * n);
    d.setVertexAndPrimitiveCounts(verts + 4 * n, prims + n);
    const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int64_t s = 0; s < n; ++s) {
        for (int c = 0; c < 4; ++c) {
            // Squares share no points: each has four of its own, numbered like its vertices.
            const int64_t p = base + 4 * s + c;
            d.P()->setFromDouble(p, 0, corners[c][0]);
            d.P()->setFromDouble(p, 1, heights[static_cast<size_t>(s)]);
            d.P()->setFromDouble(p, 2, corners[c][1]);
            d.setVertexPoint(verts + 4 * s + c, p);
        }
        d.setPrimitive(prims + s, verts + 4 * s, 4, true);
    }
}

// Both inputs are connected and the rays point down before a test starts, so a test sets only what
// it is about. The strings table comes first because the members after it take its address.
class RayTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ray.connect(0, &points, 0));
        ASSERT_TRUE(ray.connect(1, &collision, 0));
        points.setPoints({{0.5, 1, 0.25}, {-0.5, 2, 0.5}, {5, 1, 5}});
        addSquares(*collision.output(), {0});
        setParm(ray, "dirmethod", 0, 0);
        setParm(ray, "dir", 1, -1);
    }
    const geo::Detail& out() const { return *ray.outputGeo(0); }
    std::vector<double> values(const char* name, int component) const {
        std::vector<double> v;
        const geo::Attribute* a = out().findAttribute(geo::AttributeOwner::Point, name);
        // Reports a missing attribute and then returns an empty list, so the caller's comparison
        // fails too but nothing is dereferenced.
        EXPECT_NE(a, nullptr) << name;
        for (int64_t p = 0; a && p < out().pointCount(); ++p) {
            v.push_back(a->getAsDouble(p, component));
        }
        return v;
    }

    StringsTable strings;
    sop_test::SourceSop points{&strings, 7};
    sop_test::SourceSop collision{&strings, 8};
    Ray ray{1, TrackedString("ray1"), &strings, 0};
};

TEST_F(RayTest, DefaultsAndRanges) {
    Ray fresh{2, TrackedString("ray2"), &strings, 0};
    const auto read = [&](const char* name) {
        return fresh.parms().findParm(name);
    };
    EXPECT_EQ(params::readFloat(read("dir")), 0.0);
    EXPECT_EQ(params::readFloat(read("dir"), 1), 0.0);
    EXPECT_EQ(params::readText(read("dirattrib")), "N");
    EXPECT_EQ(params::readInt(read("method")), 1);
    EXPECT_EQ(params::readInt(read("dirmethod")), 1);
    // The tolerance is limited to 1, so 2 reads back as 1.
    setParm(fresh, "rtolerance", 0, 2);
    EXPECT_EQ(params::readFloat(read("rtolerance")), 1.0);
    setParm(fresh, "sample", 0, 0);
    EXPECT_EQ(params::readInt(read("sample")), 1);
    // The parameter itself has a lower limit but accepts 500; the upper limit of 100 applies only
    // during the cook, which SampleCountIsClampedThroughTheCook checks.
    setParm(fresh, "sample", 0, 500);
    EXPECT_EQ(params::readInt(read("sample")), 500);
    setParm(fresh, "seed", 0, -3);
    EXPECT_EQ(params::readInt(read("seed")), 0);
    // This node was never cooked, so releasing must also work when there may be nothing to
    // release.
    fresh.releaseCookBuffers();
    EXPECT_EQ(fresh.scratch(), nullptr);
}

TEST_F(RayTest, MissingInputs) {
    Ray lone{3, TrackedString("ray3"), &strings, 0};
    EXPECT_EQ(cookFailure(lone), "Not enough sources specified.");
    ASSERT_TRUE(lone.connect(0, &points, 0));
    EXPECT_EQ(cookFailure(lone), "Not enough sources specified.");
    // The cook failed for want of a collision input, yet the output already carries the three
    // points of the first input.
    EXPECT_EQ(lone.outputGeo(0)->pointCount(), 3);
    // A connected source without geometry is reported just like a missing connection.
    collision.setHasGeometry(false);
    EXPECT_EQ(cookFailure(ray), "Not enough sources specified.");
}

TEST_F(RayTest, ProjectsAndWritesHitOutputs) {
    for (const char* toggle : {"putdist", "newgrp", "useprimnumattrib", "useprimuvwattrib"}) {
        setParm(ray, toggle, 0, 1);
    }
    ASSERT_EQ(cookFailure(ray), "no failure");
    EXPECT_EQ(position(out(), 0), (math::Vec3<float>{0.5f, 0, 0.25f}));
    EXPECT_EQ(position(out(), 1), (math::Vec3<float>{-0.5f, 0, 0.5f}));
    EXPECT_EQ(position(out(), 2), (math::Vec3<float>{5, 1, 5}));
    EXPECT_EQ(values("dist", 0), (std::vector<double>{1, 2, 0}));
    // A miss needs a number of its own, since 0 is a valid primitive; the distance 0 alone would
    // not tell.
    EXPECT_EQ(values("hitprim", 0), (std::vector<double>{0, 0, -1}));
    EXPECT_EQ(sop_test::groupMembers(out(), geo::AttributeOwner::Point, "rayHitGroup"),
              (std::vector<int64_t>{0, 1}));
    // Corners (-1, -1), (1, -1), (1, 1), (-1, 1): u runs along z, v along x.
    EXPECT_EQ(values("hitprimuv", 0), (std::vector<double>{0.625, 0.75, 0}));
    // These lists run over the points, not over u and v: this one holds the v of points 0, 1 and
    // 2. Point 1 at x = -0.5, z = 0.5 has u = 1.5 / 2 = 0.75 and v = 0.5 / 2 = 0.25.
    EXPECT_EQ(values("hitprimuv", 1), (std::vector<double>{0.75, 0.25, 0}));
    EXPECT_EQ(values("hitprimuv", 2), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(out().findAttribute(geo::AttributeOwner::Point, "hitprim")->storage, geo::Storage::Int);
    // Reading the output repeatedly must not have caused another cook.
    EXPECT_EQ(ray.cookCount(), 1);
}

// One node cooked over collision sets that grow and shrink, and point groups
// that change, gives each time what a node cooked once on them gives:
// nothing of an earlier cook's polygons, hierarchy or hits is read again.
TEST_F(RayTest, RecookedNodeMatchesAFreshOne) {
    Ray fresh{2, TrackedString("ray2"), &strings, 0};
    ASSERT_TRUE(fresh.connect(0, &points, 0));
    ASSERT_TRUE(fresh.connect(1, &collision, 0));
    setParm(fresh, "dirmethod", 0, 0);
    setParm(fresh, "dir", 1, -1);
    // Points left out of the group keep this distance.
    const double seven = 7;
    // Set on the input, so a point that the node skips still shows 7 afterwards, whereas a
    // processed point that misses gets 0.
    points.output()->addAttribute(geo::AttributeOwner::Point, "dist", geo::Storage::Float, 1, 0, &seven);
    std::vector<double> many;
    for (int i = 0; i < 60; ++i) {
        // Heights run from 0.9 down to 0.9 - 0.03 * 59 = -0.87, so the whole stack lies below the
        // points.
        many.push_back(0.9 - 0.03 * i);
    }
    // The sizes go 60, 2, 0, 60, 1, so buffers shrink, empty, grow again and shrink once more
    // within one run.
    const std::vector<double> sets[] = {many, {-0.5, 0.25}, {}, many, {0.1}};
    // Flattens positions and hit outputs into one list, so that comparing two nodes is a single
    // exact equality. An attribute that is absent adds nothing.
    const auto hits = [](const Ray& node) {
        const geo::Detail& d = *node.outputGeo(0);
        std::vector<double> v;
        for (const char* name : {"P", "dist", "hitprim", "hitprimuv"}) {
            const geo::Attribute* a = d.findAttribute(geo::AttributeOwner::Point, name);
            for (int64_t p = 0; a && p < d.pointCount(); ++p) {
                for (int c = 0; c < a->tupleSize; ++c) {
                    v.push_back(a->getAsDouble(p, c));
                }
            }
        }
        return v;
    };
    for (const int method : {0, 1}) {
        for (Ray* node : {&ray, &fresh}) {
            setParm(*node, "method", 0, method);
            // Entity 1 makes the group text below name points.
            setParm(*node, "entity", 0, 1);
            for (const char* toggle : {"putdist", "useprimnumattrib", "useprimuvwattrib"}) {
                setParm(*node, toggle, 0, 1);
            }
        }
        for (size_t i = 0; i < std::size(sets); ++i) {
            SCOPED_TRACE(testing::Message() << "method " << method << ", set " << i);
            collision.output()->clear();
            addSquares(*collision.output(), sets[i]);
            for (Ray* node : {&ray, &fresh}) {
                // The sets at odd places are cooked for points 0 and 2 only, the others for all
                // points, so the group changes with every set.
                setText(*node, "group", i % 2 == 1 ? "0 2" : "");
            }
            ASSERT_EQ(cookFailure(ray), "no failure");
            // This node gives up its buffers before each cook, while the other keeps what it
            // gathered over both methods; only the latter could read something stale.
            fresh.releaseCookBuffers();
            ASSERT_EQ(cookFailure(fresh), "no failure");
            // The count has to follow the current set, down to 0 for the empty one.
            EXPECT_EQ(ray.scratch()->collisionCount(), static_cast<int32_t>(sets[i].size()));
            EXPECT_EQ(hits(ray), hits(fresh));
            if (i % 2 == 1) {
                // Point 1 is outside the group "0 2", so its input value must come through
                // untouched.
                EXPECT_EQ(values("dist", 0)[1], 7.0);
            }
        }
    }
}

// Jittered samples averaged: the distances depend on the sample count,
// which the cook clamps to 1 .. 100.
TEST_F(RayTest, SampleCountIsClampedThroughTheCook) {
    setParm(ray, "putdist", 0, 1);
    setParm(ray, "jitter", 0, 0.4);
    setParm(ray, "combinetype", 0, 0);
    // Sets the sample count, cooks and returns the distances by value, so two calls can be
    // compared although they use the same node.
    const auto distances = [&](int samples) {
        setParm(ray, "sample", 0, samples);
        EXPECT_EQ(cookFailure(ray), "no failure");
        return values("dist", 0);
    };
    const struct {
        int samples;
        int sameAs;
    } rows[] = {{0, 1}, {-7, 1}, {250, 100}, {101, 100}};
    // Counts below 1 must act like 1 and counts above 100 like 100.
    for (const auto& row : rows) {
        EXPECT_EQ(distances(row.samples), distances(row.sameAs)) << row.samples;
    }
    // The equalities above would also hold if the sample count had no effect. These two show that
    // it has one, and that the limits are no tighter than 1 and 100.
    EXPECT_NE(distances(99), distances(100));
    EXPECT_NE(distances(2), distances(1));
}

// Primitive numbers of the hierarchy are 29-bit: one primitive more fails
// before anything is built. The primitive records of an empty container
// stay constant pages, so the count costs little memory.
TEST_F(RayTest, CollisionPrimitivesPastTwoToThe29Fail) {
    // Exactly 2^29 = 536,870,912 primitives must already be refused. They have no vertices, and
    // the call replaces the fixture's square.
    collision.output()->setVertexAndPrimitiveCounts(0, int64_t{1} << 29);
    EXPECT_EQ(cookFailure(ray), "Too many primitives.");
}

TEST_F(RayTest, InvalidOutputNamesAndPositionsAreSkipped) {
    setParm(ray, "useprimnumattrib", 0, 1);
    setParm(ray, "useprimuvwattrib", 0, 1);
    // "P" would overwrite the positions; the others begin with a digit, contain a space or a
    // hyphen, or are empty.
    const char* const names[][2] = {{"P", "P"}, {"1hit", "a b"}, {"", "hit-uv"}};
    // This cook uses the default names, which gives the reference positions for the comparisons
    // below.
    ASSERT_EQ(cookFailure(ray), "no failure");
    std::vector<math::Vec3<float>> moved;
    for (int64_t p = 0; p < 3; ++p) {
        moved.push_back(position(out(), p));
    }
    for (const auto& pair : names) {
        setText(ray, "primnumattrib", pair[0]);
        setText(ray, "primuvwattrib", pair[1]);
        ASSERT_EQ(cookFailure(ray), "no failure") << pair[0];
        for (int64_t p = 0; p < 3; ++p) {
            const math::Vec3<float> got = position(out(), p);
            // Compares bytes, so even 0 and -0 would count as different.
            EXPECT_EQ(std::memcmp(&got, &moved[static_cast<size_t>(p)], sizeof got), 0) << pair[0] << p;
        }
        // The reference cook wrote "hitprim"; it must not survive into a cook whose output name is
        // invalid.
        EXPECT_EQ(out().attributes(geo::AttributeOwner::Point).find("hitprim"), nullptr);
        EXPECT_EQ(out().attributes(geo::AttributeOwner::Point).find("1hit"), nullptr);
    }
}

// Outputs that share a name: the later one in the order normal, distance,
// primitive number, uvw replaces or overwrites the earlier.
TEST_F(RayTest, OutputsSharingANameEndAsTheLaterWritesThem) {
    for (const char* toggle : {"putnml", "putdist", "useprimnumattrib", "useprimuvwattrib"}) {
        setParm(ray, toggle, 0, 1);
    }
    // Expected values per point: the third point misses, hence primitive -1 and uvw 0.
    const std::vector<double> prims{0, 0, -1};
    const std::vector<double> u{0.625, 0.75, 0};
    const std::vector<double> v{0.75, 0.25, 0};
    const struct {
        const char* primNum;
        const char* primUvw;
        const char* shared;
        geo::Storage storage;
        int tuple;
    } rows[] = {{"dist", "hitprimuv", "dist", geo::Storage::Int, 1},
                {"N", "hitprimuv", "N", geo::Storage::Int, 1},
                {"hitprim", "N", "N", geo::Storage::Float, 3},
                {"hitprim", "dist", "dist", geo::Storage::Float, 3},
                {"hit", "hit", "hit", geo::Storage::Float, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shared);
        // Both names are set in every row, so nothing remains from the row before.
        setText(ray, "primnumattrib", row.primNum);
        setText(ray, "primuvwattrib", row.primUvw);
        ASSERT_EQ(cookFailure(ray), "no failure");
        const geo::Attribute* a = out().findAttribute(geo::AttributeOwner::Point, row.shared);
        ASSERT_NE(a, nullptr);
        // A later output of another type replaces the whole attribute: "dist" as a primitive
        // number ends as one Int, not as a float with the number in it.
        EXPECT_EQ(a->storage, row.storage);
        EXPECT_EQ(a->tupleSize, row.tuple);
        // A tuple of 1 marks the rows where the primitive number wins; in the rest the uvw does.
        if (row.tuple == 1) {
            EXPECT_EQ(values(row.shared, 0), prims);
        } else {
            EXPECT_EQ(values(row.shared, 0), u);
            EXPECT_EQ(values(row.shared, 1), v);
            EXPECT_EQ(values(row.shared, 2), (std::vector<double>{0, 0, 0}));
        }
    }
}

TEST_F(RayTest, NormalsKeepOrReplaceTheInputsN) {
    TrackedVector<double> inputNormals;
    geo::normals::NormalScratch normalScratch;
    geo::normals::computePointNormals(*points.output(), geo::normals::kWeightUniform, inputNormals,
                                      normalScratch);
    setParm(ray, "putnml", 0, 1);
    // An N of three components is kept with its Double storage. One of four is replaced by a new
    // three-component Float attribute.
    for (const int tuple : {3, 4}) {
        SCOPED_TRACE(tuple);
        const geo::Storage storage = tuple == 3 ? geo::Storage::Double : geo::Storage::Float;
        geo::Attribute* N =
            points.output()->addAttribute(geo::AttributeOwner::Point, "N", storage, tuple, 0, nullptr);
        for (int64_t p = 0; p < 3; ++p) {
            N->setFromDouble(p, 2, 3);
        }
        ASSERT_EQ(cookFailure(ray), "no failure");
        const geo::Attribute* got = out().findAttribute(geo::AttributeOwner::Point, "N");
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->tupleSize, 3);
        EXPECT_EQ(got->storage, tuple == 3 ? geo::Storage::Double : geo::Storage::Float);
        for (int k = 0; k < 3; ++k) {
            // A hit takes the square's normal, (0, 1, 0), over whatever the input held.
            EXPECT_EQ(got->getAsDouble(0, k), k == 1 ? 1.0 : 0.0);
            // Entries 6 to 8 belong to point 2, the miss. If N was kept, it still has the input's
            // (0, 0, 3); if N was replaced, it gets the computed normal, narrowed to the new Float
            // storage.
            const double missed = tuple == 3 ? (k == 2 ? 3.0 : 0.0) : static_cast<float>(inputNormals[6 + k]);
            EXPECT_EQ(got->getAsDouble(2, k), missed);
        }
        // Removed so that the second pass starts without the three-component N.
        points.output()->attributes(geo::AttributeOwner::Point).remove("N");
    }
}

TEST_F(RayTest, PointCloudAndEmptyOutput) {
    setParm(ray, "putnml", 0, 1);
    setParm(ray, "putdist", 0, 1);
    points.setPoints({{5, 1, 5}});
    ASSERT_EQ(cookFailure(ray), "no failure");
    // The lone point misses and has no polygon to take a normal from, so the new N is zero.
    EXPECT_EQ(values("N", 1), (std::vector<double>{0}));
    points.setPoints({});
    ASSERT_EQ(cookFailure(ray), "no failure");
    // With no points left there is nothing to write, but later nodes can still rely on the
    // attributes being there.
    EXPECT_NE(out().findAttribute(geo::AttributeOwner::Point, "dist"), nullptr);
    EXPECT_NE(out().findAttribute(geo::AttributeOwner::Point, "N"), nullptr);
}

TEST_F(RayTest, MaximumDistanceAndCollisionFilter) {
    struct Case {
        const char* what;
        int method;
        double check;
        double max;
        std::vector<double> dist;
    };
    // A negative maximum stops every projected ray, while for minimum distance -1 acts like 1. The
    // limit is inclusive: the first point, exactly 1 away, still counts.
    const Case cases[] = {
        {"project, check off ignores the value", 1, 0, 0.5, {1, 2, 0}},
        {"project within 1.5", 1, 1, 1.5, {1, 0, 0}},
        {"project, negative maximum", 1, 1, -1, {0, 0, 0}},
        {"minimum within a negative maximum of -1", 0, 1, -1, {1, 0, 0}},
        {"minimum within 1", 0, 1, 1, {1, 0, 0}},
    };
    setParm(ray, "putdist", 0, 1);
    setParm(ray, "newgrp", 0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setParm(ray, "method", 0, c.method);
        setParm(ray, "maxraydistcheck", 0, c.check);
        setParm(ray, "maxraydist", 0, c.max);
        ASSERT_EQ(cookFailure(ray), "no failure");
        EXPECT_EQ(values("dist", 0), c.dist);
    }
    // Open polygons and curves are not collision geometry.
    collision.output()->setPrimitive(0, 0, 4, false);
    // The node is still on minimum distance from the last case. Without a limit that would find a
    // nearest place for every point, so the empty hit group shows that the opened square was left
    // out.
    setParm(ray, "maxraydistcheck", 0, 0);
    ASSERT_EQ(cookFailure(ray), "no failure");
    EXPECT_TRUE(ray.scratch()->prims.empty());
    EXPECT_EQ(sop_test::groupMembers(out(), geo::AttributeOwner::Point, "rayHitGroup"),
              std::vector<int64_t>{});
}

TEST_F(RayTest, CollisionPatternSelectsPrimitives) {
    // The second square becomes primitive 1, directly below the first, so unfiltered rays would
    // stop at primitive 0.
    addSquares(*collision.output(), {-1});
    setText(ray, "collision", "1");
    setParm(ray, "useprimnumattrib", 0, 1);
    ASSERT_EQ(cookFailure(ray), "no failure");
    // The number refers to the whole collision geometry, not to the position within the selection,
    // which would be 0.
    EXPECT_EQ(values("hitprim", 0), (std::vector<double>{1, 1, -1}));
    EXPECT_EQ(position(out(), 0).y, -1.0f);
}

}  // namespace
}  // namespace zv
