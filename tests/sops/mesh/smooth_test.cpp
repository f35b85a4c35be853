/*
 * Cooks a Smooth node on small generated meshes and checks what it writes: exact scales on cubes
 * and boxes, held points, groups, weights, normals, seams between vertex values, and the storage
 * pages shared with the input. A typical test shapes the source geometry through in(), sets
 * parameters by name, runs cook() or cookFailure(), and compares out() with in(). Parameters stay
 * set on the node between cooks, so a test that loops over cases has to write the values its cases
 * depend on. Many comparisons are exact, because held points must come back unaltered and repeated
 * cooks must agree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <tbb/global_control.h>
#include <tbb/info.h>

#include "core/memory_tracker.h"
#include "sops/mesh/smooth.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using sop_test::cookFailure;
using sop_test::setParm;
using sop_test::setText;

class SmoothTest : public testing::Test {
public:
    SmoothTest() : source(&strings, 9), node(11, TrackedString("smooth1"), &strings, 0) {}

    void SetUp() override { ASSERT_TRUE(node.connect(0, &source, 0)); }

    geo::Detail& in() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    // Runs a cook that has to succeed and then drops the node's working buffers, so the checks
    // that follow read out() after the release. ASSERT_EQ leaves only this helper on a failure;
    // the calling test goes on. Tests that expect a failure, or want the buffers kept, call
    // cookFailure directly.
    void cook() {
        ASSERT_EQ(cookFailure(node), "no failure");
        node.releaseCookBuffers();
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const NodeMessage& m : node.messages()) {
            texts.emplace_back(m.text);
        }
        return texts;
    }
    // Flattens the points to x, y, z triples: entry k is component k % 3 of point k / 3, so entry
    // 7 is the y of point 2.
    std::vector<float> positions(const geo::Detail& d) const {
        std::vector<float> p;
        for (int64_t i = 0; i < d.pointCount(); ++i) {
            const math::Vec3<float> v = sop_test::position(d, i);
            p.insert(p.end(), {v.x, v.y, v.z});
        }
        return p;
    }

    // Declared first because source and node are given its address: members are built in this
    // order and destroyed in reverse, so the table outlives both.
    StringsTable strings;
    sop_test::SourceSop source;
    Smooth node;
};

// On the closed unit cube every centred position is an eigenvector of the
// graph Laplacian, so the result is the centre plus a known scale of the
// offset: m / (m + s λ^q) with m the diagonal of L^q.
TEST_F(SmoothTest, ScalesTheClosedCubeExactly) {
    struct Case {
        int method;
        int quality;
        double strength;
        double scale;
    };
    // The first case in numbers: with method 0 each of a corner's three edges weighs 1/3, so the
    // diagonal is 1 and the eigenvalue 2/3, and strength 10 gives 1 / (1 + 20/3) = 3/23. For
    // quality 2 the diagonal of the squared matrix is 1 + 3 * 1/9 = 4/3 and the eigenvalue 4/9,
    // which gives 3/13. Methods 1 and 2 have edge weights 1 and 2 on this cube, hence diagonals 3
    // and 6 with eigenvalues 2 and 4.
    const Case cases[] = {
        {0, 1, 10, 1.0 / (1 + 10 * 2.0 / 3)}, {0, 2, 10, 3.0 / 13},
        {0, 3, 4, 2.0 / (2 + 4 * 8.0 / 27)},  {1, 1, 10, 3.0 / (3 + 2 * 10)},
        {1, 2, 0.5, 12.0 / (12 + 4 * 0.5)},   {2, 1, 10, 6.0 / (6 + 4 * 10)},
        {2, 2, 3, 48.0 / (48 + 16 * 3)},
    };
    for (const Case& c : cases) {
        sop_test::setUnitCube(in());
        setParm(node, "method", 0, c.method);
        setParm(node, "filterquality", 0, c.quality);
        setParm(node, "strength", 0, c.strength);
        cook();
        const std::vector<float> before = positions(in());
        const std::vector<float> after = positions(out());
        ASSERT_EQ(after.size(), 24u);
        for (size_t k = 0; k < after.size(); ++k) {
            EXPECT_NEAR(after[k], 0.5 + (before[k] - 0.5) * c.scale, 1e-6)
                << "method " << c.method << " quality " << c.quality << " entry " << k;
        }
    }
}

// With the boundary held, the evenly spaced flat grid is already at rest, so smoothing has to
// return it nearly unchanged. Freeing the boundary lets the rim shrink inwards. The first cook
// leaves the parameter untouched, so the test also fixes its default.
TEST_F(SmoothTest, OpenGridKeepsItsPlaceUnlessTheBoundaryIsFree) {
    sop_test::setQuadGrid(in(), 6, 5);
    cook();
    const std::vector<float> before = positions(in());
    std::vector<float> after = positions(out());
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < after.size(); ++k) {
        EXPECT_NEAR(after[k], before[k], 1e-5) << k;
    }
    setParm(node, "contrainedboundary", 0, 0);
    cook();
    const sop_test::PointBounds b = sop_test::pointBounds(out());
    EXPECT_GT(b.min[0], 0.01);
    EXPECT_LT(b.max[0], 5.99);
    EXPECT_GT(b.min[1], 0.01);
    EXPECT_LT(b.max[1], 4.99);
}

// Each case gives the cook nothing to do to the positions: a strength that is zero, negative or
// not a number, or a pattern that does not name P. The cook must still succeed and hand the
// positions through unaltered.
TEST_F(SmoothTest, CooksWithoutSmoothing) {
    struct Case {
        const char* attributes;
        double strength;
    };
    const Case cases[] = {{"P", 0}, {"P", -3}, {"Cd", 10}, {"id", 10}, {"P", std::nan("")}};
    for (const Case& c : cases) {
        sop_test::setUnitCube(in());
        in().addAttribute(AttributeOwner::Point, "id", geo::Storage::Int, 1, 0, nullptr);
        setText(node, "attributes", c.attributes);
        setParm(node, "strength", 0, c.strength);
        cook();
        EXPECT_EQ(positions(out()), positions(in())) << c.attributes << " " << c.strength;
    }
}

// An unknown group name is reported but does not stop the cook: with "foo" as the group, or "bar"
// as the held points, positions still change. A numeric range that matches nothing is different:
// "100-200" is valid, gives no message and changes nothing. A malformed pattern such as "2a" fails
// the cook.
TEST_F(SmoothTest, GroupSelectionsAndTheirMessages) {
    struct Case {
        const char* group;
        const char* held;
        const char* failure;
        std::vector<std::string> messages;
        bool changes;
    };
    const Case cases[] = {
        {"foo", "", "no failure", {"'foo' is not a valid group."}, true},
        {" foo", "", "no failure", {"' foo' is not a valid group."}, true},
        {"100-200", "", "no failure", {}, false},
        {"2a", "", "Unsupported group pattern: 2a", {}, false},
        {"", "bar", "no failure", {"'bar' is not a valid group."}, true},
        {"0-5", "", "no failure", {}, true},
    };
    for (const Case& c : cases) {
        node.clearMessages();
        sop_test::setUnitCube(in());
        setText(node, "group", c.group);
        setText(node, "constrainedpoints", c.held);
        setParm(node, "contrainedboundary", 0, 0);
        EXPECT_EQ(cookFailure(node), c.failure) << c.group;
        node.releaseCookBuffers();
        EXPECT_EQ(messages(), c.messages) << c.group;
        if (std::string(c.failure) == "no failure") {
            EXPECT_EQ(positions(out()) != positions(in()), c.changes) << c.group;
        }
    }
    // Two cooks in a row with the same unknown group must leave one message, not two, so warnings
    // do not pile up.
    node.clearMessages();
    setText(node, "group", "foo");
    setText(node, "constrainedpoints", "");
    cook();
    cook();
    EXPECT_EQ(messages(), std::vector<std::string>{"'foo' is not a valid group."});
}

TEST_F(SmoothTest, NoInputFails) {
    source.setHasGeometry(false);
    EXPECT_EQ(cookFailure(node), "Not enough sources specified.");
}

// Points 0 and 5 must come back exactly and the other six must move, so holding works per point
// and does not stop the smoothing around it.
TEST_F(SmoothTest, HeldPointsKeepTheirPositions) {
    sop_test::setUnitCube(in());
    setText(node, "constrainedpoints", "0 5");
    cook();
    for (int64_t p = 0; p < 8; ++p) {
        const bool held = p == 0 || p == 5;
        const math::Vec3<float> a = sop_test::position(in(), p);
        const math::Vec3<float> b = sop_test::position(out(), p);
        EXPECT_EQ(a.x == b.x && a.y == b.y && a.z == b.z, held) << p;
    }
}

TEST_F(SmoothTest, EveryMatchedPointAttributeIsSmoothedOnTheSameGraph) {
    sop_test::setQuadGrid(in(), 4, 4);
    setParm(node, "contrainedboundary", 0, 0);
    // Method 1 derives its edge weights from positions, so a pass that took already smoothed
    // positions for "Q" would give a result different from "P".
    setParm(node, "method", 0, 1);
    setText(node, "attributes", "*");
    geo::Attribute* copy = in().addAttribute(AttributeOwner::Point, "Q", geo::Storage::Double, 3, 0, nullptr);
    for (int64_t p = 0; p < in().pointCount(); ++p) {
        for (int c = 0; c < 3; ++c) {
            copy->setFromDouble(p, c, in().P()->getAsDouble(p, c));
        }
    }
    cook();
    // "Q" was smoothed over the graph of the input positions, exactly as "P" was.
    for (int64_t p = 0; p < out().pointCount(); ++p) {
        const std::vector<double> q = sop_test::tupleOf(out(), AttributeOwner::Point, "Q", p);
        const math::Vec3<float> pos = sop_test::position(out(), p);
        EXPECT_EQ(static_cast<float>(q[0]), pos.x) << p;
        EXPECT_EQ(static_cast<float>(q[1]), pos.y) << p;
        EXPECT_EQ(static_cast<float>(q[2]), pos.z) << p;
    }
}

TEST_F(SmoothTest, RecomputesNormalsAroundTheGroupKeepingTheFourthComponent) {
    sop_test::setQuadGrid(in(), 6, 1);
    for (int64_t p = 0; p < in().pointCount(); ++p) {
        // There are seven points in a row, so p % 7 is the column: odd columns are raised to 0.5
        // and even ones stay at 0. Point 8 is in column 1 and gets 0.5; point 9 is in column 2 and
        // gets 0.
        in().P()->setFromDouble(p, 2, (p % 7) % 2 == 0 ? 0.0 : 0.5);
    }
    geo::Attribute* n = in().addAttribute(AttributeOwner::Point, "N", geo::Storage::Float, 4, 0, nullptr);
    for (int64_t p = 0; p < in().pointCount(); ++p) {
        // The first three components stay 0, so a normal with any length after the cook was
        // computed by the node. The 7 marks a component it must leave alone.
        n->setFromDouble(p, 3, 7);
    }
    setText(node, "group", "0");
    setParm(node, "contrainedboundary", 0, 0);
    cook();
    // Primitive 0 covers the points 0, 1, 7, 8; one ring more reaches 2 and 9.
    for (int64_t p = 0; p < out().pointCount(); ++p) {
        const std::vector<double> v = sop_test::tupleOf(out(), AttributeOwner::Point, "N", p);
        // Columns 0 to 2 of both rows. Moving points 1 and 8 also tilts the quad beside the group,
        // so the normals at 2 and 9 need an update although these points are outside the group.
        const bool affected = p % 7 <= 2;
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        EXPECT_EQ(length > 0.5, affected) << p;
        EXPECT_EQ(v[3], 7) << p;
    }
}

// The grid has 81 x 61 = 4941 points, so the work can be split between threads in many ways. The
// result must not depend on the split, hence the comparison without a tolerance.
TEST_F(SmoothTest, SameBitsOnOneThreadAndOnAll) {
    sop_test::setQuadGrid(in(), 80, 60);
    for (int64_t p = 0; p < in().pointCount(); ++p) {
        in().P()->setFromDouble(p, 2, std::sin(0.37 * p));
    }
    setParm(node, "contrainedboundary", 0, 0);
    for (const int method : {0, 2}) {
        setParm(node, "method", 0, method);
        std::vector<float> single;
        {
            // The limit lasts as long as this object, so the inner block ends it before the second
            // cook. The positions are copied out first because that cook writes the same output.
            tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
            cook();
            single = positions(out());
        }
        cook();
        EXPECT_EQ(positions(out()), single) << method;
    }
}

// Calls cookFailure instead of cook(), which would release the buffers each time. The second cook
// thus runs with the buffers of the first, the third after a release, and both must repeat the
// first result exactly.
TEST_F(SmoothTest, CookAfterReleaseEqualsASecondCook) {
    sop_test::setQuadGrid(in(), 5, 5);
    setParm(node, "contrainedboundary", 0, 0);
    ASSERT_EQ(cookFailure(node), "no failure");
    const std::vector<float> first = positions(out());
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(positions(out()), first);
    node.releaseCookBuffers();
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(positions(out()), first);
}

// A point takes part only if its weight is greater than 0, so -2, NaN and 0 hold it in place and
// 0.5 lets it move. Asking for weights without a "weight" attribute is no error: the node says
// nothing and smooths unweighted. With the switch off an existing attribute is ignored, so the
// last cook must repeat the first.
TEST_F(SmoothTest, WeightsHoldPointsWithoutPositiveWeight) {
    sop_test::setQuadGrid(in(), 4, 4);
    // Points 0 to 3 lie on the rim, so the boundary has to be free; otherwise it would hold them
    // and the weights would decide nothing.
    setParm(node, "contrainedboundary", 0, 0);
    setParm(node, "useweightattribute", 0, 1);
    cook();
    EXPECT_TRUE(node.messages().empty());
    const std::vector<float> unweighted = positions(out());
    EXPECT_NE(unweighted, positions(in()));

    geo::Attribute* w =
        in().addAttribute(AttributeOwner::Point, "weight", geo::Storage::Double, 1, 0, nullptr);
    const double weights[] = {-2, std::nan(""), 0, 0.5};
    for (int64_t p = 0; p < in().pointCount(); ++p) {
        w->setFromDouble(p, 0, p < 4 ? weights[p] : 1.0);
    }
    cook();
    for (int64_t p = 0; p < 4; ++p) {
        const math::Vec3<float> a = sop_test::position(in(), p);
        const math::Vec3<float> b = sop_test::position(out(), p);
        EXPECT_EQ(a.x == b.x && a.y == b.y, p < 3) << p;
    }
    setParm(node, "useweightattribute", 0, 0);
    cook();
    EXPECT_EQ(positions(out()), unweighted);
}

// A vertex attribute equal to the positions at every vertex of a point is
// smoothed exactly as the positions; with method 1 its weights come from the
// smoothed positions, so it then differs.
TEST_F(SmoothTest, VertexAttributesFollowTheirClusters) {
    for (const int method : {0, 1}) {
        sop_test::setQuadGrid(in(), 5, 4);
        for (int64_t p = 0; p < in().pointCount(); ++p) {
            in().P()->setFromDouble(p, 2, std::cos(1.3 * p));
        }
        geo::Attribute* uv =
            in().addAttribute(AttributeOwner::Vertex, "uv", geo::Storage::Double, 3, 0, nullptr);
        for (int64_t v = 0; v < in().vertexCount(); ++v) {
            const int64_t p = in().vertexPoint.get(v, 0);
            for (int c = 0; c < 3; ++c) {
                uv->setFromDouble(v, c, in().P()->getAsDouble(p, c));
            }
        }
        setParm(node, "contrainedboundary", 0, 0);
        setParm(node, "method", 0, method);
        // "P" comes last in the pattern, yet the vertex weights need the smoothed positions, so
        // the order of names must not decide the order of the passes.
        setText(node, "attributes", "uv P");
        cook();
        // The largest gap over all vertices and components. For method 0 it may be rounding only;
        // for method 1 one clear gap is enough, as not every vertex has to differ.
        double largest = 0;
        for (int64_t v = 0; v < out().vertexCount(); ++v) {
            const int64_t p = out().vertexPoint.get(v, 0);
            const std::vector<double> t = sop_test::tupleOf(out(), AttributeOwner::Vertex, "uv", v);
            for (int c = 0; c < 3; ++c) {
                largest = std::max(largest, std::abs(t[c] - out().P()->getAsDouble(p, c)));
            }
        }
        if (method == 0) {
            EXPECT_LT(largest, 1e-6);
        } else {
            EXPECT_GT(largest, 1e-4);
        }
    }
}

TEST_F(SmoothTest, SeamsStayApart) {
    // Two quads side by side; the vertex value is 0 on the left quad and 10
    // on the right one, so the shared points carry a seam.
    sop_test::setQuadGrid(in(), 2, 1);
    geo::Attribute* u = in().addAttribute(AttributeOwner::Vertex, "u", geo::Storage::Float, 1, 0, nullptr);
    // The left quad owns vertices 0 to 3 and keeps the initial 0, the right one owns 4 to 7. Each
    // side is constant, so averaging within it returns 0 or 10 exactly, while mixing across the
    // shared points would give a value in between.
    for (int64_t v = 4; v < 8; ++v) {
        u->setFromDouble(v, 0, 10);
    }
    setText(node, "attributes", "u");
    setParm(node, "contrainedboundary", 0, 0);
    cook();
    for (int64_t v = 0; v < 8; ++v) {
        EXPECT_EQ(sop_test::tupleOf(out(), AttributeOwner::Vertex, "u", v)[0], v < 4 ? 0 : 10) << v;
    }
    // The positions are not among the targets.
    EXPECT_EQ(positions(out()), positions(in()));
}

// The page words of an attribute: equal words are shared pages (or equal
// constants), and bit 0 marks a constant page.
std::vector<uint64_t> pageWords(const geo::Attribute& a) {
    // The values are a variant of stores, and the generic lambda reads the words the same way from
    // whichever is active. The page count rounds up: with 1024 entries to a page, 1271 entries
    // give (1271 + 1023) >> 10 = 2 pages.
    return std::visit(
        [](const auto& store) {
            std::vector<uint64_t> words;
            for (int64_t p = 0; p < (store.size() + geo::kPageMask) >> geo::kPageShift; ++p) {
                words.push_back(store.slot(p).word);
            }
            return words;
        },
        a.values);
}

const geo::Attribute& attribute(const geo::Detail& d, AttributeOwner owner, const char* name) {
    const geo::Attribute* a = d.findAttribute(owner, name);
    EXPECT_NE(a, nullptr) << name;
    return *a;
}

// A vertex attribute equal to P minus the position of point 8 follows the
// smoothed positions; at point 8 its vertices hold 0 and -0, which is one
// cluster, not two.
TEST_F(SmoothTest, NegativeZeroSharesTheClusterOfZero) {
    sop_test::setQuadGrid(in(), 5, 4);
    for (int64_t p = 0; p < in().pointCount(); ++p) {
        in().P()->setFromDouble(p, 2, std::cos(1.3 * p));
    }
    const math::Vec3<float> centre = sop_test::position(in(), 8);
    geo::Attribute* uv = in().addAttribute(AttributeOwner::Vertex, "uv", geo::Storage::Double, 3, 0, nullptr);
    int atCentre = 0;
    for (int64_t v = 0; v < in().vertexCount(); ++v) {
        const int64_t p = in().vertexPoint.get(v, 0);
        for (int c = 0; c < 3; ++c) {
            uv->setFromDouble(v, c, in().P()->getAsDouble(p, c) - centre[c]);
        }
        // Point 8 lies inside the grid and belongs to four quads. The counter goes up at each of
        // its vertices, so the second and fourth get -0 in x and the other two keep 0.
        if (p == 8 && atCentre++ % 2 == 1) {
            // -0.0 compares equal to the 0 already stored, so the write could be taken for no
            // change. Storing 1 first makes it a change, and the assertion confirms that the sign
            // bit arrived.
            uv->setFromDouble(v, 0, 1);
            uv->setFromDouble(v, 0, -0.0);
            ASSERT_TRUE(std::signbit(uv->getAsDouble(v, 0)));
        }
    }
    ASSERT_EQ(atCentre, 4);
    setText(node, "attributes", "uv P");
    setParm(node, "contrainedboundary", 0, 0);
    cook();
    for (int64_t v = 0; v < out().vertexCount(); ++v) {
        const int64_t p = out().vertexPoint.get(v, 0);
        const std::vector<double> t = sop_test::tupleOf(out(), AttributeOwner::Vertex, "uv", v);
        for (int c = 0; c < 3; ++c) {
            // Subtracting one constant from all values shifts the smoothed result by the same
            // constant, so "uv" must still match "P" minus the input position of point 8.
            EXPECT_NEAR(t[c], out().P()->getAsDouble(p, c) - centre[c], 1e-6) << v << " " << c;
        }
    }
}

TEST_F(SmoothTest, IntegerAndStringAttributesKeepTheirPages) {
    sop_test::setQuadGrid(in(), 40, 30);
    for (int64_t p = 0; p < in().pointCount(); ++p) {
        in().P()->setFromDouble(p, 2, std::sin(0.37 * p));
    }
    geo::Attribute* i = in().addAttribute(AttributeOwner::Point, "i", geo::Storage::Int, 1, 0, nullptr);
    const double three[] = {3};
    in().addAttribute(AttributeOwner::Point, "j", geo::Storage::Int64, 1, 0, three);
    geo::Attribute* text = in().addAttribute(AttributeOwner::Point, "s", geo::Storage::String, 1, 0, nullptr);
    geo::Attribute* vi = in().addAttribute(AttributeOwner::Vertex, "vi", geo::Storage::Int, 2, 0, nullptr);
    for (int64_t p = 0; p < in().pointCount(); ++p) {
        i->setFromDouble(p, 0, static_cast<double>(p % 7));
    }
    text->setFromDouble(5, 0, text->addString("five"));
    for (int64_t v = 0; v < in().vertexCount(); ++v) {
        vi->setFromDouble(v, 1, static_cast<double>(v % 5));
    }
    setText(node, "attributes", "*");
    setParm(node, "contrainedboundary", 0, 0);
    cook();
    // Makes sure the cook really smoothed something; otherwise the untouched pages below would
    // prove nothing.
    EXPECT_NE(positions(out()), positions(in()));
    const std::pair<AttributeOwner, const char*> untouched[] = {{AttributeOwner::Point, "i"},
                                                                {AttributeOwner::Point, "j"},
                                                                {AttributeOwner::Point, "s"},
                                                                {AttributeOwner::Vertex, "vi"}};
    for (const auto& [owner, name] : untouched) {
        const geo::Attribute& before = attribute(in(), owner, name);
        const geo::Attribute& after = attribute(out(), owner, name);
        EXPECT_EQ(pageWords(after), pageWords(before)) << name;
        EXPECT_EQ(after.dataId(), before.dataId()) << name;
        const int64_t count = owner == AttributeOwner::Point ? in().pointCount() : in().vertexCount();
        for (int64_t e = 0; e < count; ++e) {
            ASSERT_EQ(sop_test::tupleOf(out(), owner, name, e), sop_test::tupleOf(in(), owner, name, e))
                << name << " " << e;
        }
    }
}

// "f" and "d" start equal, so the float result is the double one rounded;
// the double one keeps digits a float cannot hold. "c" has constant pages
// only; every page of the result is a private data page, also the second
// one, which no smoothed point reaches, and the input keeps its constants.
TEST_F(SmoothTest, WritesRoundFloatsKeepDoublesAndPrivatiseEveryPage) {
    sop_test::setQuadGrid(in(), 40, 30);
    // 41 x 31 = 1271 points fill one page of 1024 and start a second. The group's last quad, 99,
    // is in column 19 of row 2, and its highest corner is point 3 * 41 + 20 = 143, far from the
    // second page.
    ASSERT_GT(in().pointCount(), 1024);
    geo::Attribute* f = in().addAttribute(AttributeOwner::Point, "f", geo::Storage::Float, 1, 0, nullptr);
    geo::Attribute* d = in().addAttribute(AttributeOwner::Point, "d", geo::Storage::Double, 1, 0, nullptr);
    const double five[] = {5};
    const geo::Attribute* c = in().addAttribute(AttributeOwner::Point, "c", geo::Storage::Double, 1, 0, five);
    for (int64_t p = 0; p < in().pointCount(); ++p) {
        const float v = static_cast<float>(std::sin(0.37 * static_cast<double>(p)));
        f->setFromDouble(p, 0, v);
        d->setFromDouble(p, 0, v);
    }
    const std::vector<uint64_t> constant = pageWords(*c);
    ASSERT_EQ(constant.size(), 2u);
    ASSERT_TRUE((constant[0] & 1) && (constant[1] & 1));
    setText(node, "attributes", "f d c");
    setText(node, "group", "0-99");
    cook();
    int unrounded = 0;
    int moved = 0;
    for (int64_t p = 0; p < out().pointCount(); ++p) {
        const double fv = sop_test::tupleOf(out(), AttributeOwner::Point, "f", p)[0];
        const double dv = sop_test::tupleOf(out(), AttributeOwner::Point, "d", p)[0];
        EXPECT_EQ(fv, static_cast<double>(static_cast<float>(dv))) << p;
        // An unmoved "d" still holds its float start value and does not count as unrounded. Equal
        // totals therefore mean that each moved value kept digits beyond float precision.
        unrounded += dv != static_cast<double>(static_cast<float>(dv));
        moved += dv != sop_test::tupleOf(in(), AttributeOwner::Point, "d", p)[0];
        const double cv = sop_test::tupleOf(out(), AttributeOwner::Point, "c", p)[0];
        if (p >= 1024) {
            EXPECT_EQ(cv, 5) << p;
        } else {
            EXPECT_NEAR(cv, 5, 1e-12) << p;
        }
    }
    EXPECT_GT(moved, 0);
    EXPECT_EQ(unrounded, moved);
    for (const uint64_t word : pageWords(attribute(out(), AttributeOwner::Point, "c"))) {
        EXPECT_EQ(word & 1, 0u);
    }
    EXPECT_EQ(pageWords(*c), constant);
    EXPECT_EQ(sop_test::tupleOf(in(), AttributeOwner::Point, "c", 3)[0], 5);
}

// On a closed box every centred coordinate is an eigenvector of L, with the
// eigenvalue 2 w of the weight w of the edges along it, and the diagonal m
// the sum of the three weights: filter quality 1 scales the offsets by
// m / (m + 2 s w). Methods 1 and 2 weight the vertex pass by the smoothed
// positions, so "uv" (equal to "P" at every vertex) gets the scale of the
// smoothed box, method 0 the scale of "P".
TEST_F(SmoothTest, VertexPassWeightsFollowTheSmoothedBox) {
    const double strength = 10;
    // Edge weights along x, y and z of a box with these side lengths.
    const auto weights = [](int method, const std::array<double, 3>& side) {
        std::array<double, 3> w{};
        for (int a = 0; a < 3; ++a) {
            const double others = side[(a + 1) % 3] + side[(a + 2) % 3];
            // Method 2 adds a term for each of the two faces at an edge: along x of the 1 x 1 x 2
            // box it gives (1 + 2) / 1 = 3, along z (1 + 1) / 2 = 1. On a unit cube this is 2 for
            // each edge, the weight behind the method 2 cases of ScalesTheClosedCubeExactly.
            w[a] = method == 0 ? 1.0 / 3 : method == 1 ? 1 / side[a] : others / side[a];
        }
        return w;
    };
    const auto scales = [&](int method, const std::array<double, 3>& side) {
        const std::array<double, 3> w = weights(method, side);
        const double m = w[0] + w[1] + w[2];
        std::array<double, 3> scale{};
        for (int a = 0; a < 3; ++a) {
            // For method 1 on the input box the weights are 1, 1 and 0.5 and m is 2.5, so x scales
            // by 2.5 / 22.5 = 1/9 and z by 2.5 / 12.5 = 1/5.
            scale[a] = m / (m + 2 * strength * w[a]);
        }
        return scale;
    };
    for (const int method : {0, 1, 2}) {
        SCOPED_TRACE(method);
        sop_test::setUnitCube(in());
        for (int64_t p = 0; p < in().pointCount(); ++p) {
            // Doubling z is what makes the test tell the passes apart. A cube would stay a cube,
            // and the weights of the smoothed shape would then give the same scales as those of
            // the input.
            in().P()->setFromDouble(p, 2, 2 * in().P()->getAsDouble(p, 2));
        }
        geo::Attribute* uv =
            in().addAttribute(AttributeOwner::Vertex, "uv", geo::Storage::Double, 3, 0, nullptr);
        for (int64_t v = 0; v < in().vertexCount(); ++v) {
            for (int c = 0; c < 3; ++c) {
                uv->setFromDouble(v, c, in().P()->getAsDouble(in().vertexPoint.get(v, 0), c));
            }
        }
        setParm(node, "method", 0, method);
        setParm(node, "filterquality", 0, 1);
        setParm(node, "strength", 0, strength);
        setText(node, "attributes", "uv P");
        cook();
        const double centre[] = {0.5, 0.5, 1};
        const std::array<double, 3> pointScale = scales(method, {1, 1, 2});
        const sop_test::PointBounds b = sop_test::pointBounds(out());
        std::array<double, 3> smoothedSide{};
        for (int a = 0; a < 3; ++a) {
            smoothedSide[a] = b.max[a] - b.min[a];
            EXPECT_NEAR(smoothedSide[a], (a == 2 ? 2 : 1) * pointScale[a], 1e-6) << a;
        }
        // Continuing method 1: the smoothed sides are 1/9, 1/9 and 2/5, the weights 9, 9 and 2.5,
        // and m is 20.5, so x scales by 20.5 / 200.5, about 0.102, where the point pass had 0.111.
        const std::array<double, 3> vertexScale = scales(method, smoothedSide);
        // The two scales must be far enough apart for the last comparison to distinguish them.
        // Method 0 is skipped, as its weights ignore the sides and both scales are 3/23.
        for (int a = 0; method != 0 && a < 3; ++a) {
            EXPECT_GT(std::abs(vertexScale[a] - pointScale[a]), 1e-3) << a;
        }
        for (int64_t v = 0; v < out().vertexCount(); ++v) {
            const std::vector<double> t = sop_test::tupleOf(out(), AttributeOwner::Vertex, "uv", v);
            const int64_t p = in().vertexPoint.get(v, 0);
            for (int a = 0; a < 3; ++a) {
                const double offset = in().P()->getAsDouble(p, a) - centre[a];
                EXPECT_NEAR(t[a], centre[a] + offset * vertexScale[a], 1e-6) << v << " " << a;
            }
        }
    }
}

}  // namespace
}  // namespace zv
